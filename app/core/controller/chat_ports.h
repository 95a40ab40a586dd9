#pragma once

#include "app/core/controller/chat_charge_parser.h"
#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_signed_in_user.h"
#include "app/core/controller/chat_stream_link.h"

#include <memory>

// What the chat asks of the application around it, handed to the chat controller by whoever makes it
// (start-up the application's answers, a test its fakes). A port left empty is its default: what a
// desktop run on its own answers.
struct ChatPorts {
    std::shared_ptr<ChatSignedInUser> user;
    std::shared_ptr<ChatLedgers> ledgers;
    std::shared_ptr<ChatDevice> device;
    std::shared_ptr<ChatStreamLink> stream;
    std::shared_ptr<ChatCommonData> common;
    std::shared_ptr<ChatChargeParser> parser;

    // These ports with a default in each empty place.
    ChatPorts completed() &&;
};
