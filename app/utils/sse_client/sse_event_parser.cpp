#include "app/utils/sse_client/sse_event_parser.h"

#include <QStringDecoder>

#include <utility>

namespace {

SSEModel emptyParserEvent() {
    return SSEModel{QString(), QString(), QString()};
}

// The first "\r" or "\n" in [from, end), or end.
const char* findLineEnd(const char* from, const char* end) {
    for (const char* p = from; p != end; ++p) {
        if (*p == '\n' || *p == '\r') {
            return p;
        }
    }
    return end;
}

}  // namespace

SSEEventParser::SSEEventParser(EventSink sink)
    : _sink(std::move(sink)),
      _current(emptyParserEvent()),
      _decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless) {}

bool SSEEventParser::feed(QByteArrayView chunk) {
    if (failed()) {
        return false;
    }
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    if (_afterCr && p != end) {
        if (*p == '\n') {
            ++p;
        }
        _afterCr = false;
    }
    while (p != end) {
        const char* lineEnd = findLineEnd(p, end);
        if (lineEnd == end) {
            _partial.append(p, end - p);
            break;
        }
        bool ok;
        if (_partial.empty()) {
            ok = _line(QByteArrayView(p, lineEnd - p));
        } else {
            _partial.append(p, lineEnd - p);
            ok = _line(QByteArrayView(_partial.data(), qsizetype(_partial.size())));
            _partial.clear();
        }
        if (!ok) {
            return false;
        }
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (p == end) {
                _afterCr = true;
            } else if (*p == '\n') {
                ++p;
            }
        }
    }
    return true;
}

bool SSEEventParser::_line(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        SSEModel done = std::exchange(_current, emptyParserEvent());
        _sink(std::move(done));
        return true;
    }
    // Comments too are checked: the body as a whole must be UTF-8.
    _decoder.resetState();
    const QString line = _decoder.decode(bytes);
    if (_decoder.hasError()) {
        _error = QStringLiteral("FormatException: Invalid UTF-8 byte in the event stream");
        return false;
    }
    if (line.front() != QLatin1Char(':')) {
        _field(line);
    }
    return true;
}

void SSEEventParser::_field(const QString& line) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    const QStringView name = colon < 0 ? QStringView(line) : QStringView(line).left(colon);
    if (name == u"data") {
        // Verbatim after "data:", a blank included.
        _current.data->append(line.size() > 5 ? QStringView(line).mid(5) : QStringView());
        _current.data->append(QLatin1Char('\n'));
        return;
    }
    QStringView value;
    if (colon >= 0) {
        value = QStringView(line).mid(colon + 1);
        if (value.startsWith(QLatin1Char(' '))) {
            value = value.mid(1);
        }
    }
    if (name == u"event") {
        _current.event = value.toString();
    } else if (name == u"id") {
        _current.id = value.toString();
    }
}
