#include "common/utils/convert/value_convert.h"

#include "common/utils/convert/json_depth.h"
#include "common/utils/convert/json_exact_number.h"
#include "common/utils/logger/log.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

constexpr double int64Limit = 9223372036854775808.0;  // 2^63

// Cuts toward zero, so 2.9 gives 2 and -2.9 gives -2; a value without a qint64 counterpart gives
// nothing.
std::optional<qint64> truncateToInt(double d) {
    if (!std::isfinite(d)) {
        return std::nullopt;
    }
    const double t = std::trunc(d);
    // The largest qint64, 2^63 - 1, has no exact double, hence the >= against 2^63, while -2^63
    // itself fits and passes.
    if (t >= int64Limit || t < -int64Limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(t);
}

double numberAsDouble(const NumberText& n) {
    return std::visit([](auto v) { return static_cast<double>(v); }, n);
}

std::optional<qint64> numberAsInt(const NumberText& n) {
    if (const auto* i = std::get_if<qint64>(&n)) {
        return *i;
    }
    return truncateToInt(std::get<double>(n));
}

// Builds a wall-clock date-time from fields that may overflow (31 February, hour 24, second 60),
// rolling over the way a calendar constructor does.
QDateTime makeNormalized(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                         qint64 millisecond, Qt::TimeSpec spec, qint64 offsetSeconds = 0) {
    if (year < -999999 || year > 999999) {
        return {};
    }
    // Callers bound the fields; these limits keep the arithmetic below defined whatever they pass.
    constexpr qint64 limit = 1000000000;
    for (const qint64 field : {month, day, hour, minute, second, millisecond}) {
        if (field < -limit || field > limit) {
            return {};
        }
    }
    // Starting from 1 January keeps addMonths from clamping the day to a shorter month; the days
    // are added last, so 31 February 2023 becomes 1 February plus 30 days, 3 March.
    QDate date(static_cast<int>(year), 1, 1);
    date = date.addMonths(static_cast<int>(month - 1)).addDays(day - 1);
    qint64 ms = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
    constexpr qint64 dayMs = 24LL * 3600 * 1000;
    qint64 extraDays = ms / dayMs;
    ms %= dayMs;
    // Division and remainder cut toward zero, so a negative time borrows a day: -1 ms becomes
    // 86399999 ms of the day before. Hour 24 needs no borrowing; it gives one extra day and 0 ms.
    if (ms < 0) {
        ms += dayMs;
        --extraDays;
    }
    date = date.addDays(extraDays);
    // QDate has no year 0, so such a year ends here as an invalid result.
    if (!date.isValid()) {
        return {};
    }
    QDateTime result(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), spec);
    // The fields are wall-clock time at the given offset, so it is subtracted to reach UTC: 12:00
    // at +02:00 is 10:00 UTC.
    if (spec == Qt::UTC && offsetSeconds != 0) {
        result = result.addSecs(-offsetSeconds);
    }
    return result;
}

QDateTime parseIso(const QString& text) {
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction, 8 the whole zone and 9 to 11
    // its sign, hours and minutes; the code below counts on this numbering. A zone is taken only
    // after a time.
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = iso.match(text);
    if (!m.hasMatch()) {
        return {};
    }
    auto field = [&](int i) { return m.captured(i).isEmpty() ? 0LL : m.captured(i).toLongLong(); };
    qint64 ms = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty()) {
        // Padding and cutting to three digits gives milliseconds: "5" becomes 500 and "123456"
        // becomes 123, without rounding.
        ms = (fraction + QStringLiteral("00")).left(3).toLongLong();
    }
    if (m.captured(8).isEmpty()) {
        return makeNormalized(field(1), field(2), field(3), field(4), field(5), field(6), ms, Qt::LocalTime);
    }
    qint64 offset = 0;
    // For "Z" the sign group is empty and the offset stays 0; "+05:30" gives (5 * 60 + 30) * 60 =
    // 19800 seconds.
    if (!m.captured(9).isEmpty()) {
        offset = (field(10) * 60 + field(11)) * 60;
        if (m.captured(9) == QStringLiteral("-")) {
            offset = -offset;
        }
    }
    return makeNormalized(field(1), field(2), field(3), field(4), field(5), field(6), ms, Qt::UTC, offset);
}

