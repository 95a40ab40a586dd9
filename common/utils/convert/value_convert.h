#pragma once

// Lenient conversions of loose values. A loose value is a QVariant holding null, a bool, an integer,
// a floating-point number, a text, a QDateTime, a list or a map: what JSON decoding, route
// parameters and the preferences produce. None of these functions throws; a value that cannot be
// converted gives an empty optional (or an invalid QDateTime / null QVariant), or the default.

#include "common/utils/money/money.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>
#include <type_traits>
#include <variant>

// A number read from a text: an integer when the text has neither fraction nor exponent (and fits),
// otherwise a double.
using NumberText = std::variant<qint64, double>;

// Reads a number text: optional sign, digits with optional fraction and exponent, a hexadecimal
// integer with the prefix 0x, or NaN / Infinity. White space is not accepted anywhere.
std::optional<NumberText> readNumberText(QStringView text);

std::optional<qint64> toInt(const QVariant& value);
qint64 intValue(const QVariant& value, qint64 defaultValue = 0);

std::optional<bool> toBool(const QVariant& value);
bool boolValue(const QVariant& value, bool defaultValue = false);

double doubleValue(const QVariant& value, double defaultValue = 0.0);
std::optional<double> toDouble(const QVariant& value);

// The exact decimal of a loose value: a Decimal as it is, integers exactly, true and false as 1 and
// 0, doubles as their shortest text (0.1 is 0.1), texts as decimal text or else as a number text
// (untrimmed, so "0x1F" is 31). Null when unreadable, and for NaN and the infinities.
std::optional<Decimal> toDecimal(const QVariant& value);

// An integer (qlonglong) or a double; null when unreadable.
QVariant toNum(const QVariant& value);

// Reads a date-time: ISO-8601 (with "/" accepted for "-"), else loose fields
// year-month-day hour:minute:second.millisecond. Invalid QDateTime when unreadable. Without a zone
// the result is local time; with Z or an offset it is UTC.
QDateTime toDateTime(const QVariant& value);

// The kinds a loose value can be converted to.
enum class ValueKind { unspecified, boolean, integer, floating, number, text, dateTime };

// Converts to the requested kind; null stays null; `unspecified` gives the value itself.
QVariant convertValue(ValueKind kind, const QVariant& value);
// The same, by Qt type: bool, every integer type, double/float, QString and QDateTime convert;
// any other type gives the value itself, which must already be of that type.
QVariant convertValue(QMetaType type, const QVariant& value);

// Whether a value of type A is accepted where B is expected (A is B, or a list of A may stand in for a
// list of B).
template <typename A, typename B>
constexpr bool isSubtype() {
    if constexpr (std::is_same_v<std::remove_cv_t<A>, std::remove_cv_t<B>>) {
        return true;
    } else if constexpr (std::is_class_v<A> && std::is_class_v<B>) {
        return std::is_convertible_v<const A*, const B*>;
    } else {
        return false;
    }
}

// Null, an empty text/list/map, a number equal to 0 (not NaN), or a date-time at the epoch.
// `false` is not empty.
bool isNullOrEmpty(const QVariant& value);
// A non-empty text that parses as JSON.
bool isJson(const QString& text);
// Begins with "https://" or "http://" (case-sensitive).
bool isUrl(const QString& text);
// Logs "debugAssert: <message>" at error level when `condition` is false; never stops the program.
bool debugAssert(bool condition, const QString& message);

// Whether the variant holds no value at all (invalid or nullptr).
bool isNullVariant(const QVariant& value);
bool isIntegerVariant(const QVariant& value);
bool isFloatingVariant(const QVariant& value);
bool isTextVariant(const QVariant& value);

// The text form of a loose value as logs and messages show it: texts as they are, "true"/"false",
// numbers, ISO date-times, lists as "[a, b]", maps as "{k: v}", and "null" for null.
QString variantText(const QVariant& value);

// A JSON value as a loose value (objects become QVariantMap, arrays QVariantList). Arrays and
// objects nested deeper than kMaxJsonDepth become null, so no value overflows the stack.
QVariant looseValueFromJson(const nlohmann::ordered_json& json);
