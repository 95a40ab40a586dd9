/*
 * Reads JSON text in one forward pass, either pulled piece by piece by the caller or built into a
 * whole ordered value by readValue. A single cursor moves through the text: peek names the next
 * value, the enter methods open a container, and the next methods step through it until they
 * return false. That false means a closed container or a failure, which the failed state tells
 * apart. Failure sticks, so later reads return false at once and a caller may check late. Strings
 * come back as views that must be copied before they are overwritten, and finish tells whether
 * anything follows the value.
 */
#include "common/utils/convert/json_text_reader.h"

#include "common/utils/convert/json_exact_number.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

// ASCII bytes a string takes as they are: not a quote, a backslash or a control character.
constexpr auto kJsonTextPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        // Bytes of 0x80 and above stay false, which sends them to the UTF-8 check instead of being
        // taken unseen.
        plain[std::size_t(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

// Whether any of the 8 bytes in `word` is not plain ASCII (a quote, a backslash, a control character
// or a byte of 0x80 and above). The borrow of the tests may mark bytes after the first such byte too,
// never one when there is none.
bool jsonTextAnyNotPlain(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    // Sets the top bit of a zero byte: 0x00 - 0x01 wraps to 0xFF, and the masks leave 0x80. The
    // XOR with a repeated quote or backslash makes a matching byte zero. The subtraction of 0x20
    // finds control characters the same way: 0x1F wraps to 0xFF, while 0x20 gives 0.
    const auto anyZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (anyZero(word ^ (ones * '"')) | anyZero(word ^ (ones * '\\')) | ((word - ones * 0x20) & ~word & highs) |
            (word & highs)) != 0;
}

// The length of the well-formed UTF-8 sequence at `p` (lead byte 0x80 or above), else 0.
std::size_t jsonTextUtf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = p[0];
    const auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
        return p + i < end && p[i] >= low && p[i] <= high;
    };
    // Leads 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they fall through to 0, as
    // does a stray continuation byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        return continuation(1) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        // After 0xE0, a second byte below 0xA0 would be an overlong form of a code that fits two
        // bytes.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        return continuation(1, low, high) && continuation(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // After 0xF0, a second byte below 0x90 would be overlong; after 0xF4, one above 0x8F would
        // pass U+10FFFF, the last code point.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
    }
    return 0;
}

// Expects a code point that is no surrogate; readEscape sees to that. U+20AC takes the three-byte
// branch: 0xE0 | 0x2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void jsonTextAppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool jsonTextIsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One of 64 bits for a key, from its length and its first and last bytes.
std::uint64_t jsonTextKeyMark(const std::string& key) {
    const std::size_t n = key.size();
    // Equal keys give equal marks, while different keys may share one, so a mark not yet seen
    // proves a key new but a seen one proves nothing. For "id": 2 * 7 + 105 * 3 + 100 = 429, and
    // 429 & 63 is bit 45.
    const unsigned bits = n == 0 ? 0u : unsigned(n * 7 + (unsigned char)key[0] * 3 + (unsigned char)key[n - 1]);
    return std::uint64_t(1) << (bits & 63u);
}

}  // namespace

// Only pointers into `text` are kept, so its characters must outlive the reader and the views it
// hands out.
JsonTextReader::JsonTextReader(std::string_view text, int maxDepth)
    : _p(text.data()), _end(text.data() + text.size()), _depthLeft(maxDepth) {}

bool JsonTextReader::fail() {
    _failed = true;
    return false;
}

void JsonTextReader::skipSpace() {
    while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) {
        ++_p;
    }
}

bool JsonTextReader::take(char c) {
    if (_p < _end && *_p == c) {
        ++_p;
        return true;
    }
    return false;
}

