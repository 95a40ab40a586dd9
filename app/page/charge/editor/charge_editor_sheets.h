#pragma once

#include "app/core/init/app_context.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "common/utils/operation/operation_value.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>


// The charge editor sheet (a centred dialog in the desktop layout) over the whole height.

// Edits the charge of `message` where the user may: the user's own charges always, another
// member's only where the ledger allows it and its detail is known. A refusal shows
// "不允许您修改本条记账" and answers `none`. Otherwise the sheet's answer: submit once the change
// was taken, cancel when given up, nothing when the sheet was dismissed. From the chat room the
// change shows at once and is queued; elsewhere it waits for the server.
// `services`: the chat holds the ledgers' rooms the change goes through; the panel uses the rest.
QCoro::Task<std::optional<OperationValue<bool>>> showChargeEditorDialog(AppContext services, ChatMessageItem message,
                                                                        bool fromChatRoom = false);

// Adds `charge` (a blank expense when none) as a new charge message of `familyId` with `guid`; the
// user finishes it in the sheet, which answers as the editor's does. The time is the time of sending.
QCoro::Task<std::optional<OperationValue<bool>>> showChargeAddDialog(AppContext services,
                                                                     std::optional<ChatMessageChargeItem> charge,
                                                                     qint64 familyId, QString guid);

// The refusal's text in the current language.
QString chargeEditRefusedText();
