#include "app/core/model/chat/chat_message_list.h"

#include "app/core/model/chat/chat_message_item.h"
#include "common/utils/runtime/guarded_task.h"

OperationEnum ChatMessageList::merge(const ChatMessages& batch) {
    // Saved once the notices are applied: the cache is read back without applying them again.
    ChatMessages incoming = batch;
    _dropRecallsNoticedHere(incoming);
    const OperationEnum result = incoming.empty() ? OperationEnum::none : _merge(std::move(incoming));
    for (const ChatMessageItem& message : batch) {
        const auto type = message.messageType();
        if (type == ChatMessageType::statusMessageDelete || type == ChatMessageType::statusRecalled) {
            const auto& deleted = message.deleteMessage();
            if (deleted && deleted->guid()) {
                if (const qsizetype at = indexOfGuid(*deleted->guid()); at >= 0) {
                    removeAt(at);
                }
            }
        } else if (type == ChatMessageType::statusMessageUpdate) {
            const auto& update = message.updateMessage();
            if (update && update->guid()) {
                updateAccountingItem(update->guid(), message.serverUTCDate().value_or(QDateTime()),
                                     ChatMessageItemExtension::updateChargeItem(message));
            }
        }
    }
    if (!batch.empty()) {
        startGuarded(saveCache(), QStringLiteral("ChatMessageList.merge"));
    }
    return result;
}
