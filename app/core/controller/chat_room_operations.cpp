/*
 * Turns a room's refusal to post into a send failure, and starts sends whose answer nobody awaits.
 */
#include "app/core/controller/chat_room_operations.h"

#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"

ChatSendFailure refusedSend(SendRefusal refusal, qint64 familyId, QString guid) {
    switch (refusal) {
    case SendRefusal::detailNotLoaded:
        return ChatSendFailure(ChatSendError::detailNotLoaded, familyId, std::move(guid));
    case SendRefusal::notMember:
        break;
    }
    // Reached by notMember through the break, so the function returns a failure whatever the
    // refusal.
    return ChatSendFailure(ChatSendError::notMember, familyId, std::move(guid));
}

void startSend(QCoro::Task<ChatSendResult> send) {
    startGuarded(loggedFailure(std::move(send), QStringLiteral("sending a message")), QStringLiteral("send queue"));
}
