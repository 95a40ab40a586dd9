#pragma once

#include "app/core/model/chat_server/sse_response_message_new.h"
#include "app/utils/sse_client/sse_event_model.h"
#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <functional>
#include <map>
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

// Hands the business events of the stream to the handler of their kind. The name is matched
// case-sensitively as a value's name, the part after the first "." ("x.FAMILY_STATISTICS") or the
// value's text form ("SSEBusinessType.FAMILY_STATISTICS"); the data text must be a JSON object that
// reads as the event payload. Anything else is dropped without a message, as is an event whose kind
// has no handler.
class SSEBusinessDispatch {
public:
    using Handler = std::function<void(const SseResponseMessageNew&)>;

    // The handler of one kind; a later one replaces it, a null one removes it.
    void on(SSEBusinessType type, Handler handler);
    // The kind handed on, or none when the event was dropped.
    std::optional<SSEBusinessType> dispatch(const SSEModel& event) const;

    static std::optional<SSEBusinessType> typeOf(const std::optional<QString>& name);
    // The payload of a data text; none when it is not a JSON object or does not read.
    static std::optional<SseResponseMessageNew> payloadOf(const std::optional<QString>& data);

private:
    std::map<SSEBusinessType, Handler> _handlers;
};
