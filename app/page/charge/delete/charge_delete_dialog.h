#pragma once

#include "app/core/model/chat/chat_message_item.h"

#include <qcoro/qcorotask.h>

#include <memory>

class ChatRoomController;

// Deletes one charge message at once (no confirmation): the user's own charges always, another
// member's only where the ledger allows it and its detail is known. A refusal shows
// "不允许您删除本条记账". Without `roomController` the ledger's existing room controller is used;
// without one nothing is deleted. True exactly when the message was removed.
QCoro::Task<bool> showChargeDeleteDialog(ChatMessageItem message,
                                         std::shared_ptr<ChatRoomController> roomController = {});

// The refusal's text in the current language.
QString chargeDeleteRefusedText();
