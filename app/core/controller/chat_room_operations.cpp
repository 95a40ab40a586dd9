#include "app/core/controller/chat_room_operations.h"

ChatSendFailure refusedSend(SendRefusal refusal, qint64 familyId, QString guid) {
    switch (refusal) {
    case SendRefusal::detailNotLoaded:
        return ChatSendFailure(ChatSendError::detailNotLoaded, familyId, std::move(guid));
    case SendRefusal::notMember:
        break;
    }
    return ChatSendFailure(ChatSendError::notMember, familyId, std::move(guid));
}
