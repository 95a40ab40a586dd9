#pragma once

#include <QString>

#include <optional>

// One event of the event stream: the values of its last "id" and "event" lines and its data text
// (every "data" line's value followed by a line feed). Two names are the client's own: "_done_" (the
// reply's head has arrived) and "_error_" (the request or its body failed; the data is the error's
// text). An absent value is null; an event read from the stream has every value, possibly empty.
struct SSEModel {
    static inline const QString errorEvent = QStringLiteral("_error_");
    static inline const QString doneEvent = QStringLiteral("_done_");

    std::optional<QString> id;
    std::optional<QString> event;
    std::optional<QString> data;

    bool isStatusError() const { return event == errorEvent; }
    bool isStatusDone() const { return event == doneEvent; }

    // "SSE:\r\n id=<id>, event=<event>, \r\n<data>", a null shown as "null".
    QString toString() const;

    bool operator==(const SSEModel&) const = default;
};
