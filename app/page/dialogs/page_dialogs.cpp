/*
 * Hands the screens' request for the user's invitation answers to the dialog widget and awaits its
 * result.
 */
#include "app/page/dialogs/page_dialogs.h"

#include "app/page/dialogs/invitation_dialog.h"

QCoro::Task<std::optional<InvitationAnswers>> PageDialogs::askInvitations(
    QList<FamilyResponseMemberInvitingMessage> invitations) {
    co_return co_await InvitationDialog::show(std::move(invitations));
}
