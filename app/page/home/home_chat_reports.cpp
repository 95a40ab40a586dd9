/*
 * Turns a refused chat event into an error toast. The connection ends with `context`, and an error
 * other than the two tested here shows nothing.
 */
#include "app/page/home/home_chat_reports.h"

#include "app/core/controller/chat_controller.h"
#include "app/generated/l10n.h"
#include "common/ui/toast/toast_utils.h"

void followChatReports(ChatController& chat, QObject* context) {
    QObject::connect(&chat, &ChatController::pushedEventRefused, context, [](ChatEventError error) {
        if (error == ChatEventError::unknownLedgerOrMember) {
            ToastUtils::error(S::current()->chatLedgerOrMemberNotFound());
        } else if (error == ChatEventError::noPayload) {
            ToastUtils::error(S::current()->chatEventPayloadMissing());
        }
    });
}
