#pragma once

#include "app/utils/sse_client/sse_event_model.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <string>

// Turns the bytes of an event-stream body, in chunks of any size, into events.
//
// Lines end at "\n", "\r" or "\r\n", also when a chunk border falls between the "\r" and the "\n"
// or inside a line or a UTF-8 sequence. A blank line ends the current event and hands it over (also
// an event without fields); a line that begins with ":" is a comment; otherwise the field name is
// everything before the first ":", and the value the rest after one optional blank. For "data" the
// value is the text after the five characters "data:" kept as it is (a blank included), and it is
// appended with a line feed; "event" and "id" replace the name and the id; every other field
// ("retry" too) is ignored. Field lines after the last blank line of a body that ends are lost.
class SSEEventParser {
public:
    using EventSink = std::function<void(SSEModel)>;

    explicit SSEEventParser(EventSink sink);

    // Reads one chunk. Gives false, with `error()` set, when a line is not UTF-8; nothing is read after
    // that.
    bool feed(QByteArrayView chunk);
    bool failed() const { return !_error.isEmpty(); }
    const QString& error() const { return _error; }

private:
    bool _line(QByteArrayView bytes);
    void _field(const QString& line);

    EventSink _sink;
    SSEModel _current;
    std::string _partial;  // the bytes of a line not ended yet
    bool _afterCr = false;  // the last chunk ended in "\r": a "\n" that starts the next belongs to it
    QStringDecoder _decoder;
    QString _error;
};