// Skips white space but consumes nothing of the value. Only the first byte is judged: 't' answers
// boolean, and readBool finds out whether the whole word is there.
JsonTextReader::Kind JsonTextReader::peek() {
    if (_failed) {
        return Kind::invalid;
    }
    skipSpace();
    if (_p >= _end) {
        return Kind::end;
    }
    switch (*_p) {
    case '{':
        return Kind::object;
    case '[':
        return Kind::array;
    case '"':
        return Kind::string;
    case 't':
    case 'f':
        return Kind::boolean;
    case 'n':
        return Kind::null;
    default:
        return *_p == '-' || jsonTextIsDigit(*_p) ? Kind::number : Kind::invalid;
    }
}

bool JsonTextReader::enterObject() {
    if (_failed) {
        return false;
    }
    skipSpace();
    // The depth is spent only once the bracket was found. With a limit of 1, the first '[' of
    // "[[1]]" leaves 0 and the second takes it to -1, which fails.
    if (!take('{') || --_depthLeft < 0) {
        return fail();
    }
    _first = true;
    return true;
}

bool JsonTextReader::nextMember(std::string_view& key) {
    return nextMemberStart() && readKey(key);
}

// Stops on the opening quote of the key, so that takeKeyIf can try several names there and readKey
// can take whatever key none of them matched.
bool JsonTextReader::nextMemberStart() {
    if (_failed) {
        return false;
    }
    skipSpace();
    // One flag serves all levels: a container sets it on entry and the first step inside clears
    // it. After an inner container closes it is therefore false, and the outer one rightly asks
    // for a comma.
    const bool first = std::exchange(_first, false);
    if (take('}')) {
        ++_depthLeft;
        return false;
    }
    if (!first && !take(',')) {
        return fail();
    }
    skipSpace();
    // Also refuses a trailing comma, since '}' is no quote.
    if (_p >= _end || *_p != '"') {
        return fail();
    }
    return true;
}

// Expects the cursor on a key's opening quote, as nextMemberStart leaves it. The raw bytes are
// compared: for "id" the closing quote must be at offset 3. When the name differs the cursor has
// not moved and the next name can be tried; a matching name without a colon is a failure.
bool JsonTextReader::takeKeyIf(std::string_view name) {
    const std::size_t length = name.size();
    // The closing quote where this name would end tells most other keys apart before any compare.
    if (_failed || std::size_t(_end - _p) < length + 2 || _p[length + 1] != '"' ||
        std::memcmp(_p + 1, name.data(), length) != 0) {
        return false;
    }
    _p += length + 2;
    skipSpace();
    if (!take(':')) {
        return fail();
    }
    skipSpace();
    return true;
}

bool JsonTextReader::readKey(std::string_view& key) {
    if (_failed) {
        return false;
    }
    // A key with escapes is decoded into its own buffer, apart from the one readString uses, so
    // reading a string value leaves the key's view intact. The next key with escapes overwrites
    // it.
    if (_p >= _end || *_p != '"' || !lexString(key, _keyScratch)) {
        return fail();
    }
    skipSpace();
    if (!take(':')) {
        return fail();
    }
    skipSpace();
    return true;
}

bool JsonTextReader::enterArray() {
    if (_failed) {
        return false;
    }
    skipSpace();
    if (!take('[') || --_depthLeft < 0) {
        return fail();
    }
    _first = true;
    return true;
}

bool JsonTextReader::nextElement() {
    if (_failed) {
        return false;
    }
    skipSpace();
    const bool first = std::exchange(_first, false);
    if (take(']')) {
        ++_depthLeft;
        return false;
    }
    if (!first && !take(',')) {
        return fail();
    }
    // The element itself is not looked at. In "[1,]" this step still answers true after the comma,
    // and reading the value then fails on the ']'.
    skipSpace();
    return true;
}

bool JsonTextReader::readString(std::string_view& out) {
    if (_failed) {
        return false;
    }
    skipSpace();
    if (_p >= _end || *_p != '"') {
        return fail();
    }
    // The view lies in the text, or in the value buffer when the string has escapes; in that case
    // the next string with escapes overwrites it.
    return lexString(out, _valueScratch) || fail();
}

