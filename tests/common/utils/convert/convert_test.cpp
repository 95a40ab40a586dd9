/*
 * Fixes the rules by which loosely typed values become integers, booleans, doubles, dates and
 * enumerators, and how values are turned back into text. Most tests walk a table of inputs and
 * expected results and print the failing input. The optional-returning converters report failure
 * as nullopt, and those returning a QVariant or QDateTime as an invalid one, while intValue,
 * boolValue and doubleValue put a fallback in its place. Enum lookups rest on the names registered
 * at the top through QB_ENUM_NAMES.
 */
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/convert/value_text.h"
#include "common/utils/logger/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

enum class ChargeKind { none, income, expense };
QB_ENUM_NAMES(ChargeKind, none, income, expense)

enum class KeywordNames { add, delete_, export_ };
// The trailing underscore lets C++ keywords serve as enumerators. It is dropped from the text
// form, so delete_ reads as "KeywordNames.delete" and "export" finds export_.
QB_ENUM_NAMES(KeywordNames, add, delete_, export_)

namespace {

QVariant text(const char* s) {
    return QString::fromUtf8(s);
}

const QVariant nullValue;

TEST(Convert, ToIntTable) {
    // Text is trimmed and may be hexadecimal or carry an exponent. Fractions are cut toward zero,
    // so -12.9 gives -12 and not -13. NaN, infinity and lists have no integer form and give
    // nullopt.
    const std::vector<std::pair<QVariant, std::optional<qint64>>> cases = {
        {text(" 12 "), 12},
        {text("12.9"), 12},
        {text("-12.9"), -12},
        {text("0x1F"), 31},
        {text("1e3"), 1000},
        {text("abc"), std::nullopt},
        {text(""), std::nullopt},
        {text("NaN"), std::nullopt},
        {text("Infinity"), std::nullopt},
        {true, 1},
        {false, 0},
        {7, 7},
        {QVariant::fromValue<qlonglong>(1LL << 40), 1LL << 40},
        {-3.7, -3},
        {std::nan(""), std::nullopt},
        {nullValue, std::nullopt},
        {QVariantList{1}, std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(toInt(input), expected) << variantText(input).toStdString();
    }
    // The fallback is 0 unless the caller passes one, so a plain 0 cannot be told from a failure;
    // toInt can tell them apart.
    EXPECT_EQ(intValue(text("abc")), 0);
    EXPECT_EQ(intValue(text("abc"), 5), 5);
}

TEST(Convert, ToBoolTable) {
    // Numbers need not be exactly 1 to be true: 0.999 passes and 0.5 does not. Unlike toInt, text
    // is not trimmed, so " 1" gives nullopt. A NaN number is false rather than nullopt.
    const std::vector<std::pair<QVariant, std::optional<bool>>> cases = {
        {text("TRUE"), true},   {text("false"), false}, {text("0.999"), true}, {text("0.5"), false},
        {text("1"), true},      {text("yes"), std::nullopt}, {text(" 1"), std::nullopt},
        {0.5, false},           {0.999, true},          {std::nan(""), false}, {2, true},
        {0, false},             {true, true},           {nullValue, std::nullopt},
        {QVariantMap{}, std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(toBool(input), expected) << variantText(input).toStdString();
    }
    EXPECT_FALSE(boolValue(text("yes")));
    EXPECT_TRUE(boolValue(text("yes"), true));
}

TEST(Convert, DoubleAndNumberTable) {
    EXPECT_EQ(doubleValue(text("")), 0.0);
    EXPECT_EQ(doubleValue(text("2.5")), 2.5);
    EXPECT_EQ(doubleValue(text(" 2.5")), 0.0);  // texts are not trimmed here
    EXPECT_EQ(doubleValue(text("abc"), 9.0), 9.0);
    EXPECT_EQ(doubleValue(true), 1.0);
    EXPECT_EQ(doubleValue(3), 3.0);
    // Infinity and NaN come through here as values, although toInt refuses the same texts.
    EXPECT_TRUE(std::isinf(doubleValue(text("-Infinity"))));
    EXPECT_TRUE(std::isnan(doubleValue(text("NaN"))));

    EXPECT_EQ(toDouble(text("abc")), std::nullopt);
    EXPECT_EQ(toDouble(nullValue), std::nullopt);
    EXPECT_EQ(toDouble(text("0x10")), 16.0);
    // The largest finite double counts as no value.
    EXPECT_EQ(toDouble(std::numeric_limits<double>::max()), std::nullopt);

    // The kind of the input decides: the text "2.5" is cut to the integer 2, while the double 2.5
    // keeps its fraction.
    EXPECT_EQ(toNum(text("2.5")), QVariant::fromValue<qlonglong>(2));
    EXPECT_EQ(toNum(2.5), QVariant(2.5));
    EXPECT_EQ(toNum(4), QVariant::fromValue<qlonglong>(4));
    EXPECT_EQ(toNum(true), QVariant::fromValue<qlonglong>(1));
    EXPECT_FALSE(toNum(text("x")).isValid());
}

TEST(Convert, ToDateTimeTable) {
    struct Case {
        const char* input;
        QDate date;
        QTime time;
    };
    // Missing parts start at their lowest value, so "2024" is 1 January at midnight, and digits
    // beyond milliseconds are cut. Overflow carries upward: 2024 has 29 days in February, so the
    // 31st becomes 2 March, and 23:59:59 plus 1500 ms becomes 00:00:00.500 on the next New Year's
    // Day.
    const std::vector<Case> localCases = {
        {"2024/03/05 14:05:09", {2024, 3, 5}, {14, 5, 9}},
        {"2024.3.5", {2024, 3, 5}, {0, 0}},
        {"2024-03-05", {2024, 3, 5}, {0, 0}},
        {"2024-03-05T14:05:09.123456", {2024, 3, 5}, {14, 5, 9, 123}},
        {"2024-3-5 8:7:6", {2024, 3, 5}, {8, 7, 6}},
        {"2024-02-31", {2024, 3, 2}, {0, 0}},  // rolls over like the calendar
        {"2023-12-31 24:00:00", {2024, 1, 1}, {0, 0}},
        {"2024", {2024, 1, 1}, {0, 0}},
        {"2024-01-01 01:00:00:999", {2024, 1, 1}, {1, 0, 0, 999}},
        {"2024-01-01 01:00:00:1000", {2024, 1, 1}, {1, 0, 1, 0}},  // milliseconds roll over too
        {"2024-12-31 23:59:59:1500", {2025, 1, 1}, {0, 0, 0, 500}},
    };
    for (const auto& c : localCases) {
        const QDateTime dt = toDateTime(text(c.input));
        // Stops the test on an invalid result, since the date and time checks below would only
        // repeat the failure.
        ASSERT_TRUE(dt.isValid()) << c.input;
        // Text without a zone is read as local time; the zoned texts further down come back in
        // UTC.
        EXPECT_EQ(dt.timeSpec(), Qt::LocalTime) << c.input;
        EXPECT_EQ(dt.date(), c.date) << c.input;
        EXPECT_EQ(dt.time(), c.time) << c.input;
    }
    // A field out of its range is refused; so are milliseconds too many to add up.
    for (const char* bad : {"99/1/1", "", "abc", "2024-13-01 x", "12:30", "2024-3-32",
                            "2024-01-01 01:00:00:9223372036854775807"}) {
        // Day 32 is refused although 31 February rolls over, so the day is held to a fixed range
        // and not to the length of its month.
        EXPECT_FALSE(toDateTime(text(bad)).isValid()) << bad;
    }
    EXPECT_FALSE(toDateTime(nullValue).isValid());

    const QDateTime utc = toDateTime(text("2024-03-05T14:05:09+08:00"));
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    // The offset is taken off to reach UTC: 14:05:09 at +08:00 is 06:05:09.
    EXPECT_EQ(utc, QDateTime(QDate(2024, 3, 5), QTime(6, 5, 9), Qt::UTC));
    EXPECT_EQ(toDateTime(text("2024-03-05T14:05:09Z")), QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9), Qt::UTC));

    const QDateTime given(QDate(2020, 1, 2), QTime(3, 4));
    // A value that already is a date and time passes through unchanged.
    EXPECT_EQ(toDateTime(given), given);
}

TEST(Convert, ConvertValueByKind) {
    EXPECT_EQ(convertValue(ValueKind::boolean, text("true")), QVariant(true));
    EXPECT_EQ(convertValue(ValueKind::integer, text("42")), QVariant::fromValue<qint64>(42));
    EXPECT_EQ(convertValue(ValueKind::floating, text("1.5")), QVariant(1.5));
    EXPECT_EQ(convertValue(ValueKind::text, 12), QVariant(QStringLiteral("12")));
    EXPECT_EQ(convertValue(ValueKind::dateTime, text("2024-01-02")).toDateTime().date(), QDate(2024, 1, 2));
    // Both null and unreadable text give an invalid variant, not 0, so a caller can still see that
    // the conversion failed.
    EXPECT_FALSE(convertValue(ValueKind::integer, nullValue).isValid());
    EXPECT_FALSE(convertValue(ValueKind::integer, text("x")).isValid());
    // With no kind to aim for, the input is handed back as it came.
    EXPECT_EQ(convertValue(ValueKind::unspecified, text("x")), text("x"));

    EXPECT_EQ(convertValue(QMetaType::fromType<int>(), text("7")).toInt(), 7);
    EXPECT_EQ(convertValue(QMetaType::fromType<bool>(), text("1")), QVariant(true));
    EXPECT_EQ(convertValue(QMetaType::fromType<QString>(), true), QVariant(QStringLiteral("true")));
    // A target type without a conversion of its own also returns the input, here still a text, so
    // a valid result does not prove that it has the requested type.
    EXPECT_EQ(convertValue(QMetaType::fromType<QVariantList>(), text("x")), text("x"));

    struct Base {};
    struct Derived : Base {};
    // Checked at compile time. A type counts as its own subtype, and the relation runs only from
    // derived to base.
    static_assert(isSubtype<Derived, Base>());
    static_assert(isSubtype<int, int>());
    static_assert(!isSubtype<Base, Derived>());
}

TEST(Checks, IsNullOrEmptyTable) {
    // Zero counts as empty in each form shown, including the date at zero milliseconds since the
    // epoch.
    const QVariant empties[] = {nullValue, 0.0, 0, text(""), QVariantList{}, QVariantMap{}, QStringList{},
                                QVariant(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))};
    for (const auto& v : empties) {
        EXPECT_TRUE(isNullOrEmpty(v)) << variantText(v).toStdString();
    }
    // false, a lone space and NaN count as filled, and a list holding only 0 is not empty, since
    // its elements are not looked into.
    const QVariant filled[] = {false, text(" "), 1, std::nan(""), QVariantList{0}, QVariantMap{{"a", 1}},
                               QVariant(QDateTime::fromMSecsSinceEpoch(1, Qt::UTC))};
    for (const auto& v : filled) {
        EXPECT_FALSE(isNullOrEmpty(v)) << variantText(v).toStdString();
    }
}