// Takes dates whose fields are not padded: the separators all become "-", so "2024-1-5 7:30"
// splits into 2024, 1, 5, 7 and 30. The result is local time.
QDateTime parseLooseFields(QString text) {
    for (QChar c : {QChar(':'), QChar(' '), QChar('.'), QChar('/')}) {
        text.replace(c, QChar('-'));
    }
    const QStringList parts = text.split(QChar('-'));
    // Only absent fields take `missing`, 1 for month and day and 0 for the rest; a part that is
    // present but no number gets intValue's own default.
    auto part = [&](int i, qint64 missing) {
        return i < parts.size() ? intValue(parts[i]) : missing;
    };
    const qint64 year = part(0, 0);
    const qint64 month = part(1, 1);
    const qint64 day = part(2, 1);
    const qint64 hour = part(3, 0);
    const qint64 minute = part(4, 0);
    const qint64 second = part(5, 0);
    const qint64 ms = part(6, 0);
    // The milliseconds are not bounded here: they roll over like the other fields (makeNormalized
    // refuses only those its sums could not hold).
    const bool inRange = year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
                         hour >= 0 && hour <= 24 && minute >= 0 && minute <= 60 && second >= 0 && second <= 60;
    // Hour 24, minute 60 and second 60 pass and roll over, so 23:60 becomes 00:00 of the next day.
    if (!inRange) {
        return {};
    }
    return makeNormalized(year, month, day, hour, minute, second, ms, Qt::LocalTime);
}

}  // namespace

bool isNullVariant(const QVariant& value) {
    return !value.isValid() || value.typeId() == QMetaType::Nullptr;
}

namespace {
bool isIntegerTypeId(int id) {
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        return true;
    default:
        return false;
    }
}
}  // namespace

bool isIntegerVariant(const QVariant& value) {
    return isIntegerTypeId(value.typeId());
}

bool isFloatingVariant(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A QByteArray does not count, so toInt, toBool and doubleValue find no number in one, although
// variantText decodes it.
bool isTextVariant(const QVariant& value) {
    return value.typeId() == QMetaType::QString;
}

// Tries special words, hex, whole and decimal notation in turn. Nothing is trimmed here: toInt
// strips the text beforehand, while toBool, doubleValue and toDecimal pass it as it stands.
std::optional<NumberText> readNumberText(QStringView text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    static const QRegularExpression special(QStringLiteral(R"(^([+-]?)(NaN|Infinity)$)"));
    static const QRegularExpression hex(QStringLiteral(R"(^([+-]?)0[xX]([0-9a-fA-F]+)$)"));
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?\d+$)"));
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (const auto m = special.match(text); m.hasMatch()) {
        if (m.capturedView(2) == u"NaN") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        const double inf = std::numeric_limits<double>::infinity();
        return m.capturedView(1) == u"-" ? -inf : inf;
    }
    if (const auto m = hex.match(text); m.hasMatch()) {
        bool ok = false;
        const qulonglong magnitude = m.capturedView(2).toULongLong(&ok, 16);
        // Hex beyond 2^63 - 1 gives nothing rather than a double, and within that bound the
        // negation below cannot overflow.
        if (!ok || magnitude > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
            return std::nullopt;
        }
        const auto v = static_cast<qint64>(magnitude);
        return m.capturedView(1) == u"-" ? -v : v;
    }
    if (integer.match(text).hasMatch()) {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok) {
            return v;
        }
        // Too large for an integer: read it as a double below.
    }
    // Whole numbers that overflowed match this pattern too: 9223372036854775808 comes back as the
    // double 2^63, which toInt then refuses. The C locale keeps "." as the decimal point whatever
    // the system's language.
    if (decimal.match(text).hasMatch()) {
        bool ok = false;
        const double d = QLocale::c().toDouble(text, &ok);
        if (ok) {
            return d;
        }
    }
    return std::nullopt;
}

std::optional<qint64> toInt(const QVariant& value) {
    if (isNullVariant(value)) {
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? 1 : 0;
    }
    if (isIntegerVariant(value)) {
        return value.toLongLong();
    }
    if (isFloatingVariant(value)) {
        return truncateToInt(value.toDouble());
    }
    if (isTextVariant(value)) {
        if (const auto n = readNumberText(value.toString().trimmed())) {
            return numberAsInt(*n);
        }
    }
    return std::nullopt;
}

qint64 intValue(const QVariant& value, qint64 defaultValue) {
    return toInt(value).value_or(defaultValue);
}

