#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

// Why a pushed message event was not taken.
enum class ChatEventError {
    noPayload,              // neither a message nor a batch came with it
    missingIds,             // the ledger, sender or message number is missing or not positive
    unknownLedgerOrMember,  // a ledger the user does not have, or a sender it does not list
};
QB_ENUM_NAMES(ChatEventError, noPayload, missingIds, unknownLedgerOrMember)

// Why a load of messages from the server changed nothing.
enum class ChatLoadError {
    requestFailed,  // the server answered with a failure, or not at all; the call is in the failure
    busy,           // the room is loading a page already
};
QB_ENUM_NAMES(ChatLoadError, requestFailed, busy)

// The rooms a load of messages updated (0 when none changed), or why it failed.
using ChatLoadFailure = Failure<ChatLoadError>;
using ChatLoadResult = Expected<int, ChatLoadFailure>;

// Why deleting or recalling messages changed nothing.
enum class MessageChangeError {
    notSent,        // the message never reached the server, so there is nothing to recall
    requestFailed,  // the server refused; the call is in the failure
};
QB_ENUM_NAMES(MessageChangeError, notSent, requestFailed)

// The messages removed from (or replaced in) the room's list, or why the server was not asked or said no.
using MessageChangeResult = Expected<int, Failure<MessageChangeError>>;

// Why a message (or the change of a charge) did not go out.
enum class ChatSendError {
    detailNotLoaded,  // the ledger's detail is not known yet
    notMember,        // the user is no member of the ledger
    notACharge,       // nothing that could be sent
    noRoom,           // the ledger has no room here
    requestFailed,    // the server said no (or was not reached); the call is in the failure
};
QB_ENUM_NAMES(ChatSendError, detailNotLoaded, notMember, notACharge, noRoom, requestFailed)

using ChatSendFailure = Failure<ChatSendError>;
using ChatSendResult = Expected<Done, ChatSendFailure>;
