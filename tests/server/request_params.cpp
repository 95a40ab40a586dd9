/*
 * Turns a recorded request into named values, taken from one source: the form parts, the query or
 * a JSON body. Query and form values are texts while JSON values have types, so the getters accept
 * a number in either shape. An empty result stands for a missing value as well as for an
 * unreadable one.
 */
#include "tests/server/request_params.h"

#include "common/utils/convert/json_exact_number.h"

#include <charconv>
#include <cmath>

namespace qbtest {

namespace {

// The whole text must be the number: 12a stops early, while a leading space or plus sign and a
// value beyond 64 bits fail in from_chars.
std::optional<qint64> integerOfText(const std::string& text) {
    qint64 value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> numberOfText(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars also reads inf and nan, hence the test for a finite value.
    if (result.ec != std::errc() || result.ptr != end || text.empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

RequestParams::RequestParams(const RecordedRequest& request) {
    // When there are parts, neither the query nor the body is read.
    if (!request.parts.empty()) {
        for (const auto& part : request.parts) {
            if (part.isFile()) {
                _parts.push_back(part);
            } else {
                // Of two fields with the same name the later one wins.
                _values[part.name] = part.content;
            }
        }
        return;
    }
    // A POST without a body falls back to its query; with a body, its query is ignored.
    if (request.method == "GET" || request.method == "DELETE" || request.body.empty()) {
        for (const auto& [name, value] : request.query) {
            _values[name] = value;
        }
        return;
    }
    Json body = parseJsonExact(request.body);
    if (body.is_object()) {
        _values = std::move(body);
    } else {
        // An array or a bare number holds no names, so no values are set and the request is marked
        // instead.
        _wellFormed = false;
    }
}

bool RequestParams::has(const std::string& name) const {
    return _values.contains(name);
}

bool RequestParams::hasValue(const std::string& name) const {
    // The name is tested first because a const JSON object must not be indexed with a missing key.
    return _values.contains(name) && !_values[name].is_null();
}

Json RequestParams::value(const std::string& name) const {
    // A missing name and an explicit null both come out as null.
    return _values.contains(name) ? _values[name] : Json();
}

std::optional<qint64> RequestParams::integer(const std::string& name) const {
    const Json v = value(name);
    if (v.is_number_integer()) {
        return v.get<qint64>();
    }
    if (v.is_string()) {
        return integerOfText(v.get<std::string>());
    }
    return std::nullopt;
}

std::optional<double> RequestParams::number(const std::string& name) const {
    const Json v = value(name);
    if (const std::optional<double> number = jsonDouble(v)) {
        return number;
    }
    if (v.is_string()) {
        return numberOfText(v.get<std::string>());
    }
    return std::nullopt;
}

std::optional<std::string> RequestParams::text(const std::string& name) const {
    const Json v = value(name);
    if (const auto number = exactNumberText(v)) {
        return std::string(*number);
    }
    if (v.is_string()) {
        return v.get<std::string>();
    }
    if (v.is_number() || v.is_boolean()) {
        // A boolean becomes the text true or false.
        return v.dump();
    }
    return std::nullopt;
}

std::optional<std::vector<qint64>> RequestParams::integers(const std::string& name) const {
    const Json v = value(name);
    std::vector<qint64> out;
    if (v.is_array()) {
        for (const auto& element : v) {
            if (element.is_number_integer()) {
                out.push_back(element.get<qint64>());
            } else if (element.is_string() && integerOfText(element.get<std::string>())) {
                out.push_back(*integerOfText(element.get<std::string>()));
            } else {
                // One bad element voids the whole list, so callers don't act on part of it.
                return std::nullopt;
            }
        }
        return out;
    }
    if (v.is_string()) {
        const std::string text = v.get<std::string>();
        std::size_t start = 0;
        // Empty text gives an empty list, but an empty item, as in 3,,5 or a trailing comma, is
        // refused. Reading stops at 100000 items.
        while (start <= text.size() && !text.empty() && out.size() < 100000) {
            auto end = text.find(',', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            const auto item = integerOfText(text.substr(start, end - start));
            if (!item) {
                return std::nullopt;
            }
            out.push_back(*item);
            // After the last item start lies one past the size, which ends the loop.
            start = end + 1;
        }
        return out;
    }
    return std::nullopt;
}

const ReceivedPart* RequestParams::file(const std::string& name) const {
    for (const auto& part : _parts) {
        if (part.name == name) {
            // Points into this object's own parts, so it is valid no longer than the object; the
            // first part of that name is taken.
            return &part;
        }
    }
    return nullptr;
}

}  // namespace qbtest