std::optional<bool> toBool(const QVariant& value) {
    if (isNullVariant(value)) {
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    if (isIntegerVariant(value)) {
        return value.toLongLong() >= 1;
    }
    if (isFloatingVariant(value)) {
        // The bound just under 1 lets a value that rounding left slightly short still count as
        // true; NaN fails the comparison and is false.
        return value.toDouble() >= 0.999;
    }
    if (isTextVariant(value)) {
        const QString text = value.toString();
        if (const auto n = readNumberText(text)) {
            return numberAsDouble(*n) >= 0.999;
        }
        // Any other word gives an empty result, which boolValue replaces with the caller's
        // default, so "yes" is unknown rather than false.
        const QString lower = text.toLower();
        if (lower == QStringLiteral("true")) {
            return true;
        }
        if (lower == QStringLiteral("false")) {
            return false;
        }
    }
    return std::nullopt;
}

bool boolValue(const QVariant& value, bool defaultValue) {
    return toBool(value).value_or(defaultValue);
}

double doubleValue(const QVariant& value, double defaultValue) {
    if (isNullVariant(value)) {
        return defaultValue;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? 1.0 : 0.0;
    }
    if (isIntegerVariant(value) || isFloatingVariant(value)) {
        return value.toDouble();
    }
    if (isTextVariant(value)) {
        if (const auto n = readNumberText(value.toString())) {
            return numberAsDouble(*n);
        }
    }
    return defaultValue;
}

std::optional<double> toDouble(const QVariant& value) {
    if (isNullVariant(value)) {
        return std::nullopt;
    }
    // doubleValue returns its default untouched when it finds no number, so an exact comparison
    // detects that; NaN never equals it and passes through as a value.
    constexpr double sentinel = std::numeric_limits<double>::max();
    const double d = doubleValue(value, sentinel);
    if (d == sentinel) {
        return std::nullopt;
    }
    return d;
}

std::optional<Decimal> toDecimal(const QVariant& value) {
    if (isNullVariant(value)) {
        return std::nullopt;
    }
    if (value.metaType() == QMetaType::fromType<Decimal>()) {
        return value.value<Decimal>();
    }
    if (value.typeId() == QMetaType::Bool) {
        return Decimal(value.toBool() ? 1 : 0);
    }
    // Unsigned values above 2^63 - 1 do not fit toLongLong, so these types are taken before the
    // general integer case.
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
        return Decimal(value.toULongLong());
    }
    if (isIntegerVariant(value)) {
        return Decimal(value.toLongLong());
    }
    if (isFloatingVariant(value)) {
        return Decimal::fromDouble(value.toDouble());
    }
    if (isTextVariant(value)) {
        const QString text = value.toString();
        // Parsing the digits directly comes first, because a detour through a double would round a
        // text such as "0.1"; readNumberText is the fallback.
        if (auto decimal = Decimal::parse(QStringView(text))) {
            return decimal;
        }
        if (const auto n = readNumberText(text)) {
            if (const auto* i = std::get_if<qint64>(&*n)) {
                return Decimal(*i);
            }
            return Decimal::fromDouble(std::get<double>(*n));
        }
    }
    return std::nullopt;
}

// Numbers keep their kind, widened to qlonglong or double; other values go through toInt, so
// `true` gives 1 and the text "12.7" gives 12.
QVariant toNum(const QVariant& value) {
    if (isIntegerVariant(value)) {
        return QVariant::fromValue<qlonglong>(value.toLongLong());
    }
    if (isFloatingVariant(value)) {
        return value.toDouble();
    }
    if (const auto i = toInt(value)) {
        return QVariant::fromValue<qlonglong>(*i);
    }
    return {};
}

