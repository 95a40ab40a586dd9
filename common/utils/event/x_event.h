#pragma once

#include "common/utils/convert/enum_lookup.h"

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
              httpErrorCode, userProfileChanged, routeGate, addLedger, addCategory, messageAdd, messageUpdate,
              messagesDelete, messagesUpdate, location, optionFieldUpdate)

class XEventExtension {
public:
    // Whether the event's name, lower-cased, ends in "replay".
    static bool isReplayEvent(XEvent event) {
        return enumName(event).toLower().endsWith(QStringLiteral("replay"));
    }
};
