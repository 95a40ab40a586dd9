#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"

// Why a load of messages from the server changed nothing.
enum class ChatLoadError {
    requestFailed,  // the server answered with a failure, or not at all
    busy,           // the room is loading a page already
};
QB_ENUM_NAMES(ChatLoadError, requestFailed, busy)

// The rooms a load of messages updated (0 when none changed), or why it failed.
using ChatLoadResult = Expected<int, ChatLoadError>;

// Why deleting or recalling messages changed nothing.
enum class MessageChangeError {
    notSent,        // the message never reached the server, so there is nothing to recall
    requestFailed,  // the server refused; its error was shown
};
QB_ENUM_NAMES(MessageChangeError, notSent, requestFailed)

// The messages removed from (or replaced in) the room's list, or why the server was not asked or said no.
using MessageChangeResult = Expected<int, MessageChangeError>;
