#pragma once

#include "app/core/controller/chat_charge_parser.h"

// The chat room's sentence parser: every sentence typed or spoken in a room is read by a new
// TextToChargeParser made with the room's categories, members, day, projects and shops.
class RoomChargeParser : public ChatChargeParser {
public:
    std::optional<ChatMessageChargeItem> parseCharge(const QString& text, bool checkFormat,
                                                     const TextToChargeInputs& inputs) override;
};
