/*
 * Carries numbers that would lose digits in a double through nlohmann values as marked strings.
 * While parsing, ExactSax hands each real number and its source text to jsonRealNumber, which
 * keeps the double or makes the marked string. The accessors accept both forms, and dumpJson turns
 * marked strings back into bare numbers. They share one marker drawn on first use, so a marked
 * string means a number only in the process that made it and must leave through dumpJson, not
 * through nlohmann's own dump.
 */
#include "common/utils/convert/json_exact_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The marker that begins an exact number: printable ASCII without quotes or backslashes, so that it
// reads the same in dumped text, and a token drawn once per run.
const std::string& exactMarker() {
    // A function-local static is built once, even when threads race to the first call, so the code
    // that writes exact numbers and the code that recognises them agree on it.
    static const std::string marker = [] {
        std::random_device device;
        std::mt19937_64 generator((std::uint64_t(device()) << 32) ^ device());
        std::string text = "#exact-number:";
        static constexpr char hex[] = "0123456789abcdef";
        for (int part = 0; part < 2; ++part) {
            std::uint64_t bits = generator();
            for (int i = 0; i < 16; ++i) {
                text += hex[bits & 15u];
                bits >>= 4;
            }
        }
        text += ':';
        return text;
    }();
    return marker;
}

// Whether the text is made of the characters of a JSON number only.
bool isNumberText(std::string_view text) {
    for (const char c : text) {
        if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') {
            return false;
        }
    }
    return !text.empty();
}

// A double carries every decimal of at most this many significant digits.
constexpr int kDoubleDigits = 15;

// Builds the same ordered value nlohmann's own parser gives (a repeated key keeps its first place and
// takes the last value), with the numbers a double does not carry as exact numbers.
class ExactSax {
public:
    ExactSax(Json& root, bool throwOnError) : _root(root), _throwOnError(throwOnError) {}

    bool null() { return put(Json(nullptr)) != nullptr; }
    bool boolean(bool value) { return put(Json(value)) != nullptr; }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)) != nullptr; }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return put(jsonRealNumber(text, value)) != nullptr;
    }
    bool string(Json::string_t& value) { return put(Json(std::move(value))) != nullptr; }
    bool binary(Json::binary_t& value) { return put(Json::binary(std::move(value))) != nullptr; }
    bool start_object(std::size_t) {
        // `put` stores the empty container in its parent first and returns its address there, so
        // the children that follow are written in place.
        _stack.push_back(put(Json::object()));
        return true;
    }
    bool key(Json::string_t& name) {
        // Indexing appends the key with a null value or finds the existing one, which is how a
        // repeated key keeps its position and gets the later value.
        _member = &(*_stack.back())[name];
        return true;
    }
    bool end_object() {
        _stack.pop_back();
        return true;
    }
    bool start_array(std::size_t) {
        _stack.push_back(put(Json::array()));
        return true;
    }
    bool end_array() {
        _stack.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        if (_throwOnError) {
            throw error;
        }
        return false;
    }

private:
    Json* put(Json&& value) {
        if (_stack.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Json& parent = *_stack.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *_member = std::move(value);
        return _member;
    }

    Json& _root;
    bool _throwOnError;
    // Open containers, innermost last. The pointers stay valid because a parent gains its next
    // element or key only after the child inside it was closed and popped.
    std::vector<Json*> _stack;
    Json* _member = nullptr;
};

}  // namespace

Json exactJsonNumber(std::string_view text) {
    std::string marked = exactMarker();
    marked.append(text);
    return Json(std::move(marked));
}

// The view points into the string held by `json`, so it is usable only while that value lives
// unchanged.
std::optional<std::string_view> exactNumberText(const Json& json) {
    if (!json.is_string()) {
        return std::nullopt;
    }
    const std::string& marker = exactMarker();
    const std::string& text = json.get_ref<const std::string&>();
    if (text.size() <= marker.size() || text.compare(0, marker.size(), marker) != 0 ||
        !isNumberText(std::string_view(text).substr(marker.size()))) {
        return std::nullopt;
    }
    return std::string_view(text).substr(marker.size());
}

