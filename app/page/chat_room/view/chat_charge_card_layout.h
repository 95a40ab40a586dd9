#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/page/chat_room/view/chat_row_pieces.h"

// The card of a charge message in a row `available` px wide, in its own coordinates: the outline
// with its arrow towards the sender, the category icon, the title (category and shop, members,
// amount and payer), the description row when the charge has one, and the thumbnails below, in a
// sideways strip when they do not fit. The card reacts as a whole and per thumbnail.
RowBlock chargeCardBlock(const ChatRowInputs& inputs, const ChatMessageItem& message, double available);
