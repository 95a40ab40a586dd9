#pragma once

// How each kind of record field is written to JSON, read from it, compared, hashed and printed.
// The kind is the field's C++ type:
//
//   QString            text             JSON string
//   qint64             integer          JSON integer only (5.0 is refused)
//   double             real             any JSON number; "NaN", "INF", "-INF" for the non-finite
//   Money (Decimal)    exact decimal    any JSON number, read as the decimal its text shows
//   bool               boolean          true / false
//   QDateTime          date-time        ISO-8601 text in UTC with milliseconds and "Z"
//   enum with QB_ENUM_NAMES             the constant's name
//   a record                            a nested JSON object
//   ImmutableList<T>                    JSON array
//   ImmutableMap<T>                     JSON object keyed by the map's texts
//   std::optional<T>   (list elements and map values only) JSON null for an absent element

#include "common/utils/convert/json_text_reader.h"
#include "common/utils/data_model/immutable_list.h"
#include "common/utils/data_model/immutable_map.h"
#include "common/utils/data_model/record_error.h"
#include "common/utils/money/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Declared by QB_ENUM_NAMES (common/utils/convert/enum_lookup.h); only enumeration fields need it,
// so records without one do not parse that header.
template <typename E>
struct EnumNames;

namespace record_detail {

using Json = nlohmann::ordered_json;

template <class E>
concept HasEnumNames = requires {
    EnumNames<E>::values();
    EnumNames<E>::names();
};

template <class T>
concept IsRecord = requires { T::isRecord; } && T::isRecord;

// Jenkins one-at-a-time mixing kept to 29 bits: hashCombine per field, hashFinish once.
constexpr uint32_t hashCombine(uint32_t hash, uint32_t value) {
    hash = 0x1fffffff & (hash + value);
    hash = 0x1fffffff & (hash + ((0x0007ffff & hash) << 10));
    return hash ^ (hash >> 6);
}
constexpr uint32_t hashFinish(uint32_t hash) {
    hash = 0x1fffffff & (hash + ((0x03ffffff & hash) << 3));
    hash = hash ^ (hash >> 11);
    return 0x1fffffff & (hash + ((0x00003fff & hash) << 15));
}

// Kind mismatch: "<what> expects <expected>, got <the value>".
[[noreturn]] void throwKindMismatch(const char* what, const char* expected, const Json& got);

// One level of JSON nesting (an object or an array) entered by a reader. Reading deeper than
// kMaxJsonDepth levels fails with a RecordTypeError instead of overflowing the stack, whatever the
// JSON came from (parsed text, a value built in memory, a stored box).
class ReadDepth {
public:
    ReadDepth();
    ~ReadDepth();
    ReadDepth(const ReadDepth&) = delete;
    ReadDepth& operator=(const ReadDepth&) = delete;
};

Json textToJson(const QString& text);
// Compact JSON text, characters outside ASCII as they are; invalid UTF-8 is replaced, never thrown.
QString jsonText(const Json& json);
// Parses JSON text; a parse error is raised, and so is text nested deeper than kMaxJsonDepth.
Json parseJson(std::string_view text);
Json parseJson(const QString& text);
Json parseJson(const std::string& text);

// The name of an enumeration constant read from JSON, checked against `names` (UTF-8).
std::size_t enumIndexFromJson(const Json& json, const std::vector<std::string>& names, const char* what);
// The same for a name read from text; -1 when it is no name of `names` (or no text there).
std::ptrdiff_t enumIndexFromText(JsonTextReader& in, const std::vector<std::string>& names);
std::vector<std::string> utf8Names(const QStringList& names);

template <class T>
inline constexpr bool alwaysFalse = false;

template <class T>
struct Codec {
    static_assert(alwaysFalse<T>,
                  "This type cannot be a record field. Use QString, qint64, double, Money, bool, QDateTime, an enum "
                  "class named with QB_ENUM_NAMES, a record, ImmutableList<T>, ImmutableMap<T>, or "
                  "std::optional<T> for list elements and map values that may be null.");
};

// Each kind reads from a JSON value (`read`, which raises on a mismatch) and straight from JSON text
// (`readText`): the same value wherever `read` of the parsed text succeeds, and nothing (never an
// error) for anything else, so that the caller can read the text again the ordinary way for the
// result or error that stands. A `readText` never succeeds where `read` would fail.

// The plain kinds; their bodies live in field_codec.cpp so that includers do not instantiate the
// JSON library's conversions again.
template <>
struct Codec<QString> {
    static Json write(const QString& value);
    static QString read(const Json& json, const char* what);
    static std::optional<QString> readText(JsonTextReader& in, const char* what);
    static bool equal(const QString& a, const QString& b) { return a == b; }
    static uint32_t hash(const QString& value);
    static void describe(const QString& value, QString& out, int);
};

template <>
struct Codec<qint64> {
    static Json write(qint64 value);
    static qint64 read(const Json& json, const char* what);
    static std::optional<qint64> readText(JsonTextReader& in, const char* what);
    static bool equal(qint64 a, qint64 b) { return a == b; }
    static uint32_t hash(qint64 value);
    static void describe(qint64 value, QString& out, int);
};

template <>
struct Codec<double> {
    static Json write(double value);
    static double read(const Json& json, const char* what);
    static std::optional<double> readText(JsonTextReader& in, const char* what);
    // NaN equals NaN here, so a record holding one still equals its own copy.
    static bool equal(double a, double b) { return a == b || (a != a && b != b); }
    static uint32_t hash(double value);
    static void describe(double value, QString& out, int);
};

// Amounts, rates and ratios, exact end to end. A number a double carries is a double in the JSON
// value, and the reader takes the shortest text that reads back as that double: the server's own
// text whenever a double carries it, and the same for numbers that never were text (values built in
// memory, stored boxes). A number with more digits than a double carries (99999999999999.99) is an
// exact number (json_exact_number.h), read as its own text. The writer gives the double when it reads
// back as the value (12.3 stays 12.3), else the exact number; whole numbers beyond 2^53 are written as
// JSON integers.
template <>
struct Codec<Decimal> {
    static Json write(const Decimal& value);
    static Decimal read(const Json& json, const char* what);
    static std::optional<Decimal> readText(JsonTextReader& in, const char* what);
    static bool equal(const Decimal& a, const Decimal& b) { return a == b; }
    static uint32_t hash(const Decimal& value) { return uint32_t(value.hash()); }
    static void describe(const Decimal& value, QString& out, int);
};

template <>
struct Codec<bool> {
    static Json write(bool value);
    static bool read(const Json& json, const char* what);
    static std::optional<bool> readText(JsonTextReader& in, const char* what);
    static bool equal(bool a, bool b) { return a == b; }
    static uint32_t hash(bool value) { return value ? 1231 : 1237; }
    static void describe(bool value, QString& out, int);
};

template <>
struct Codec<QDateTime> {
    static Json write(const QDateTime& value);
    static QDateTime read(const Json& json, const char* what);
    static std::optional<QDateTime> readText(JsonTextReader& in, const char* what);
    static bool equal(const QDateTime& a, const QDateTime& b) { return a == b; }
    static uint32_t hash(const QDateTime& value);
    static void describe(const QDateTime& value, QString& out, int);
};

template <class E>
    requires std::is_enum_v<E>
struct Codec<E> {
    static_assert(HasEnumNames<E>, "An enumeration field needs QB_ENUM_NAMES(Type, values...) after the enum's declaration.");
    static const std::vector<std::string>& names() {
        static const std::vector<std::string> list = utf8Names(EnumNames<E>::names());
        return list;
    }
    static Json write(E value) { return Json(names()[_index(value)]); }
    static E read(const Json& json, const char* what) {
        return EnumNames<E>::values()[enumIndexFromJson(json, names(), what)];
    }
    static std::optional<E> readText(JsonTextReader& in, const char*) {
        const std::ptrdiff_t index = enumIndexFromText(in, names());
        if (index < 0) {
            return std::nullopt;
        }
        return EnumNames<E>::values()[std::size_t(index)];
    }
    static bool equal(E a, E b) { return a == b; }
    static uint32_t hash(E value) { return uint32_t(_index(value)) * 31u + 7u; }
    static void describe(E value, QString& out, int) { out += EnumNames<E>::names().at(qsizetype(_index(value))); }

private:
    static std::size_t _index(E value) {
        const auto& values = EnumNames<E>::values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i] == value) {
                return i;
            }
        }
        throw RecordArgumentError(std::to_string(static_cast<long long>(value)));
    }
};

