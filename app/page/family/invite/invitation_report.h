#pragma once

#include "app/core/controller/family_controller.h"

// Tells the user how an invitation started on a screen went: the invited number, the server's
// refusal that turned it into a shared link, and why no link went out.
class InvitationReport {
public:
    // Returns whether an invitation or a link went out.
    static bool show(const FamilyResult<FamilyInvitation>& result);
};