TEST(Checks, TextTests) {
    EXPECT_TRUE(isJson(QStringLiteral("{\"a\":1}")));
    EXPECT_TRUE(isJson(QStringLiteral("[1,2]")));
    EXPECT_FALSE(isJson(QStringLiteral("{a:1}")));
    EXPECT_FALSE(isJson(QString()));

    EXPECT_TRUE(isUrl(QStringLiteral("https://x")));
    EXPECT_TRUE(isUrl(QStringLiteral("http://x")));
    // The scheme is matched with its case, so capitals are refused.
    EXPECT_FALSE(isUrl(QStringLiteral("HTTP://x")));
    EXPECT_FALSE(isUrl(QString()));
}

TEST(Checks, DebugAssertLogsOnlyFailures) {
    // The log is shared between tests, so it is emptied first; otherwise the isEmpty check could
    // fail on older lines.
    Log::clearLogs();
    EXPECT_TRUE(debugAssert(true, QStringLiteral("fine")));
    EXPECT_TRUE(Log::lastLogs().isEmpty());
    EXPECT_FALSE(debugAssert(false, QStringLiteral("broken")));
    EXPECT_TRUE(Log::lastLogs().endsWith(QStringLiteral("e: debugAssert: broken")));
}

TEST(EnumLookup, NamesTextFormsAndKeywordNames) {
    EXPECT_EQ(enumName(ChargeKind::income), QStringLiteral("income"));
    EXPECT_EQ(enumText(ChargeKind::income), QStringLiteral("ChargeKind.income"));
    EXPECT_EQ(enumToString(ChargeKind::expense), QStringLiteral("expense"));
    // Takes the part after the first dot and not the last one: "A.b.c" gives "b".
    EXPECT_EQ(enumToString(QStringLiteral("A.b.c")), QStringLiteral("b"));
    EXPECT_EQ(enumText(KeywordNames::delete_), QStringLiteral("KeywordNames.delete"));
    EXPECT_EQ(enumFromString<KeywordNames>(QStringLiteral("export")), KeywordNames::export_);
}

