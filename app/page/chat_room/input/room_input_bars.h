#pragma once

#include "app/core/init/app_context.h"
#include "app/page/chat_room/view/chat_input_port.h"

#include <memory>
#include <optional>

class ChatInputBarController;

// The chat room's input bars: each ledger's bar is the charge entry's controller and its widget.
// `services` outlives the bars (start-up's context); its slots are read as each bar is made.
ChatRoomInputBars makeRoomInputBars(const AppContext& services);

// The controller of ledger `familyId`'s input bar in the chat room, as makeRoomInputBars makes it:
// charges and texts go straight to the ledger's room controller (`handlers.room`), whose answer the
// bar keeps, and every state is saved in that room (never in another ledger's). Without a room
// controller nothing is sent or saved.
std::unique_ptr<ChatInputBarController> makeRoomInputBarController(const AppContext& services, qint64 familyId,
                                                                   std::optional<ChatInputStateData> saved,
                                                                   ChatRoomInputHandlers handlers);
