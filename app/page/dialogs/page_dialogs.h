#pragma once

#include "app/core/controller/app_dialogs.h"

// The application's dialogs as the screens draw them: the invitation dialog, the member-type sheet
// and the font-scale sheet. Registered as the AppDialogs at start-up.
class PageDialogs : public AppDialogs {
public:
    QCoro::Task<std::optional<InvitationAnswers>> askInvitations(
        QList<FamilyResponseMemberInvitingMessage> invitations) override;
    QCoro::Task<FamilyMemberType> askMemberType(FamilyMemberType current) override;
    QCoro::Task<void> showFontScale() override;
};
