#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat/chat_message_charge_item.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// Where a screen hands the user's new message of one ledger: the room's controller, which makes the
// message and queues it, or the charge editor, which changes the message it opened with.
class MessagePosting {
public:
    virtual ~MessagePosting() = default;
    // A charge with `chargeItem`, a text without: taken, or why not (the host tells the user why as
    // well).
    virtual QCoro::Task<ChatSendResult> doSendMessage(std::optional<ChatMessageChargeItem> chargeItem,
                                                      QString text) = 0;
};
