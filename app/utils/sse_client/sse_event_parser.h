#pragma once

#include "app/utils/sse_client/sse_event_model.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <string>

// Turns the bytes of an event-stream body, in chunks of any size, into events, after the HTML
// standard's event-stream interpretation.
//
// The body is UTF-8: one byte-order mark at its very start is skipped (anywhere else it is text),
// and bytes that are not UTF-8 read as U+FFFD. Lines end at "\n", "\r" or "\r\n", also when a chunk
// border falls between the "\r" and the "\n" or inside a line or a UTF-8 sequence. A line that begins
// with ":" is a comment; otherwise the field name is everything before the first ":", and the value
// the rest with one leading blank dropped. "data" appends its value and a line feed to the event's
// data, "event" names the event, "id" sets the event's id unless the value holds a NUL; every other
// field ("retry" too) is ignored. A blank line hands the event over and starts the next without id,
// name or data. An event without
// fields is handed over too: the listener takes any arrival as a sign the stream is alive. Field
// lines after the last blank line of a body that ends are lost.
class SSEEventParser {
public:
    using EventSink = std::function<void(SSEModel)>;

    explicit SSEEventParser(EventSink sink);

    void feed(QByteArrayView chunk);

private:
    void _line(QByteArrayView bytes);
    QString _decode(QByteArrayView bytes);

    EventSink _sink;
    QString _eventId;
    QString _eventType;
    QString _data;
    std::string _partial;  // the bytes of a line not ended yet
    int _bomMatched = 0;  // bytes of an opening byte-order mark seen so far; -1 once past the start
    bool _afterCr = false;  // the last chunk ended in "\r": a "\n" that starts the next belongs to it
    QStringDecoder _decoder;
};
