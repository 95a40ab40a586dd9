#pragma once

#include "app/page/chat_room/view/chat_input_port.h"

// The chat room's input bars: each ledger's bar is the charge entry's controller and its widget, with
// the room's handlers for what the user finishes.
ChatRoomInputBars makeRoomInputBars();