bool JsonTextReader::readHex4(std::uint32_t& value) {
    if (_end - _p < 4) {
        return false;
    }
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *_p++;
        value <<= 4;
        if (c >= '0' && c <= '9') {
            value |= std::uint32_t(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            value |= std::uint32_t(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            value |= std::uint32_t(c - 'A' + 10);
        } else {
            return false;
        }
    }
    return true;
}

bool JsonTextReader::readEscape(std::string& out) {
    ++_p;  // the backslash
    if (_p >= _end) {
        return false;
    }
    const char c = *_p++;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        out += c;
        return true;
    case 'b':
        out += '\b';
        return true;
    case 'f':
        out += '\f';
        return true;
    case 'n':
        out += '\n';
        return true;
    case 'r':
        out += '\r';
        return true;
    case 't':
        out += '\t';
        return true;
    case 'u':
        break;
    default:
        return false;
    }
    std::uint32_t code = 0;
    if (!readHex4(code)) {
        return false;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) {
        return false;  // a low surrogate first
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
        std::uint32_t low = 0;
        if (_end - _p < 2 || _p[0] != '\\' || _p[1] != 'u') {
            return false;
        }
        _p += 2;
        if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return false;
        }
        // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    jsonTextAppendUtf8(out, code);
    return true;
}

// Expects the cursor on the opening quote and leaves it after the closing one. `scratch` is
// touched only from the first escape on: for a\nb the run "a" is copied, the escape adds a line
// feed, and "b" follows at the closing quote. A false result does not mark the reader failed; the
// callers do that.
bool JsonTextReader::lexString(std::string_view& out, std::string& scratch) {
    ++_p;  // the opening quote
    bool escaped = false;
    while (true) {
        const char* run = _p;
        // Plain characters are taken in runs, eight at a time while they are ASCII: a string without
        // escapes is a view of the text.
        while (_p < _end) {
            // The length test keeps the eight-byte copy inside the text, and memcpy allows any
            // alignment. A word with a special byte falls through to the single-byte step, which
            // finds out which byte it was.
            if (_end - _p >= 8) {
                std::uint64_t word = 0;
                std::memcpy(&word, _p, sizeof word);
                if (!jsonTextAnyNotPlain(word)) {
                    _p += 8;
                    continue;
                }
            }
            const auto c = static_cast<unsigned char>(*_p);
            if (kJsonTextPlainAscii[c]) {
                ++_p;
                continue;
            }
            if (c == '"' || c == '\\' || c < 0x20) {
                break;
            }
            const std::size_t length = jsonTextUtf8Length(reinterpret_cast<const unsigned char*>(_p),
                                                          reinterpret_cast<const unsigned char*>(_end));
            if (length == 0) {
                return false;
            }
            _p += length;
        }
        if (_p >= _end) {
            return false;
        }
        if (*_p == '"' && !escaped) {
            out = std::string_view(run, std::size_t(_p - run));
            ++_p;
            return true;
        }
        if (!escaped) {
            scratch.clear();
            escaped = true;
        }
        // The characters before an escape or the closing quote are still only in the text, so they
        // must be copied before anything is added after them.
        scratch.append(run, std::size_t(_p - run));
        if (*_p == '"') {
            ++_p;
            out = scratch;
            return true;
        }
        if (*_p != '\\' || !readEscape(scratch)) {
            return false;  // a control character, or an escape nlohmann would refuse
        }
    }
}

