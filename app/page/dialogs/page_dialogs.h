#pragma once

#include "app/core/controller/invitation_answers.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

// The application's own dialogs the screens ask the user with.
class PageDialogs {
public:
    // The pending-invitations dialog: the answers it was confirmed with (true: agree), by invitation
    // id; none when closed otherwise.
    static QCoro::Task<std::optional<InvitationAnswers>> askInvitations(
        QList<FamilyResponseMemberInvitingMessage> invitations);
};
