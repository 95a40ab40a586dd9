#pragma once

#include "common/utils/convert/enum_lookup.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The events carried by the event bus. Events whose name ends in "Replay" are replayed to every new
// listener from the start of the process.
enum class XEvent {
    appLifecycleState,
    testMessage,
    pushDeviceTokenReplay,
    pushMessage,
    httpSuccess,
    httpErrorCode,
    userProfileChanged,
    routeGate,
    addLedger,
    addCategory,
    messageAdd,
    messageUpdate,
    messagesDelete,
    messagesUpdate,
    location,
    optionFieldUpdate,
};
QB_ENUM_NAMES(XEvent, appLifecycleState, testMessage, pushDeviceTokenReplay, pushMessage, httpSuccess,
              httpErrorCode, userProfileChanged, routeGate, addLedger, addCategory,
              messageAdd, messageUpdate, messagesDelete, messagesUpdate,
              location, optionFieldUpdate)

class XEventExtension {
public:
    // Whether the event's name, lower-cased, ends in "replay".
    static bool isReplayEvent(XEvent event) {
        return enumName(event).toLower().endsWith(QStringLiteral("replay"));
    }
};

// The payload type each event carries. The bus fires and delivers an event's messages with this type
// only, so a fire or a listen with another type does not compile: a message can never go unheard
// because its sender and its listener disagree on the type. An event without its binding in sight
// does not compile either. The events of the application's own records are bound beside those
// records (`location`: app/utils/location/result/location_result.h; `messagesUpdate`:
// app/core/model/chat/chat_message_list.h).
template <XEvent E>
struct XEventPayload;

#define QB_EVENT_PAYLOAD(EVENT, ...)                \
    template <>                                     \
    struct XEventPayload<XEvent::EVENT> {           \
        using type = __VA_ARGS__;                   \
    };

template <XEvent E>
using XEventPayloadType = typename XEventPayload<E>::type;

// The application's lifecycle state: "resumed", "inactive", "paused", "hidden" or "detached".
QB_EVENT_PAYLOAD(appLifecycleState, QString)
// Anything; the toast of start-up shows its text form.
QB_EVENT_PAYLOAD(testMessage, QVariant)
QB_EVENT_PAYLOAD(pushDeviceTokenReplay, QString)
QB_EVENT_PAYLOAD(pushMessage, QString)
// The path of the call that succeeded.
QB_EVENT_PAYLOAD(httpSuccess, QString)

// A failed envelope: the server's code and message, and the sign-in token the refused call went with
// (empty: none), so that a listener tells a refusal meant for an earlier sign-in. Its text form (the
// bus logs it) is the code alone.
struct HttpErrorCode {
    QString code;
    QString message;
    QString token;
    bool operator==(const HttpErrorCode&) const = default;
    QString toString() const { return code; }
};
QB_EVENT_PAYLOAD(httpErrorCode, HttpErrorCode)
// The user's id.
QB_EVENT_PAYLOAD(userProfileChanged, qint64)
// {"source", "mode", "url", "title"}.
QB_EVENT_PAYLOAD(routeGate, QVariantMap)
// The empty text.
QB_EVENT_PAYLOAD(addLedger, QString)
// The ledger's id.
QB_EVENT_PAYLOAD(addCategory, qint64)
// The guid of a message the server took as new (the send queue).
QB_EVENT_PAYLOAD(messageAdd, QString)
// The guid of a charge whose change the server took (the send queue).
QB_EVENT_PAYLOAD(messageUpdate, QString)
// The guids of the messages deleted from a room, in the order given.
QB_EVENT_PAYLOAD(messagesDelete, QStringList)
// The name of the ledger's list that was stored ("shop", "project", ...).
QB_EVENT_PAYLOAD(optionFieldUpdate, QString)
