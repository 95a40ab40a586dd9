#pragma once

#include "app/core/controller/invitation_answers.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

// The application's own dialogs the controllers ask the user with. The screens register theirs in
// the ServiceRegistry under this type at start-up; without one nothing is shown and there are no
// answers.
class AppDialogs {
public:
    virtual ~AppDialogs() = default;

    // The pending-invitations dialog: the answers it was confirmed with, none when closed otherwise.
    virtual QCoro::Task<std::optional<InvitationAnswers>> askInvitations(
        QList<FamilyResponseMemberInvitingMessage> invitations) = 0;

    // The registered dialogs, or nullptr (logged) before the screens registered theirs.
    static AppDialogs* current();
};