template <IsRecord R>
struct Codec<R> {
    static Json write(const R& value) { return value.toMap(); }
    static R read(const Json& json, const char*) { return R::fromMap(json); }
    static std::optional<R> readText(JsonTextReader& in, const char*) { return R::fromReader(in); }
    static bool equal(const R& a, const R& b) { return a == b; }
    static uint32_t hash(const R& value) { return uint32_t(value.hashCode()); }
    static void describe(const R& value, QString& out, int indent) { value.describeTo(out, indent); }
};

template <class T>
struct Codec<std::optional<T>> {
    static Json write(const std::optional<T>& value) { return value ? Codec<T>::write(*value) : Json(); }
    static std::optional<T> read(const Json& json, const char* what) {
        if (json.is_null()) {
            return std::nullopt;
        }
        return Codec<T>::read(json, what);
    }
    static std::optional<std::optional<T>> readText(JsonTextReader& in, const char* what) {
        if (in.peek() == JsonTextReader::Kind::null) {
            if (!in.readNull()) {
                return std::nullopt;
            }
            return std::optional<std::optional<T>>(std::in_place, std::nullopt);
        }
        std::optional<T> value = Codec<T>::readText(in, what);
        if (!value) {
            return std::nullopt;
        }
        return std::optional<std::optional<T>>(std::in_place, std::move(value));
    }
    static bool equal(const std::optional<T>& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!a || Codec<T>::equal(*a, *b));
    }
    static uint32_t hash(const std::optional<T>& value) { return value ? Codec<T>::hash(*value) : 0; }
    static void describe(const std::optional<T>& value, QString& out, int indent) {
        if (value) {
            Codec<T>::describe(*value, out, indent);
        } else {
            out += QStringLiteral("null");
        }
    }
};

