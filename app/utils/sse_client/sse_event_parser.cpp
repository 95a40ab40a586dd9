#include "app/utils/sse_client/sse_event_parser.h"

#include <QStringDecoder>

#include <utility>

namespace {

constexpr unsigned char kStreamBom[3] = {0xEF, 0xBB, 0xBF};

// The first "\r" or "\n" in [from, end), or end.
const char* findLineEnd(const char* from, const char* end) {
    for (const char* p = from; p != end; ++p) {
        if (*p == '\n' || *p == '\r') {
            return p;
        }
    }
    return end;
}

// UTF-8 decoding as the encoding standard has it, for text the fast decoder found faulty: every
// maximal run of bytes that does not form a character reads as one U+FFFD (a sequence cut short is
// one U+FFFD, not one per byte as Qt's decoder gives).
QString decodeReplacingFaults(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    char32_t code = 0;
    int needed = 0;
    int seen = 0;
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (needed == 0) {
            ++at;
            if (byte <= 0x7F) {
                out += QChar(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                needed = 1;
                code = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                lower = byte == 0xE0 ? 0xA0 : 0x80;
                upper = byte == 0xED ? 0x9F : 0xBF;
                needed = 2;
                code = byte & 0x0F;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                lower = byte == 0xF0 ? 0x90 : 0x80;
                upper = byte == 0xF4 ? 0x8F : 0xBF;
                needed = 3;
                code = byte & 0x07;
            } else {
                out += QChar::ReplacementCharacter;
            }
            continue;
        }
        if (byte < lower || byte > upper) {
            // The sequence ends short; this byte starts afresh.
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            out += QChar::ReplacementCharacter;
            continue;
        }
        ++at;
        lower = 0x80;
        upper = 0xBF;
        code = (code << 6) | (byte & 0x3F);
        if (++seen == needed) {
            if (QChar::requiresSurrogates(code)) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else {
                out += QChar(static_cast<char16_t>(code));
            }
            needed = seen = 0;
        }
    }
    if (needed != 0) {
        out += QChar::ReplacementCharacter;
    }
    return out;
}

}  // namespace

SSEEventParser::SSEEventParser(EventSink sink)
    : _sink(std::move(sink)),
      // A byte-order mark inside the stream is text; the opening one is taken off before decoding.
      _decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom) {}

void SSEEventParser::feed(QByteArrayView chunk) {
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    // Departure: an opening byte-order mark is skipped, not read as text: it would glue itself to the first field's
    // name, and that field would be lost.
    while (_bomMatched >= 0 && p != end) {
        // The mark may come in pieces: its bytes wait with the first line's until it is whole (and dropped) or
        // turns out not to be one (and they are that line's).
        if (static_cast<unsigned char>(*p) != kStreamBom[_bomMatched]) {
            _bomMatched = -1;
            break;
        }
        _partial.push_back(*p++);
        if (++_bomMatched == 3) {
            _partial.clear();
            _bomMatched = -1;
        }
    }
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
        if (_partial.empty()) {
            _line(QByteArrayView(p, lineEnd - p));
        } else {
            _partial.append(p, lineEnd - p);
            _line(QByteArrayView(_partial.data(), qsizetype(_partial.size())));
            _partial.clear();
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
}

void SSEEventParser::_line(QByteArrayView bytes) {
    if (bytes.isEmpty()) {
        _sink(SSEModel{std::exchange(_eventId, QString()), std::exchange(_eventType, QString()),
                       std::exchange(_data, QString())});
        return;
    }
    if (bytes.front() == ':') {
        return;
    }
    // Field names are ASCII, so they are matched before any decoding.
    const qsizetype colon = bytes.indexOf(':');
    const QByteArrayView name = colon < 0 ? bytes : bytes.first(colon);
    QByteArrayView value = colon >= 0 ? bytes.sliced(colon + 1) : QByteArrayView();
    if (name == QByteArrayView("data")) {
        // All after the colon, a blank there included ("data: abc" reads " abc"): the data is read as
        // JSON, which a leading blank does not change.
        _data += _decode(value);
        _data += QLatin1Char('\n');
        return;
    }
    // Every other field drops the one blank after its colon.
    if (value.startsWith(' ')) {
        value = value.sliced(1);
    }
    if (name == QByteArrayView("event")) {
        _eventType = _decode(value);
    } else if (name == QByteArrayView("id")) {
        _eventId = _decode(value);
    }
}

// Departure: bytes that are not UTF-8 read as U+FFFD, not a failed stream: the stream would be cut at the same
// message after every reconnect, and never get past it.
QString SSEEventParser::_decode(QByteArrayView bytes) {
    _decoder.resetState();
    QString text = _decoder.decode(bytes);
    if (_decoder.hasError()) {
        return decodeReplacingFaults(bytes);
    }
    return text;
}