TEST(EnumLookup, FromStringAndParseTable) {
    // A number, or a text holding one, is taken as a position, so 1 is income. A name may carry a
    // type prefix, but the prefix is not checked: "Other.expense" still matches. Positions outside
    // the three enumerators give nullopt.
    const std::vector<std::pair<QVariant, std::optional<ChargeKind>>> cases = {
        {text("1"), ChargeKind::income},
        {1, ChargeKind::income},
        {text("expense"), ChargeKind::expense},
        {text("ChargeKind.expense"), ChargeKind::expense},
        {text("Other.expense"), ChargeKind::expense},
        {7, std::nullopt},
        {text("7"), std::nullopt},
        {text("-1"), std::nullopt},
        {text("salary"), std::nullopt},
        {nullValue, std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(enumParse<ChargeKind>(input), expected) << variantText(input).toStdString();
    }
    EXPECT_EQ(enumFromString<ChargeKind>(QString()), std::nullopt);
    EXPECT_EQ(enumFromString<ChargeKind>(QStringLiteral("income")), ChargeKind::income);
}

TEST(EnumLookup, NextEnumAndGeneralForms) {
    EXPECT_EQ(nextEnum(ChargeKind::none), ChargeKind::income);
    // The last enumerator wraps round to the first.
    EXPECT_EQ(nextEnum(ChargeKind::expense), ChargeKind::none);
    const std::vector<ChargeKind> subset{ChargeKind::income, ChargeKind::expense};
    // A value that is not in the given list leads to the first element of that list.
    EXPECT_EQ(nextEnum(subset, ChargeKind::none), ChargeKind::income);

    // An enumeration-like class looked up through its own text function.
    struct Unit {
        int id;
        const char* name;
        bool operator==(const Unit&) const = default;
    };
    const std::vector<Unit> units{{1, "kg"}, {2, "lb"}};
    auto textOf = [](const Unit& u) { return QStringLiteral("Unit.") + QString::fromLatin1(u.name); };
    EXPECT_EQ(enumFromString(units, QStringLiteral("Unit.lb"), textOf)->id, 2);
    // 0 is the position in the list and not the id, so it finds "kg", whose id is 1.
    EXPECT_EQ(enumParse(units, QVariant(0), textOf)->id, 1);

    const auto found = FirstWhereOrElseExtension::firstWhereOrElseNullable(units, [](const Unit& u) { return u.id > 1; });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id, 2);
    // No match gives an empty optional, which is false here.
    EXPECT_FALSE(FirstWhereOrElseExtension::firstWhereOrElseNullable(units, [](const Unit&) { return false; }));
}