bool JsonTextReader::readNumber(Number& out) {
    if (_failed) {
        return false;
    }
    skipSpace();
    if (_p >= _end) {
        return fail();
    }
    const char* start = _p;
    bool negative = false;
    if (*_p == '-') {
        negative = true;
        ++_p;
    }
    if (_p >= _end || !jsonTextIsDigit(*_p)) {
        return fail();
    }
    // No digit may follow a leading zero: "01" is read as 0, and the 1 left over is refused by the
    // next step or by finish.
    if (*_p == '0') {
        ++_p;
    } else {
        while (_p < _end && jsonTextIsDigit(*_p)) {
            ++_p;
        }
    }
    bool integral = true;
    if (_p < _end && *_p == '.') {
        integral = false;
        ++_p;
        if (_p >= _end || !jsonTextIsDigit(*_p)) {
            return fail();
        }
        while (_p < _end && jsonTextIsDigit(*_p)) {
            ++_p;
        }
    }
    if (_p < _end && (*_p == 'e' || *_p == 'E')) {
        integral = false;
        ++_p;
        if (_p < _end && (*_p == '+' || *_p == '-')) {
            ++_p;
        }
        if (_p >= _end || !jsonTextIsDigit(*_p)) {
            return fail();
        }
        while (_p < _end && jsonTextIsDigit(*_p)) {
            ++_p;
        }
    }
    out.text = std::string_view(start, std::size_t(_p - start));
    if (integral) {
        // As nlohmann: unsigned when not negative, signed when negative, a double when it fits neither.
        if (negative) {
            // An integer too large for its type is no failure: it leaves this block and is
            // converted as a real number below.
            const auto [end, error] = std::from_chars(start, _p, out.signedValue);
            if (error == std::errc() && end == _p) {
                out.type = Number::Type::signedInteger;
                return true;
            }
        } else {
            const auto [end, error] = std::from_chars(start, _p, out.unsignedValue);
            if (error == std::errc() && end == _p) {
                out.type = Number::Type::unsignedInteger;
                return true;
            }
        }
    }
    // A number like 1e999 is reported as out of range by from_chars and fails the read instead of
    // becoming infinity.
    const auto [end, error] = std::from_chars(start, _p, out.realValue);
    if (error != std::errc() || end != _p) {
        return fail();  // out of range: nlohmann decides
    }
    out.type = Number::Type::real;
    return true;
}

bool JsonTextReader::readWord(std::string_view word) {
    if (std::size_t(_end - _p) < word.size() || std::memcmp(_p, word.data(), word.size()) != 0) {
        return fail();
    }
    _p += word.size();
    return true;
}

bool JsonTextReader::readBool(bool& out) {
    if (_failed) {
        return false;
    }
    skipSpace();
    if (_p < _end && *_p == 't') {
        out = true;
        return readWord("true");
    }
    // Whatever does not begin with 't' is tried as "false", so a wrong kind of value fails in
    // readWord.
    out = false;
    return readWord("false");
}

bool JsonTextReader::readNull() {
    if (_failed) {
        return false;
    }
    skipSpace();
    return readWord("null");
}

// Checks the value as strictly as a real read but builds no JSON from it. The results of the inner
// calls can be ignored because failure sticks: the loops end once it is set, and the last line
// reports it. The depth limit bounds the recursion.
bool JsonTextReader::skipValue() {
    switch (peek()) {
    case Kind::object: {
        enterObject();
        std::string_view key;
        while (nextMember(key)) {
            skipValue();
        }
        break;
    }
    case Kind::array:
        enterArray();
        while (nextElement()) {
            skipValue();
        }
        break;
    case Kind::string: {
        std::string_view text;
        readString(text);
        break;
    }
    case Kind::number: {
        Number number;
        readNumber(number);
        break;
    }
    case Kind::boolean: {
        bool value = false;
        readBool(value);
        break;
    }
    case Kind::null:
        readNull();
        break;
    default:
        fail();
    }
    return !_failed;
}

bool JsonTextReader::finish() {
    if (_failed) {
        return false;
    }
    skipSpace();
    // Text left over gives false without marking the reader failed.
    return _p == _end;
}

