#include "common/utils/convert/json_fast_parser.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Json = JsonFastParser::Json;
using Member = std::pair<const std::string, Json>;

// ASCII bytes a string takes as they are: not a quote, a backslash or a control character.
constexpr auto kPlainAscii = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[std::size_t(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

// One level of nesting taken for the life of the step.
class DepthStep {
public:
    explicit DepthStep(int& left) : _left(left) { --_left; }
    ~DepthStep() { ++_left; }
    DepthStep(const DepthStep&) = delete;
    DepthStep& operator=(const DepthStep&) = delete;

private:
    int& _left;
};

// One pass over the text. Members and elements gather on shared scratch stacks and move into
// containers of their final size when their object or array closes.
class FastReader {
public:
    FastReader(std::string_view text, int maxDepth)
        : _p(text.data()), _end(text.data() + text.size()), _depthLeft(maxDepth) {}

    // {"<key>": [ ... ]} with each element handed on as it is read.
    bool readListDocument(std::string_view key, const std::function<bool(Json&&)>& each) {
        skipSpace();
        if (!take('{')) {
            return false;
        }
        skipSpace();
        std::string name;
        if (_p >= _end || *_p != '"' || !readString(name) || name != key) {
            return false;
        }
        skipSpace();
        if (!take(':')) {
            return false;
        }
        skipSpace();
        if (!take('[')) {
            return false;
        }
        skipSpace();
        if (!take(']')) {
            while (true) {
                skipSpace();
                Json element;
                if (!readValue(element) || !each(std::move(element))) {
                    return false;
                }
                skipSpace();
                if (take(',')) {
                    continue;
                }
                if (take(']')) {
                    break;
                }
                return false;
            }
        }
        skipSpace();
        if (!take('}')) {
            return false;
        }
        skipSpace();
        return _p == _end;
    }

    bool readDocument(Json& out) {
        skipSpace();
        if (!readValue(out)) {
            return false;
        }
        skipSpace();
        return _p == _end;
    }

private:
    bool take(char c) {
        if (_p < _end && *_p == c) {
            ++_p;
            return true;
        }
        return false;
    }

    void skipSpace() {
        while (_p < _end && (*_p == ' ' || *_p == '\n' || *_p == '\r' || *_p == '\t')) {
            ++_p;
        }
    }

    bool readValue(Json& out) {
        if (_p >= _end) {
            return false;
        }
        switch (*_p) {
        case '{':
            return readObject(out);
        case '[':
            return readArray(out);
        case '"': {
            std::string text;
            if (!readString(text)) {
                return false;
            }
            out = Json(std::move(text));
            return true;
        }
        case 't':
            return readWord("true", Json(true), out);
        case 'f':
            return readWord("false", Json(false), out);
        case 'n':
            return readWord("null", Json(nullptr), out);
        default:
            return readNumber(out);
        }
    }

    bool readWord(const char* word, Json value, Json& out) {
        const std::size_t length = std::strlen(word);
        if (std::size_t(_end - _p) < length || std::memcmp(_p, word, length) != 0) {
            return false;
        }
        _p += length;
        out = std::move(value);
        return true;
    }

    bool readObject(Json& out) {
        const DepthStep step(_depthLeft);
        if (_depthLeft < 0) {
            return false;
        }
        ++_p;  // {
        const std::size_t base = _members.size();
        skipSpace();
        if (_p < _end && *_p == '}') {
            ++_p;
            out = Json::object();
            return true;
        }
        std::uint64_t seen = 0;
        while (true) {
            skipSpace();
            if (_p >= _end || *_p != '"') {
                return dropMembers(base);
            }
            std::string key;
            if (!readString(key)) {
                return dropMembers(base);
            }
            skipSpace();
            if (_p >= _end || *_p != ':') {
                return dropMembers(base);
            }
            ++_p;
            skipSpace();
            Json value;
            if (!readValue(value)) {
                return dropMembers(base);
            }
            // A repeated key keeps its first place and takes the last value, as nlohmann does. The
            // keys seen are looked through only when the key's mark was seen before.
            const std::uint64_t mark = keyMark(key);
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
            skipSpace();
            if (_p < _end && *_p == ',') {
                ++_p;
                continue;
            }
            if (_p < _end && *_p == '}') {
                ++_p;
                break;
            }
            return dropMembers(base);
        }
        out = Json::object();
        auto& object = out.get_ref<Json::object_t&>();
        object.reserve(_members.size() - base);
        for (std::size_t i = base; i < _members.size(); ++i) {
            object.emplace_back(std::move(_members[i].first), std::move(_members[i].second));
        }
        _members.resize(base);
        return true;
    }

    // One of 64 bits for a key, from its length and its first and last bytes.
    static std::uint64_t keyMark(const std::string& key) {
        const std::size_t n = key.size();
        const unsigned bits = n == 0 ? 0u : unsigned(n * 7 + (unsigned char)key[0] * 3 + (unsigned char)key[n - 1]);
        return std::uint64_t(1) << (bits & 63u);
    }

    bool dropMembers(std::size_t base) {
        _members.resize(base);
        return false;
    }

    bool readArray(Json& out) {
        const DepthStep step(_depthLeft);
        if (_depthLeft < 0) {
            return false;
        }
        ++_p;  // [
        const std::size_t base = _elements.size();
        skipSpace();
        if (_p < _end && *_p == ']') {
            ++_p;
            out = Json::array();
            return true;
        }
        while (true) {
            skipSpace();
            Json value;
            if (!readValue(value)) {
                _elements.resize(base);
                return false;
            }
            _elements.push_back(std::move(value));
            skipSpace();
            if (_p < _end && *_p == ',') {
                ++_p;
                continue;
            }
            if (_p < _end && *_p == ']') {
                ++_p;
                break;
            }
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

    // The length of the well-formed UTF-8 sequence at `p` (lead byte 0x80 or above), else 0.
    static std::size_t utf8Length(const unsigned char* p, const unsigned char* end) {
        const unsigned char lead = p[0];
        const auto continuation = [&](std::size_t i, unsigned char low = 0x80, unsigned char high = 0xBF) {
            return p + i < end && p[i] >= low && p[i] <= high;
        };
        if (lead >= 0xC2 && lead <= 0xDF) {
            return continuation(1) ? 2 : 0;
        }
        if (lead >= 0xE0 && lead <= 0xEF) {
            const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
            return continuation(1, low, high) && continuation(2) ? 3 : 0;
        }
        if (lead >= 0xF0 && lead <= 0xF4) {
            const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
            return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
        }
        return 0;
    }

    bool readHex4(std::uint32_t& value) {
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

    static void appendUtf8(std::string& out, std::uint32_t code) {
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

    bool readEscape(std::string& out) {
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
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, code);
        return true;
    }

    bool readString(std::string& out) {
        ++_p;  // the opening quote
        while (true) {
            const char* run = _p;
            // Plain characters are copied in runs.
            while (_p < _end) {
                const auto c = static_cast<unsigned char>(*_p);
                if (kPlainAscii[c]) {
                    ++_p;
                    continue;
                }
                if (c == '"' || c == '\\' || c < 0x20) {
                    break;
                }
                const std::size_t length = utf8Length(reinterpret_cast<const unsigned char*>(_p),
                                                      reinterpret_cast<const unsigned char*>(_end));
                if (length == 0) {
                    return false;
                }
                _p += length;
            }
            out.append(run, std::size_t(_p - run));
            if (_p >= _end) {
                return false;
            }
            if (*_p == '"') {
                ++_p;
                return true;
            }
            if (*_p != '\\' || !readEscape(out)) {
                return false;  // a control character, or an escape nlohmann would refuse
            }
        }
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool readNumber(Json& out) {
        const char* start = _p;
        bool negative = false;
        if (*_p == '-') {
            negative = true;
            ++_p;
        }
        if (_p >= _end || !isDigit(*_p)) {
            return false;
        }
        if (*_p == '0') {
            ++_p;
        } else {
            while (_p < _end && isDigit(*_p)) {
                ++_p;
            }
        }
        bool integral = true;
        if (_p < _end && *_p == '.') {
            integral = false;
            ++_p;
            if (_p >= _end || !isDigit(*_p)) {
                return false;
            }
            while (_p < _end && isDigit(*_p)) {
                ++_p;
            }
        }
        if (_p < _end && (*_p == 'e' || *_p == 'E')) {
            integral = false;
            ++_p;
            if (_p < _end && (*_p == '+' || *_p == '-')) {
                ++_p;
            }
            if (_p >= _end || !isDigit(*_p)) {
                return false;
            }
            while (_p < _end && isDigit(*_p)) {
                ++_p;
            }
        }
        if (integral) {
            // As nlohmann: an unsigned integer when not negative, a signed one when negative, a
            // floating-point number when it does not fit either.
            if (negative) {
                std::int64_t value = 0;
                const auto [end, error] = std::from_chars(start, _p, value);
                if (error == std::errc() && end == _p) {
                    out = Json(static_cast<Json::number_integer_t>(value));
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                const auto [end, error] = std::from_chars(start, _p, value);
                if (error == std::errc() && end == _p) {
                    out = Json(static_cast<Json::number_unsigned_t>(value));
                    return true;
                }
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, _p, value);
        if (error != std::errc() || end != _p) {
            return false;  // out of range: nlohmann decides
        }
        out = Json(static_cast<Json::number_float_t>(value));
        return true;
    }

    const char* _p;
    const char* _end;
    int _depthLeft;
    std::vector<std::pair<std::string, Json>> _members;
    std::vector<Json> _elements;
};

}  // namespace

std::optional<JsonFastParser::Json> JsonFastParser::parse(std::string_view text, int maxDepth) {
    Json out;
    FastReader reader(text, maxDepth);
    if (!reader.readDocument(out)) {
        return std::nullopt;
    }
    return out;
}

bool JsonFastParser::forEachListElement(std::string_view text, std::string_view key,
                                        const std::function<bool(Json&&)>& each, int maxDepth) {
    FastReader reader(text, maxDepth);
    return reader.readListDocument(key, each);
}