bool isJsonNumber(const Json& json) {
    return json.is_number() || exactNumberText(json).has_value();
}

std::optional<Decimal> jsonDecimal(const Json& json) {
    // is_number_integer is true for unsigned values too, so this test comes first; a value above
    // the signed range would otherwise be read through the signed type.
    if (json.is_number_unsigned()) {
        return Decimal(json.get<std::uint64_t>());
    }
    if (json.is_number_integer()) {
        return Decimal(json.get<std::int64_t>());
    }
    if (json.is_number_float()) {
        return Decimal::fromDouble(json.get<double>());
    }
    if (const auto text = exactNumberText(json)) {
        return Decimal::parse(*text);
    }
    return std::nullopt;
}

std::optional<double> jsonDouble(const Json& json) {
    if (json.is_number()) {
        return json.get<double>();
    }
    if (const auto text = exactNumberText(json)) {
        double value = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
        // Text that from_chars reads only in part, such as "1-2", gives none instead of its
        // leading number.
        if (error == std::errc() && end == text->data() + text->size()) {
            return value;
        }
    }
    return std::nullopt;
}

bool needsExactNumber(std::string_view text, double value) {
    if (!std::isfinite(value)) {
        return false;
    }
    int significant = 0;
    int decimals = 0;
    bool point = false;
    for (const char c : text) {
        if (c == 'e' || c == 'E') {
            return false;  // the form of a double's own writer
        }
        if (c == '.') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            // Leading zeros are not significant: 0.00120 counts 3 significant digits and 5
            // decimals.
            significant += significant > 0 || c != '0' ? 1 : 0;
            decimals += point ? 1 : 0;
        }
    }
    // Settles most numbers without building a Decimal: 12.5 has 3 significant digits and leaves
    // here. 99999999999999.99 has 16 and 2 decimals, so it goes on to the comparison, where the
    // double's 99999999999999.98 differs.
    if (!point || significant <= kDoubleDigits || decimals > Decimal::kMaxScale) {
        return false;
    }
    const std::optional<Decimal> exact = Decimal::parse(text);
    const std::optional<Decimal> nearest = Decimal::fromDouble(value);
    return exact && nearest && *exact != *nearest;
}

Json jsonRealNumber(std::string_view text, double value) {
    return needsExactNumber(text, value) ? exactJsonNumber(text) : Json(value);
}

std::optional<Decimal> decimalOfRealNumber(std::string_view text, double value) {
    return needsExactNumber(text, value) ? Decimal::parse(text) : Decimal::fromDouble(value);
}

std::string dumpJson(const Json& json, Json::error_handler_t invalidUtf8) {
    std::string text = json.dump(-1, ' ', false, invalidUtf8);
    const std::string& marker = exactMarker();
    if (text.find(marker) == std::string::npos) {
        return text;
    }
    // Each string token that is a whole exact number (a value, not a key) becomes its number text;
    // the marker inside a longer string, or as a key, stays as written.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '"') {
            out += text[i++];
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '"') {
            // A backslash takes the next byte with it, so an escaped quote does not end the token.
            end += text[end] == '\\' ? 2 : 1;
        }
        const std::size_t after = end + 1;
        const std::string_view token(text.data() + i + 1, end - i - 1);
        // The dump puts the colon straight after a key's closing quote; after a value comes a
        // comma, a bracket or the end.
        const bool isKey = after < text.size() && text[after] == ':';
        if (!isKey && token.size() > marker.size() && token.compare(0, marker.size(), marker) == 0 &&
            isNumberText(token.substr(marker.size()))) {
            // Leaving out the quotes along with the marker makes a bare number: the marked string
            // for 1.25 is written as 1.25.
            out.append(token.substr(marker.size()));
        } else {
            out.append(text, i, after - i);
        }
        i = after;
    }
    return out;
}

Json parseJsonExact(std::string_view text, bool throwOnError) {
    Json root;
    ExactSax sax(root, throwOnError);
    // Text left over after the value also counts as an error here. The partly filled root is then
    // dropped in favour of the discarded value.
    if (!Json::sax_parse(text.data(), text.data() + text.size(), &sax)) {
        return Json(Json::value_t::discarded);
    }
    return root;
}