bool JsonTextReader::readValue(Json& out) {
    switch (peek()) {
    case Kind::object:
        return readObjectValue(out);
    case Kind::array:
        return readArrayValue(out);
    case Kind::string: {
        std::string_view text;
        if (!readString(text)) {
            return false;
        }
        // The value must own its characters, since the view may lie in a buffer that the next
        // string reuses.
        out = Json(std::string(text));
        return true;
    }
    case Kind::boolean: {
        bool value = false;
        if (!readBool(value)) {
            return false;
        }
        out = Json(value);
        return true;
    }
    case Kind::null:
        if (!readNull()) {
            return false;
        }
        out = Json(nullptr);
        return true;
    case Kind::number: {
        Number number;
        if (!readNumber(number)) {
            return false;
        }
        switch (number.type) {
        case Number::Type::unsignedInteger:
            out = Json(static_cast<Json::number_unsigned_t>(number.unsignedValue));
            break;
        case Number::Type::signedInteger:
            out = Json(static_cast<Json::number_integer_t>(number.signedValue));
            break;
        case Number::Type::real:
            // The number's own text is passed along because the double alone no longer shows which
            // digits were lost.
            out = jsonRealNumber(number.text, number.realValue);
            break;
        }
        return true;
    }
    default:
        return fail();
    }
}

bool JsonTextReader::dropMembers(std::size_t base) {
    // Takes away what the abandoned object had gathered and leaves the members of the objects
    // around it.
    _members.resize(base);
    return fail();
}

bool JsonTextReader::readObjectValue(Json& out) {
    if (!enterObject()) {
        return false;
    }
    // Objects still being read share `_members` as a stack, each owning the part from its `base`
    // up. A nested object shrinks it back before the outer one adds its own member, so the parts
    // never mix.
    const std::size_t base = _members.size();
    std::uint64_t seen = 0;
    std::string_view name;
    while (nextMember(name)) {
        // Copied before the value is read, because keys inside that value may overwrite the buffer
        // behind `name`.
        std::string key(name);
        Json value;
        if (!readValue(value)) {
            return dropMembers(base);
        }
        // A repeated key keeps its first place and takes the last value, as nlohmann does. The keys
        // seen are looked through only when the key's mark was seen before.
        const std::uint64_t mark = jsonTextKeyMark(key);
        bool repeated = false;
        if ((seen & mark) != 0) {
            for (std::size_t i = base; i < _members.size(); ++i) {
                if (_members[i].first == key) {
                    _members[i].second = std::move(value);
                    repeated = true;
                    break;
                }
            }
        }
        seen |= mark;
        if (!repeated) {
            _members.emplace_back(std::move(key), std::move(value));
        }
    }
    if (_failed) {
        return dropMembers(base);
    }
    out = Json::object();
    auto& object = out.get_ref<Json::object_t&>();
    // The count is known now, so the object is allocated once at its exact size. Appending
    // directly skips the map's own search for an equal key, which is right only because repeated
    // keys were merged above.
    object.reserve(_members.size() - base);
    for (std::size_t i = base; i < _members.size(); ++i) {
        object.emplace_back(std::move(_members[i].first), std::move(_members[i].second));
    }
    // Shrinking keeps the capacity, so later objects gather their members without allocating the
    // stack anew.
    _members.resize(base);
    return true;
}

bool JsonTextReader::readArrayValue(Json& out) {
    if (!enterArray()) {
        return false;
    }
    // Works like the member stack of objects: nested arrays use the part above `base` and give it
    // back before this array adds its element.
    const std::size_t base = _elements.size();
    while (nextElement()) {
        Json value;
        if (!readValue(value)) {
            _elements.resize(base);
            return false;
        }
        _elements.push_back(std::move(value));
    }
    // The loop ends on ']' and on a failure alike, so an array broken off midway must be told
    // apart here before it is built.
    if (_failed) {
        _elements.resize(base);
        return false;
    }
    out = Json::array();
    auto& array = out.get_ref<Json::array_t&>();
    array.reserve(_elements.size() - base);
    for (std::size_t i = base; i < _elements.size(); ++i) {
        array.push_back(std::move(_elements[i]));
    }
    _elements.resize(base);
    return true;
}
