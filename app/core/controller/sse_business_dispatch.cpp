/*
 * Turns a raw stream event into a typed business event, or into none when its name or data does
 * not fit. Both parts must be readable, so a caller gets no event with half its content.
 */
#include "app/core/controller/sse_business_dispatch.h"

#include "common/utils/convert/json_exact_number.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"

#include <nlohmann/json.hpp>

std::optional<SSEBusinessType> SSEBusinessDispatch::typeOf(const std::optional<QString>& name) {
    if (!name || name->isEmpty()) {
        return std::nullopt;
    }
    return enumFromString<SSEBusinessType>(*name);
}

std::optional<SseResponseMessageNew> SSEBusinessDispatch::payloadOf(const std::optional<QString>& data) {
    if (!data || !isJson(*data)) {
        return std::nullopt;
    }
    const nlohmann::ordered_json map = parseJsonExact(data->toStdString());
    if (!map.is_object()) {
        return std::nullopt;
    }
    // A payload that does not read is logged and dropped here, so one bad event does not throw
    // into the stream's listener.
    try {
        return SseResponseMessageNew::fromMap(map);
    } catch (const std::exception& error) {
        Log::d(QStringLiteral("sse: unreadable event data: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<SSEBusinessEvent> SSEBusinessDispatch::decode(const SSEModel& event) {
    // The name is matched first, so the data of an event with another name is not parsed.
    const std::optional<SSEBusinessType> type = typeOf(event.event);
    if (!type) {
        return std::nullopt;
    }
    std::optional<SseResponseMessageNew> payload = payloadOf(event.data);
    if (!payload) {
        return std::nullopt;
    }
    return SSEBusinessEvent{*type, std::move(*payload)};
}
