#pragma once

#include "app/core/model/chat_server/sse_response_message_new.h"
#include "app/utils/sse_client/sse_event_model.h"
#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <optional>

// The business events the stream carries, matched by the event's name.
enum class SSEBusinessType {
    FAMILY_MESSAGE_NEW,
    FAMILY_MESSAGE_READ,
    FAMILY_MESSAGE_STATUS_TEXT,
    FAMILY_STATISTICS,
    FAMILY_MESSAGE_BATCH,
};
QB_ENUM_NAMES(SSEBusinessType, FAMILY_MESSAGE_NEW, FAMILY_MESSAGE_READ, FAMILY_MESSAGE_STATUS_TEXT, FAMILY_STATISTICS,
              FAMILY_MESSAGE_BATCH)

// One business event of the stream, read: its kind and its payload.
struct SSEBusinessEvent {
    SSEBusinessType type;
    SseResponseMessageNew payload;
};

// Reads the business events of the stream, once, where they arrive: the name is matched
// case-sensitively as a value's name, the part after the first "." ("x.FAMILY_STATISTICS") or the
// value's text form ("SSEBusinessType.FAMILY_STATISTICS"); the data text must be a JSON object that
// reads as the event payload. Anything else is no business event.
class SSEBusinessDispatch {
public:
    // The event read; none when it is no business event.
    static std::optional<SSEBusinessEvent> decode(const SSEModel& event);

    static std::optional<SSEBusinessType> typeOf(const std::optional<QString>& name);
    // The payload of a data text; none when it is not a JSON object or does not read.
    static std::optional<SseResponseMessageNew> payloadOf(const std::optional<QString>& data);
};
