/*
 * Turns single field values (texts, integers, reals, exact decimals, booleans, date-times and
 * enumeration names) into JSON and back, and parses whole JSON texts under a nesting limit. A
 * value is read in one of two ways: read() takes a parsed Json and throws an error that names the
 * field, while readText() pulls the value from a JsonTextReader and reports a misfit as an empty
 * optional. The two mirror each other, so a rule changed in one needs the same change in its twin.
 * ReadDepth objects count nested reads per thread, and hash() and describe() work on the C++ value
 * alone, without JSON.
 */
#include "common/utils/data_model/field_codec.h"

#include "common/utils/convert/json_depth.h"
#include "common/utils/convert/json_exact_number.h"
#include "common/utils/convert/json_fast_parser.h"
#include "common/utils/money/money_range.h"

#include <QStringEncoder>
#include <QTimeZone>

#include <charconv>
#include <cmath>

namespace record_detail {

namespace {
// Whether the value has at most `budget` values in it, found by a bounded walk without recursion.
bool isSmall(const Json& json, int budget) {
    std::vector<const Json*> pending{&json};
    while (!pending.empty()) {
        const Json* value = pending.back();
        pending.pop_back();
        // The size is compared before any child is pushed, so a huge array costs one step. With a
        // budget of 64, an array of 63 numbers passes (itself plus 63), while one of 64 fails at
        // once because 64 > 63. Nesting uses up the budget too, so a deep chain also ends here.
        if (--budget < 0 || (value->is_structured() && value->size() > std::size_t(budget))) {
            return false;
        }
        if (value->is_structured()) {
            for (const Json& child : *value) {
                pending.push_back(&child);
            }
        }
    }
    return true;
}

// The offending value as it appears in the message; long values are cut, and large or deep ones are
// only named, never written out whole.
std::string shortDump(const Json& json) {
    // Must come before dumpJson, which would otherwise write out the whole structure just to have
    // it cut to 80 bytes.
    if (json.is_structured() && !isSmall(json, 64)) {
        return json.is_array() ? "[...]" : "{...}";
    }
    std::string text = dumpJson(json);
    constexpr std::size_t limit = 80;
    if (text.size() > limit) {
        text.resize(limit);
        text += "...";
    }
    return text;
}

// Qt can express UTC as a time spec or as a time zone, and both count. Local time does not, even
// on a machine whose local zone is UTC.
bool isUtc(const QDateTime& value) {
    return value.timeSpec() == Qt::UTC ||
           (value.timeSpec() == Qt::TimeZone && value.timeZone() == QTimeZone::utc());
}
}  // namespace

// Never returns: the read() methods end on this call without a return value of their own. With
// what = "name", expected = "a string" and the number 5, the message is: "name" expects a string,
// got 5.
void throwKindMismatch(const char* what, const char* expected, const Json& got) {
    throw RecordTypeError(std::string("\"") + what + "\" expects " + expected + ", got " + shortDump(got));
}

Json textToJson(const QString& text) {
    // Straight into the std::string the JSON value keeps (short texts stay in its inline buffer);
    // unpaired surrogates become U+FFFD, so a writer never meets invalid UTF-8.
    std::string utf8;
    const qsizetype size = text.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype ascii = 0;
    // Finds the length of the leading ASCII run. If it covers the whole text (an empty text
    // included), each UTF-16 unit is below 0x80 and equals its single UTF-8 byte, so a plain
    // narrowing copy is enough.
    while (ascii < size && chars[ascii] < 0x80) {
        ++ascii;
    }
    if (ascii == size) {
        utf8.resize(std::size_t(size));
        std::copy(chars, chars + size, utf8.begin());
    } else {
        QStringEncoder encoder(QStringEncoder::Utf8);
        // requiredSpace gives an upper bound, not the exact length, so the string is shrunk to the
        // written end afterwards; without that, stray bytes would follow the text.
        utf8.resize(std::size_t(encoder.requiredSpace(size)));
        char* end = encoder.appendToBuffer(utf8.data(), QStringView(text));
        utf8.resize(std::size_t(end - utf8.data()));
    }
    return Json(std::move(utf8));
}

QString jsonText(const Json& json) {
    return QString::fromStdString(dumpJson(json));
}

namespace {
// One counter per thread, shared by all ReadDepth objects on it, so reads running in parallel do
// not add to each other's depth.
int& readDepth() {
    thread_local int depth = 0;
    return depth;
}

[[noreturn]] void throwTooDeep() {
    throw RecordTypeError("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
}

void checkDepth(std::string_view text) {
    if (!jsonDepthWithin(text)) {
        throwTooDeep();
    }
}
}  // namespace

// Throws before counting. The destructor does not run for an object whose constructor threw, so
// incrementing first would leave the thread's count one too high for good. At most kMaxJsonDepth
// of these objects can be alive on a thread at once.
ReadDepth::ReadDepth() {
    if (readDepth() >= kMaxJsonDepth) {
        throwTooDeep();
    }
    ++readDepth();
}

ReadDepth::~ReadDepth() {
    --readDepth();
}

Json parseJson(std::string_view text) {
    // Well-formed text within the depth limit is read in one pass; the rest goes through the depth
    // check and the full parser, whose errors stand.
    if (std::optional<Json> fast = JsonFastParser::parse(text)) {
        return std::move(*fast);
    }
    // Has to precede the full parser, so that text nested too deeply ends in a RecordTypeError
    // before that parser starts on it.
    checkDepth(text);
    return parseJsonExact(text, true);
}

Json parseJson(const QString& text) {
    // The named array keeps the bytes alive while the view passed on points into them.
    const QByteArray utf8 = text.toUtf8();
    return parseJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

Json parseJson(const std::string& text) {
    return parseJson(std::string_view(text));
}

// JSON has no number for NaN or the infinities, so they travel as the strings "NaN", "INF" and
// "-INF", which read() and readText() turn back.
Json Codec<double>::write(double value) {
    if (std::isnan(value)) {
        return Json("NaN");
    }
    if (std::isinf(value)) {
        return Json(value > 0 ? "INF" : "-INF");
    }
    return Json(value);
}

double Codec<double>::read(const Json& json, const char* what) {
    if (const std::optional<double> number = jsonDouble(json)) {
        return *number;
    }
    if (json.is_string()) {
        const auto& s = json.get_ref<const std::string&>();
        if (s == "NaN") {
            return std::nan("");
        }
        if (s == "INF") {
            return HUGE_VAL;
        }
        if (s == "-INF") {
            return -HUGE_VAL;
        }
    }
    throwKindMismatch(what, "a number", json);
}

std::optional<double> Codec<double>::readText(JsonTextReader& in, const char*) {
    const JsonTextReader::Kind kind = in.peek();
    if (kind == JsonTextReader::Kind::number) {
        JsonTextReader::Number number;
        if (!in.readNumber(number)) {
            return std::nullopt;
        }
        // Only the member that matches the type tag is read. Integers beyond 2^53 are rounded to
        // the nearest double: 9007199254740993 becomes 9007199254740992.
        switch (number.type) {
        case JsonTextReader::Number::Type::unsignedInteger:
            return double(number.unsignedValue);
        case JsonTextReader::Number::Type::signedInteger:
            return double(number.signedValue);
        case JsonTextReader::Number::Type::real:
            return number.realValue;
        }
    }
    std::string_view text;
    if (kind != JsonTextReader::Kind::string || !in.readString(text)) {
        return std::nullopt;
    }
    if (text == "NaN") {
        return std::nan("");
    }
    if (text == "INF") {
        return HUGE_VAL;
    }
    if (text == "-INF") {
        return -HUGE_VAL;
    }
    // Other strings do not read, including "Infinity", the spelling realText uses for display.
    return std::nullopt;
}

Json Codec<Decimal>::write(const Decimal& value) {
    // Whole numbers beyond 2^53, which no double holds, go out as JSON integers.
    constexpr qint64 exactDoubleLimit = qint64(1) << 53;
    // Both comparisons are strict: 2^53 itself is still exact as a double and takes the path
    // below.
    if (const auto whole = value.toWholeNumber(); whole && (*whole > exactDoubleLimit || *whole < -exactDoubleLimit)) {
        return Json(*whole);
    }
    // A double when it reads back as this very value (its text then is the value's), else the
    // exact number: 99999999999999.99 has more digits than a double carries.
    const double nearest = value.toDouble();
    if (const std::optional<Decimal> back = Decimal::fromDouble(nearest); back && *back == value) {
        // Small whole amounts end here as well, so 5 becomes the JSON real 5.0, which
        // Codec<qint64>::read would refuse.
        return Json(nearest);
    }
    return exactJsonNumber(value.toStdString());
}

Decimal Codec<Decimal>::read(const Json& json, const char* what) {
    if (!isJsonNumber(json)) {
        throwKindMismatch(what, "a number", json);
    }
    const std::optional<Decimal> value = jsonDecimal(json);
    // A value beyond the range of amounts (a stray 1e37) is refused like a value of the wrong kind:
    // the record holding it does not read, and no arithmetic on it can throw later.
    if (!value || !inMoneyRange(*value)) {
        throwKindMismatch(what, "a decimal number below 10^18", json);
    }
    return *value;
}

std::optional<Decimal> Codec<Decimal>::readText(JsonTextReader& in, const char*) {
    JsonTextReader::Number number;
    if (in.peek() != JsonTextReader::Kind::number || !in.readNumber(number)) {
        return std::nullopt;
    }
    std::optional<Decimal> value;
    switch (number.type) {
    case JsonTextReader::Number::Type::unsignedInteger:
        value = Decimal(number.unsignedValue);
        break;
    case JsonTextReader::Number::Type::signedInteger:
        value = Decimal(number.signedValue);
        break;
    case JsonTextReader::Number::Type::real:
        // A real is passed with its original text beside the double, as the double alone may have
        // lost digits. The integer cases above are already exact.
        value = decimalOfRealNumber(number.text, number.realValue);
        break;
    }
    // The same range rule as in read(), answered with an empty optional instead of an exception.
    if (!value || !inMoneyRange(*value)) {
        return std::nullopt;
    }
    return value;
}

void Codec<Decimal>::describe(const Decimal& value, QString& out, int) {
    out += value.toString();
}

uint32_t Codec<double>::hash(double value) {
    // NaN has many bit patterns; a fixed result gives them all one hash.
    if (std::isnan(value)) {
        return 0x7ff8;
    }
    if (value == 0) {
        value = 0;  // -0.0 equals 0.0, so it must hash alike
    }
    return uint32_t(qHash(value));
}

// Local times are refused, not converted, so the caller has to call toUTC() first. A Qt::UTC value
// comes out with milliseconds and a final Z, the form readWrittenUtcForm recognises.
Json Codec<QDateTime>::write(const QDateTime& value) {
    if (!isUtc(value)) {
        throw RecordArgumentError("Must be in utc for serialization.");
    }
    return textToJson(value.toString(Qt::ISODateWithMs));
}

namespace {

// The form this program writes, "2024-05-01T08:30:00.000Z", read without the general ISO parser
// (the bulk of reading a cached message); anything else, or a field out of range, is left to it.
std::optional<QDateTime> readWrittenUtcForm(std::string_view text) {
    // The length test comes first, which makes the fixed positions read here and below valid
    // indexes.
    if (text.size() != 24 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != '.' || text[23] != 'Z') {
        return std::nullopt;
    }
    bool digits = true;
    // A character that is no digit only clears the shared flag, and the number returned is then
    // meaningless. All seven fields are therefore read first, and the flag is tested before any of
    // them is used.
    const auto number = [&](std::size_t from, std::size_t count) {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            const char c = text[i];
            digits = digits && c >= '0' && c <= '9';
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const int year = number(0, 4);
    const int month = number(5, 2);
    const int day = number(8, 2);
    const int hour = number(11, 2);
    const int minute = number(14, 2);
    const int second = number(17, 2);
    const int milli = number(20, 3);
    if (!digits || year < 1 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;  // 24:00 and leap seconds included: the general parser decides
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month was checked above, so the index stays within the table. 2024-02-29 passes (29 is
    // not above 28 + 1), while 2023-02-29 is left to the general parser.
    if (day > monthDays[month - 1] + (month == 2 && leap ? 1 : 0)) {
        return std::nullopt;
    }
    // Days since 1970-01-01 of the proleptic Gregorian date (years counted from March).
    const int y = year - (month <= 2 ? 1 : 0);
    // Starting the year in March puts the leap day last, so month offsets do not depend on it. For
    // 2024-05-01: era 5, yearOfEra 24, dayOfYear (153 * 2 + 2) / 5 + 0 = 61, and days = 730485 +
    // 8760 + 6 - 0 + 61 - 719468 = 19844. At 08:30 that gives 1714552200000 ms. As year is at
    // least 1, y is never negative and the divisions need no rounding care.
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 days = qint64(era) * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
    const qint64 msecs = ((days * 24 + hour) * 60 + minute) * 60000 + qint64(second) * 1000 + milli;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

}  // namespace

QDateTime Codec<QDateTime>::read(const Json& json, const char* what) {
    if (json.is_string()) {
        if (std::optional<QDateTime> quick = readWrittenUtcForm(json.get_ref<const std::string&>())) {
            return *quick;
        }
        const QDateTime parsed =
            QDateTime::fromString(QString::fromStdString(json.get_ref<const std::string&>()), Qt::ISODateWithMs);
        if (parsed.isValid()) {
            // An offset is folded into the instant: 10:30+02:00 becomes 08:30 UTC. Text without a
            // zone is taken as local time first. Either way the result is UTC, as write() demands.
            return parsed.toUTC();
        }
    }
    throwKindMismatch(what, "an ISO-8601 date-time", json);
}

std::optional<QDateTime> Codec<QDateTime>::readText(JsonTextReader& in, const char*) {
    std::string_view text;
    if (in.peek() != JsonTextReader::Kind::string || !in.readString(text)) {
        return std::nullopt;
    }
    if (std::optional<QDateTime> quick = readWrittenUtcForm(text)) {
        return quick;
    }
    const QDateTime parsed =
        QDateTime::fromString(QString::fromUtf8(text.data(), qsizetype(text.size())), Qt::ISODateWithMs);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed.toUTC();
}

uint32_t Codec<QDateTime>::hash(const QDateTime& value) {
    // Hashes the instant, so equal moments held in different zones hash alike, in step with
    // QDateTime's own equality.
    return uint32_t(qHash(value.toMSecsSinceEpoch()));
}

void Codec<QDateTime>::describe(const QDateTime& value, QString& out, int) {
    out += value.toString(Qt::ISODateWithMs);
}

Json Codec<QString>::write(const QString& value) {
    return textToJson(value);
}

QString Codec<QString>::read(const Json& json, const char* what) {
    if (!json.is_string()) {
        throwKindMismatch(what, "a string", json);
    }
    const auto& s = json.get_ref<const std::string&>();
    // The length is passed explicitly, so a text containing a NUL character is not cut there.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::optional<QString> Codec<QString>::readText(JsonTextReader& in, const char*) {
    std::string_view text;
    if (in.peek() != JsonTextReader::Kind::string || !in.readString(text)) {
        return std::nullopt;
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

uint32_t Codec<QString>::hash(const QString& value) {
    return uint32_t(qHash(value));
}

void Codec<QString>::describe(const QString& value, QString& out, int) {
    out += value;
}

Json Codec<qint64>::write(qint64 value) {
    return Json(value);
}

qint64 Codec<qint64>::read(const Json& json, const char* what) {
    if (json.is_number_integer()) {
        // The JSON library keeps large positive integers as unsigned, and get<qint64>() would wrap
        // them silently: 9223372036854775808, one above INT64_MAX, would come out negative. Reals
        // such as 1.0 do not get this far, as they are not of an integer kind.
        if (json.is_number_unsigned() && json.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
            throwKindMismatch(what, "a 64-bit integer", json);
        }
        return json.get<qint64>();
    }
    throwKindMismatch(what, "an integer", json);
}

std::optional<qint64> Codec<qint64>::readText(JsonTextReader& in, const char*) {
    JsonTextReader::Number number;
    if (in.peek() != JsonTextReader::Kind::number || !in.readNumber(number)) {
        return std::nullopt;
    }
    if (number.type == JsonTextReader::Number::Type::signedInteger) {
        return number.signedValue;
    }
    // Unsigned values above INT64_MAX fall through to the empty result, as do reals.
    if (number.type == JsonTextReader::Number::Type::unsignedInteger && number.unsignedValue <= std::uint64_t(INT64_MAX)) {
        return qint64(number.unsignedValue);
    }
    return std::nullopt;
}

uint32_t Codec<qint64>::hash(qint64 value) {
    return uint32_t(qHash(value));
}

void Codec<qint64>::describe(qint64 value, QString& out, int) {
    out += QString::number(value);
}

Json Codec<bool>::write(bool value) {
    return Json(value);
}

bool Codec<bool>::read(const Json& json, const char* what) {
    // Strict: neither 0 and 1 nor the string "true" stands in for a boolean.
    if (!json.is_boolean()) {
        throwKindMismatch(what, "true or false", json);
    }
    return json.get<bool>();
}

std::optional<bool> Codec<bool>::readText(JsonTextReader& in, const char*) {
    bool value = false;
    if (in.peek() != JsonTextReader::Kind::boolean || !in.readBool(value)) {
        return std::nullopt;
    }
    return value;
}

void Codec<bool>::describe(bool value, QString& out, int) {
    out += value ? QStringLiteral("true") : QStringLiteral("false");
}

// Gives the position of the first exact, case-sensitive match. The two failures differ in type: a
// value that is no string throws RecordTypeError, an unknown name throws RecordArgumentError
// carrying just that name.
std::size_t enumIndexFromJson(const Json& json, const std::vector<std::string>& names, const char* what) {
    if (!json.is_string()) {
        throwKindMismatch(what, "a name", json);
    }
    const auto& name = json.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return i;
        }
    }
    throw RecordArgumentError(name);
}

// Returns -1 both for a value that is no string and for an unknown name, so the result must be
// checked before it is used as an index.
std::ptrdiff_t enumIndexFromText(JsonTextReader& in, const std::vector<std::string>& names) {
    std::string_view name;
    if (in.peek() != JsonTextReader::Kind::string || !in.readString(name)) {
        return -1;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) {
            return std::ptrdiff_t(i);
        }
    }
    return -1;
}

// Keeps the order, so an index found in the result also fits the original list.
std::vector<std::string> utf8Names(const QStringList& names) {
    std::vector<std::string> result;
    result.reserve(std::size_t(names.size()));
    for (const auto& name : names) {
        result.push_back(name.toStdString());
    }
    return result;
}

void Codec<double>::describe(double value, QString& out, int) {
    out += realText(value);
}

}  // namespace record_detail

QString realText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    }
    char buffer[400];
    const double magnitude = std::fabs(value);
    // Zero and magnitudes from 1e-6 up to, but not including, 1e21 are written without an
    // exponent. to_chars gives the shortest digits that read back as the same double, so neither
    // form comes near the 400 characters of the buffer.
    const bool fixed = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
    // Marks whole values as reals: 100 becomes "100.0" and negative zero "-0.0". Scientific text
    // such as "1e+21" stays as it is, since a suffix after the exponent would spoil it.
    if (fixed && !text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}