template <class T>
struct Codec<ImmutableList<T>> {
    static Json write(const ImmutableList<T>& list) {
        Json out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(std::size_t(list.size()));
        for (const auto& item : list) {
            items.push_back(Codec<T>::write(item));
        }
        return out;
    }
    static ImmutableList<T> read(const Json& json, const char* what) {
        if (!json.is_array()) {
            throwKindMismatch(what, "a list", json);
        }
        const ReadDepth level;
        std::vector<T> items;
        items.reserve(json.size());
        for (const auto& item : json) {
            items.push_back(Codec<T>::read(item, what));
        }
        return ImmutableList<T>(std::move(items));
    }
    static std::optional<ImmutableList<T>> readText(JsonTextReader& in, const char* what) {
        if (in.peek() != JsonTextReader::Kind::array) {
            return std::nullopt;
        }
        const ReadDepth level;
        in.enterArray();
        std::vector<T> items;
        while (in.nextElement()) {
            std::optional<T> item = Codec<T>::readText(in, what);
            if (!item) {
                return std::nullopt;
            }
            items.push_back(std::move(*item));
        }
        if (in.failed()) {
            return std::nullopt;
        }
        return ImmutableList<T>(std::move(items));
    }
    static bool equal(const ImmutableList<T>& a, const ImmutableList<T>& b) {
        if (a.isSameInstance(b)) {
            return true;
        }
        if (a.size() != b.size()) {
            return false;
        }
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!Codec<T>::equal(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    static uint32_t hash(const ImmutableList<T>& list) {
        uint32_t h = 0;
        for (const auto& item : list) {
            h = hashCombine(h, Codec<T>::hash(item));
        }
        return hashFinish(h);
    }
    static void describe(const ImmutableList<T>& list, QString& out, int indent) {
        out += QLatin1Char('[');
        bool first = true;
        for (const auto& item : list) {
            if (!first) {
                out += QStringLiteral(", ");
            }
            first = false;
            Codec<T>::describe(item, out, indent);
        }
        out += QLatin1Char(']');
    }
};

template <class V>
struct Codec<ImmutableMap<V>> {
    static Json write(const ImmutableMap<V>& map) {
        Json out = Json::object();
        // Keys of an ImmutableMap are unique: append without the lookup operator[] would do.
        auto& entries = static_cast<std::vector<std::pair<const std::string, Json>>&>(out.get_ref<Json::object_t&>());
        entries.reserve(std::size_t(map.size()));
        for (const auto& [key, value] : map) {
            entries.emplace_back(key.toStdString(), Codec<V>::write(value));
        }
        return out;
    }
    static ImmutableMap<V> read(const Json& json, const char* what) {
        if (!json.is_object()) {
            throwKindMismatch(what, "a map", json);
        }
        const ReadDepth level;
        MapBuilder<V> builder;
        for (const auto& [key, value] : json.items()) {
            builder.set(QString::fromStdString(key), Codec<V>::read(value, what));
        }
        return builder.build();
    }
    // A repeated key keeps its first place and takes the last value, as in the parsed value.
    static std::optional<ImmutableMap<V>> readText(JsonTextReader& in, const char* what) {
        if (in.peek() != JsonTextReader::Kind::object) {
            return std::nullopt;
        }
        const ReadDepth level;
        in.enterObject();
        MapBuilder<V> builder;
        std::string_view key;
        while (in.nextMember(key)) {
            QString name = QString::fromUtf8(key.data(), qsizetype(key.size()));
            std::optional<V> value = Codec<V>::readText(in, what);
            if (!value) {
                return std::nullopt;
            }
            builder.set(name, std::move(*value));
        }
        if (in.failed()) {
            return std::nullopt;
        }
        return builder.build();
    }
    static bool equal(const ImmutableMap<V>& a, const ImmutableMap<V>& b) {
        if (a.isSameInstance(b)) {
            return true;
        }
        if (a.size() != b.size()) {
            return false;
        }
        for (const auto& [key, value] : a) {
            const V* theirs = b.value(key);
            if (!theirs || !Codec<V>::equal(value, *theirs)) {
                return false;
            }
        }
        return true;
    }
    // Independent of the order, like the equality.
    static uint32_t hash(const ImmutableMap<V>& map) {
        uint32_t h = 0;
        for (const auto& [key, value] : map) {
            h ^= hashCombine(hashCombine(0, Codec<QString>::hash(key)), Codec<V>::hash(value));
        }
        return hashFinish(h);
    }
    static void describe(const ImmutableMap<V>& map, QString& out, int indent) {
        out += QLatin1Char('{');
        bool first = true;
        for (const auto& [key, value] : map) {
            if (!first) {
                out += QStringLiteral(", ");
            }
            first = false;
            out += key;
            out += QStringLiteral(": ");
            Codec<V>::describe(value, out, indent);
        }
        out += QLatin1Char('}');
    }
};

}  // namespace record_detail

// The shortest text that reads back as the same number; whole numbers keep one decimal zero
// ("120.0"), very large and very small ones use an exponent ("1e+21"); "NaN", "Infinity".
QString realText(double value);
