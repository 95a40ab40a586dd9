#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"

#include <QString>

#include <utility>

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

// Why the chat's sync did nothing, or which of its steps failed (the others ran all the same).
enum class ChatSyncError {
    loadedAlready,     // the signed-in user's data is loaded already
    notSignedIn,       // nobody is signed in
    signedOut,         // the user signed out while the caches were read
    offline,           // no network is there
    ledgersUnread,     // the ledgers stored on this device could not be read
    commonDataFailed,  // the icons or the exchange rates did not load
    profileFailed,     // the user's profile did not load
    ledgersFailed,     // the ledger list did not load
    messagesFailed,    // the rooms' newest messages did not load
};
QB_ENUM_NAMES(ChatSyncError, loadedAlready, notSignedIn, signedOut, offline, ledgersUnread, commonDataFailed,
              profileFailed, ledgersFailed, messagesFailed)

template <typename T = Done>
using ChatSyncResult = Expected<T, ChatSyncError>;

// Why deleting or recalling messages changed nothing.
enum class MessageChangeError {
    notSent,        // the message never reached the server, so there is nothing to recall
    requestFailed,  // the server refused, or was not reached; the call is in the failure
};
QB_ENUM_NAMES(MessageChangeError, notSent, requestFailed)

// The messages removed from (or replaced in) the room's list, or why the server was not asked or said
// no; the screen that asked tells the user.
using MessageChangeResult = Expected<int, Failure<MessageChangeError>>;

// Why a message (or the change of a charge) did not go out, or the server did not take it.
enum class ChatSendError {
    detailNotLoaded,  // the ledger's detail is not known yet, so the user may not send there now
    notMember,        // the ledger does not list the user
    noRoom,           // the message names no ledger the user has here
    notACharge,       // nothing to send: not a charge, or a stored message that is not one
    notPosted,        // the queue is closed, or a send of the message is in flight: it shows as sending
    refused,          // the server said no to the message itself; the call is in the failure
    notReached,       // no connection, or an answer that does not read; the call is in the failure
};
QB_ENUM_NAMES(ChatSendError, detailNotLoaded, notMember, noRoom, notACharge, notPosted, refused, notReached)

// A send that did not go out, with the message it was for: its ledger and guid (empty when no message
// was made). The screen of the room decides what to tell: the ledger's refusal of the user, the
// words of the failed call, or nothing. A message the server refused waits for the user instead of
// going out again by itself.
class ChatSendFailure : public Failure<ChatSendError> {
public:
    ChatSendFailure(ChatSendError reason, qint64 familyId, QString guid)
        : Failure(reason), _familyId(familyId), _guid(std::move(guid)) {}
    ChatSendFailure(ChatSendError reason, const ApiResponseBase& call, qint64 familyId, QString guid)
        : Failure(reason, call), _familyId(familyId), _guid(std::move(guid)) {}

    qint64 familyId() const { return _familyId; }
    const QString& guid() const { return _guid; }

private:
    qint64 _familyId;
    QString _guid;
};

// A message the queue took, or a charge change the server took; or why not.
using ChatSendResult = Expected<Done, ChatSendFailure>;