TEST(Convert, VariantTextAndJson) {
    // Texts are written without quotes, so this form is for reading and does not parse back as
    // JSON.
    EXPECT_EQ(variantText(QVariantList{1, text("a"), QVariant()}), QStringLiteral("[1, a, null]"));
    EXPECT_EQ(variantText(QVariantMap{{"k", true}}), QStringLiteral("{k: true}"));
    const auto json = nlohmann::ordered_json::parse(R"({"a":[1,2.5,"x",null,true],"b":{"c":-3}})");
    const QVariant loose = looseValueFromJson(json);
    // The nested number must survive both toMap() steps as something intValue can read.
    EXPECT_EQ(intValue(loose.toMap()["b"].toMap()["c"]), -3);
    EXPECT_EQ(variantText(loose), QStringLiteral("{a: [1, 2.5, x, null, true], b: {c: -3}}"));
}

TEST(Convert, ValueTextOfTypedValues) {
    EXPECT_EQ(valueText(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(valueText(false), QStringLiteral("false"));
    EXPECT_EQ(valueText(12), QStringLiteral("12"));
    EXPECT_EQ(valueText(ChargeKind::income), QStringLiteral("ChargeKind.income"));
    EXPECT_EQ(valueText(std::optional<int>()), QStringLiteral("null"));
    // A shared pointer prints the value it points to, and an empty optional, alone or in a list,
    // prints as null.
    EXPECT_EQ(valueText(std::make_shared<int>(3)), QStringLiteral("3"));
    EXPECT_EQ(valueText(QStringList{"x", "y"}), QStringLiteral("[x, y]"));
    EXPECT_EQ(valueText(std::vector<std::optional<int>>{1, std::nullopt}), QStringLiteral("[1, null]"));
    EXPECT_EQ(valueText(QVariantMap{{"k", 1}}), QStringLiteral("{k: 1}"));
}

}  // namespace
