#pragma once

#include "app/core/controller/app_dialogs.h"

// The application's dialogs as the screens draw them: the invitation dialog. Registered as the
// AppDialogs at start-up.
class PageDialogs : public AppDialogs {
public:
    QCoro::Task<std::optional<InvitationAnswers>> askInvitations(
        QList<FamilyResponseMemberInvitingMessage> invitations) override;
};
