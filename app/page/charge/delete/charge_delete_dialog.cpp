#include "app/page/charge/delete/charge_delete_dialog.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

QString chargeDeleteRefusedText() {
    return S::current()->chargeDeleteRefused();
}

void tellMessageChangeFailure(const MessageChangeResult& result, const QString& refusedText) {
    if (result) {
        return;
    }
    // One toast: the call's own words when it has some (the server's refusal, a failed connection),
    // the caller's words for a call that failed without any.
    const auto& failure = result.error();
    const bool callTells = failure.call() && !ErrorReport::textOf(*failure.call()).isEmpty();
    if (failure.reason() == MessageChangeError::requestFailed && !refusedText.isEmpty() && !callTells) {
        ErrorReport::showInWords(failure, refusedText);
        return;
    }
    ErrorReport::show(failure);
}

QCoro::Task<MessageChangeResult> deleteMessagesTold(std::shared_ptr<ChatRoomController> roomController,
                                                    std::vector<ChatMessageItem> messages) {
    const MessageChangeResult removed = co_await LoadingIndicator::during(roomController->doDelete(std::move(messages)));
    if (!removed) {
        // The call's own words first (the server's refusal, a failed connection), then "操作失败".
        ErrorReport::showAndAdd(removed.error(), S::current()->operationFailed());
    }
    co_return removed;
}

QCoro::Task<bool> showChargeDeleteDialog(ChatController* chat, ChatMessageItem message,
                                         std::shared_ptr<ChatRoomController> roomController,
                                         std::shared_ptr<const ChatRoomInfo> room) {
    if (!room && roomController) {
        room = roomController->room();
    }
    if (!ChatMessageItemExtension::canEditOrDeleteCharge(message, room.get())) {
        ToastUtils::error(chargeDeleteRefusedText());
        co_return false;
    }
    if (!roomController) {
        if (chat != nullptr) {
            roomController = chat->getChatRoomController(message.familyId(), false);
        }
    }
    if (!roomController) {
        co_return false;
    }
    // A charge the server stores is deleted once the server accepted it, whether or not a copy of it
    // was still in the ledger's list here: the stream's notice may have taken it out first, and a
    // copy read back from the server may not be the list's row.
    const bool stored = ChatSendQueue::isStored(message);
    std::vector<ChatMessageItem> messages;
    messages.push_back(std::move(message));
    const MessageChangeResult removed = co_await deleteMessagesTold(std::move(roomController), std::move(messages));
    co_return removed && (stored || *removed > 0);
}