QDateTime toDateTime(const QVariant& value) {
    if (isNullVariant(value)) {
        return {};
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    // Numbers become text as well, so the integer 20240131 is read as 31 January 2024.
    QString text = variantText(value);
    if (text.isEmpty()) {
        return {};
    }
    // Lets "2024/01/31" match the ISO pattern; unpadded fields such as "2024/1/5" fall through to
    // parseLooseFields.
    text.replace(QChar('/'), QChar('-'));
    if (QDateTime iso = parseIso(text); iso.isValid()) {
        return iso;
    }
    return parseLooseFields(text);
}

QVariant convertValue(ValueKind kind, const QVariant& value) {
    // Without this test a null asked for as text would come out as the word "null" from
    // variantText.
    if (isNullVariant(value)) {
        return {};
    }
    auto fromOptional = [](const auto& opt) { return opt ? QVariant::fromValue(*opt) : QVariant(); };
    switch (kind) {
    case ValueKind::boolean:
        return fromOptional(toBool(value));
    case ValueKind::integer:
        return fromOptional(toInt(value));
    case ValueKind::floating:
        return fromOptional(toDouble(value));
    case ValueKind::number:
        return toNum(value);
    case ValueKind::text:
        return variantText(value);
    case ValueKind::dateTime: {
        const QDateTime dt = toDateTime(value);
        // An invalid date-time becomes an empty variant, so a failure here looks like a failed
        // number or bool.
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ValueKind::unspecified:
        break;
    }
    return value;
}

QVariant convertValue(QMetaType type, const QVariant& value) {
    if (!type.isValid()) {
        return convertValue(ValueKind::unspecified, value);
    }
    if (type.id() == QMetaType::Bool) {
        return convertValue(ValueKind::boolean, value);
    }
    // The result holds a qint64 whatever integer width was asked for, just as Float yields a
    // double.
    if (isIntegerTypeId(type.id())) {
        return convertValue(ValueKind::integer, value);
    }
    if (type.id() == QMetaType::Double || type.id() == QMetaType::Float) {
        return convertValue(ValueKind::floating, value);
    }
    if (type.id() == QMetaType::QString) {
        return convertValue(ValueKind::text, value);
    }
    if (type.id() == QMetaType::QDateTime) {
        return convertValue(ValueKind::dateTime, value);
    }
    return convertValue(ValueKind::unspecified, value);
}

// Nested lists and maps are written by recursion, with texts unquoted: a list of "a" and a null
// gives [a, null]. The result cannot be counted on to parse back as JSON.
QString variantText(const QVariant& value) {
    if (isNullVariant(value)) {
        return QStringLiteral("null");
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        // Gives the shortest digits that read back as the same double, so a double 0.1 becomes
        // "0.1".
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QStringList items;
        for (const QVariant& item : value.toList()) {
            items << variantText(item);
        }
        return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap map = value.toMap();
        QStringList items;
        for (auto it = map.begin(); it != map.end(); ++it) {
            items << it.key() + QStringLiteral(": ") + variantText(it.value());
        }
        return QStringLiteral("{") + items.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    default:
        break;
    }
    if (isIntegerVariant(value)) {
        return value.toString();
    }
    if (value.canConvert<QString>()) {
        return value.toString();
    }
    return QString::fromLatin1(value.typeName());
}

namespace {
QVariant looseValueAt(const nlohmann::ordered_json& json, int depth) {
    using Type = nlohmann::ordered_json::value_t;
    switch (json.type()) {
    case Type::boolean:
        return json.get<bool>();
    case Type::number_integer:
        return QVariant::fromValue<qlonglong>(json.get<qint64>());
    case Type::number_unsigned: {
        const auto u = json.get<quint64>();
        // Non-negative numbers parsed from text arrive unsigned; those that fit become qlonglong
        // like negative ones, and only larger values stay qulonglong.
        if (u <= static_cast<quint64>(std::numeric_limits<qint64>::max())) {
            return QVariant::fromValue<qlonglong>(static_cast<qint64>(u));
        }
        return QVariant::fromValue<qulonglong>(u);
    }
    case Type::number_float:
        return json.get<double>();
    case Type::string:
        // Must precede the plain text result, since an exact number also has the JSON type string.
        if (const std::optional<double> number = jsonDouble(json)) {
            return *number;  // an exact number, as loose values hold numbers
        }
        return QString::fromStdString(json.get_ref<const std::string&>());
    case Type::array: {
        // Bounds the recursion: the root has depth 0, and an array or object at depth
        // kMaxJsonDepth turns into an empty value while its siblings are kept.
        if (depth >= kMaxJsonDepth) {
            return {};
        }
        QVariantList list;
        list.reserve(static_cast<qsizetype>(json.size()));
        for (const auto& item : json) {
            list.append(looseValueAt(item, depth + 1));
        }
        return list;
    }
    case Type::object: {
        if (depth >= kMaxJsonDepth) {
            return {};
        }
        QVariantMap map;
        // QVariantMap sorts by key, so the order of members in the JSON is not kept.
        for (const auto& [key, item] : json.items()) {
            map.insert(QString::fromStdString(key), looseValueAt(item, depth + 1));
        }
        return map;
    }
    default:
        return {};
    }
}
}  // namespace

QVariant looseValueFromJson(const nlohmann::ordered_json& json) {
    return looseValueAt(json, 0);
}

bool isNullOrEmpty(const QVariant& value) {
    if (isNullVariant(value)) {
        return true;
    }
    if (value.typeId() == QMetaType::Bool) {
        return false;
    }
    if (isIntegerVariant(value)) {
        return value.toLongLong() == 0;
    }
    // Either sign of zero counts as empty, since -0.0 equals 0.0.
    if (isFloatingVariant(value)) {
        return value.toDouble() == 0.0;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty();
    case QMetaType::QByteArray:
        return value.toByteArray().isEmpty();
    case QMetaType::QDateTime:
        return value.toDateTime().toMSecsSinceEpoch() == 0;
    default:
        break;
    }
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QVariantMap &&
        value.typeId() != QMetaType::QVariantHash) {
        return value.toList().isEmpty();
    }
    if (value.canConvert<QVariantMap>()) {
        return value.toMap().isEmpty();
    }
    return false;
}

bool isJson(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    return nlohmann::json::accept(text.toStdString());
}

bool isUrl(const QString& text) {
    return text.startsWith(QStringLiteral("https://")) || text.startsWith(QStringLiteral("http://"));
}

bool debugAssert(bool condition, const QString& message) {
    if (!condition) {
        Log::e(QStringLiteral("debugAssert: ") + message);
    }
    return condition;
}
