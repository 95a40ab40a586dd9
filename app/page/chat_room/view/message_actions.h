#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "common/utils/operation/operation_enum.h"

#include <qcoro/qcorotask.h>

#include <memory>

class ChatInputPort;
class ChatRoom;
class ChatRoomController;

// Carries out an action on a message: chosen in its menu, or reported by its row (resend, a tap on
// the sender, re-editing a recalled text). True when it was carried out (for delete: when the
// message was removed); false when it does not apply. The input bar goes idle first. The caller
// hands the ledger's room controller (the room is its room unless given); steps that need a missing
// controller are skipped.
QCoro::Task<bool> onMessageItemActionEvent(ChatMessageItem message, OperationEnum action,
                                           std::shared_ptr<ChatRoom> room = {}, bool fromChatRoom = false,
                                           std::shared_ptr<ChatInputPort> inputBar = {},
                                           std::shared_ptr<ChatRoomController> roomController = {});
