#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat/chat_message_item.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class ChatController;
class ChatRoomController;
class ChatRoomInfo;

// Deletes one charge message at once (no confirmation): the user's own charges always, another
// member's only where the ledger allows it and its detail is known (in `room`, else in the room of
// `roomController`). A refusal shows
// "不允许您删除本条记账". Without `roomController` the ledger's existing room controller in `chat` is used;
// without one nothing is deleted. True exactly when the message is gone: the server accepted the
// delete of a stored charge, or an unsent one left the ledger's list.
QCoro::Task<bool> showChargeDeleteDialog(ChatController* chat, ChatMessageItem message,
                                         std::shared_ptr<ChatRoomController> roomController = {},
                                         std::shared_ptr<const ChatRoomInfo> room = {});

// The refusal's text in the current language.
QString chargeDeleteRefusedText();

// Tells the user once why recalling a message changed nothing: the words of the failed call (the
// server's refusal, a connection that failed), or `refusedText` (when not empty) for a call that
// failed without words of its own. Nothing for a success or a message that never reached the server.
void tellMessageChangeFailure(const MessageChangeResult& result, const QString& refusedText = {});

// Deletes the messages through the room's controller; a failure shows the failed call's words (when
// it has some) and then "操作失败" / "Operator failed". The controller's answer.
QCoro::Task<MessageChangeResult> deleteMessagesTold(std::shared_ptr<ChatRoomController> roomController,
                                                    std::vector<ChatMessageItem> messages);
