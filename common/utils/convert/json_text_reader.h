#pragma once

#include "common/utils/convert/json_depth.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A reader that walks UTF-8 JSON text token by token, for code that decodes values straight from
// the text instead of from a parsed JSON value (the records' quick path). It takes exactly what
// JsonFastParser takes, with the same strings and numbers: well-formed UTF-8 JSON, no lone surrogate
// escapes, numbers in range, no deeper than `maxDepth`. Anything else makes a step answer false and
// leaves the reader failed for good; the caller then reads the text the ordinary way, whose result
// or error stands.
//
//     JsonTextReader in(text);
//     if (in.enterObject()) {
//         std::string_view key;
//         while (in.nextMember(key)) { ... read or skip the value ... }
//     }
//     bool ok = !in.failed() && in.finish();
class JsonTextReader {
public:
    using Json = nlohmann::ordered_json;

    enum class Kind { end, object, array, string, number, boolean, null, invalid };

    // A number as nlohmann's parser keeps it: a non-negative whole number as unsigned, a negative
    // one as signed, the rest (and whole numbers that fit neither) as a double. `text` is the number
    // as written (valid until the reader moves on), for the digits a double does not carry.
    struct Number {
        enum class Type { unsignedInteger, signedInteger, real };
        Type type = Type::unsignedInteger;
        std::uint64_t unsignedValue = 0;
        std::int64_t signedValue = 0;
        double realValue = 0;
        std::string_view text;
    };

    explicit JsonTextReader(std::string_view text, int maxDepth = kMaxJsonDepth);

    bool failed() const { return _failed; }
    // The kind of the next value, from its first byte (white space skipped); it is not read yet.
    Kind peek();

    // Takes the opening brace of an object (false when the next value is no object).
    bool enterObject();
    // True with the next member's key, the reader then standing at its value; false at the closing
    // brace (taken) or on a failure. The key stays valid until the next key is read.
    bool nextMember(std::string_view& key);
    // nextMember in two steps, for a reader that expects certain keys: true when another member
    // follows, the reader then standing at its key; then takeKeyIf for each expected key, and readKey
    // when none was the one.
    bool nextMemberStart();
    // When the key at the reader's position is written exactly as `name` (no escapes), takes it and
    // the colon after it and answers true; otherwise leaves the reader where it is.
    bool takeKeyIf(std::string_view name);
    // Reads the key at the reader's position, whatever its form, and the colon after it.
    bool readKey(std::string_view& key);
    bool enterArray();
    // True when another element follows (the reader stands at it); false at the closing bracket
    // (taken) or on a failure.
    bool nextElement();

    // The text of a string value, escapes decoded; valid until the next string value is read.
    bool readString(std::string_view& out);
    bool readNumber(Number& out);
    bool readBool(bool& out);
    bool readNull();
    // Reads past the next value, checking it as thoroughly as reading it would.
    bool skipValue();
    // The next value as the JSON value JsonFastParser gives for it (a number a double does not carry
    // as an exact number, see json_exact_number.h).
    bool readValue(Json& out);
    // True when only white space is left.
    bool finish();

private:
    bool fail();
    void skipSpace();
    bool take(char c);
    bool lexString(std::string_view& out, std::string& scratch);
    bool readEscape(std::string& out);
    bool readHex4(std::uint32_t& value);
    bool readWord(std::string_view word);
    bool readObjectValue(Json& out);
    bool readArrayValue(Json& out);
    bool dropMembers(std::size_t base);

    const char* _p;
    const char* _end;
    int _depthLeft;
    bool _failed = false;
    // Whether the container just entered has had no member or element yet.
    bool _first = false;
    std::string _keyScratch;
    std::string _valueScratch;
    // Members and elements of JSON values being built gather here and move into containers of their
    // final size when their object or array closes.
    std::vector<std::pair<std::string, Json>> _members;
    std::vector<Json> _elements;
};
