#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

#include <QString>

// Why a load of messages from the server changed nothing.
enum class ChatLoadError {
    requestFailed,  // the server answered with a failure, or not at all
    busy,           // the room is loading a page already
};
QB_ENUM_NAMES(ChatLoadError, requestFailed, busy)

// The rooms a load of messages updated (0 when none changed), or why it failed (with the failed call
// when the server was asked); the screen that started the load tells it, a load in the background
// only logs it.
using ChatLoadResult = Expected<int, Failure<ChatLoadError>>;

// Why deleting or recalling messages changed nothing.
enum class MessageChangeError {
    notSent,        // the message never reached the server, so there is nothing to recall
    requestFailed,  // the server refused, or was not reached; the call is in the failure
};
QB_ENUM_NAMES(MessageChangeError, notSent, requestFailed)

// The messages removed from (or replaced in) the room's list, or why the server was not asked or said
// no; the screen that asked tells the user.
using MessageChangeResult = Expected<int, Failure<MessageChangeError>>;

// A send that did not reach the server, as the screen of the room tells it: the message, the words
// to show (the server's "[code]: message" when it refused the message, else what the connection
// failure was classified as; empty when there is nothing to say) and whether the server refused the
// message itself, which then waits for the user instead of going out again by itself.
struct ChatSendFailure {
    qint64 familyId = 0;
    QString guid;
    QString text;
    bool refused = false;
};

// A charge change the server took, or why it was not.
using ChatSendResult = Expected<bool, ChatSendFailure>;
