/*
 * Pins the text formatMoney produces: two decimals, commas between groups of three digits, and a
 * fallback for values that cannot be read as an amount. Input arrives as numbers, strings, bools
 * and Money values, mostly wrapped in QVariant, and the result is compared as a whole string. The
 * second test covers magnitudes up to 38 integer digits, where formatting must neither throw nor
 * lose digits.
 */
#include "app/utils/currency/format_money.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FormatMoneyTest, PatternAndDefaults) {
    struct Case {
        QVariant value;
        QVariant defaultValue;
        const char* expected;
    };
    // Rounding comes before grouping and before the sign is chosen: 999.999 carries into
    // "1,000.00", and -0.001 becomes "0.00" without a minus. A numeric default is formatted like
    // an amount (7 gives "7.00"), while "-" is returned as it is. The 98765432109876543.215 case
    // goes through Money because doubles of that size are 16 apart and would lose the fraction.
    const Case cases[] = {
        {12.5, QStringLiteral("-"), "12.50"},
        {QStringLiteral("12.5"), QStringLiteral("-"), "12.50"},
        {1234567.891, QStringLiteral("-"), "1,234,567.89"},
        {1000000, QStringLiteral("-"), "1,000,000.00"},
        {999.999, QStringLiteral("-"), "1,000.00"},
        {-3, QStringLiteral("-"), "-3.00"},
        {-1234.5, QStringLiteral("-"), "-1,234.50"},
        {-0.001, QStringLiteral("-"), "0.00"},
        {0, QStringLiteral("-"), "0.00"},
        {true, QStringLiteral("-"), "1.00"},
        {QStringLiteral("100000"), QStringLiteral("-"), "100,000.00"},
        {QVariant(), QStringLiteral("-"), "-"},
        {QStringLiteral("abc"), QStringLiteral("-"), "-"},
        {QStringLiteral(""), QStringLiteral("-"), "-"},
        {std::numeric_limits<double>::max(), QStringLiteral("-"), "-"},
        {std::nan(""), QStringLiteral("-"), "-"},
        {QVariant(), 0, "0.00"},
        {QStringLiteral("abc"), 0, "0.00"},
        {QVariant(), 7, "7.00"},
        {QStringLiteral("0x1F"), QStringLiteral("-"), "31.00"},
        {QVariant::fromValue(*Money::parse(std::string_view("98765432109876543.215"))), QStringLiteral("-"),
         "98,765,432,109,876,543.22"},
        // x.xx5 rounds once, half away from zero, from the number as written (1.005 is not
        // 1.00499999999999989...).
        {1.005, QStringLiteral("-"), "1.01"},
        {0.125, QStringLiteral("-"), "0.13"},
        {2.675, QStringLiteral("-"), "2.68"},
        {0.005, QStringLiteral("-"), "0.01"},
        {-0.005, QStringLiteral("-"), "-0.01"},
        {-2.345, QStringLiteral("-"), "-2.35"},
        {-1234.565, QStringLiteral("-"), "-1,234.57"},
        {QStringLiteral("1234.565"), QStringLiteral("-"), "1,234.57"},
        {QStringLiteral("-999999.995"), QStringLiteral("-"), "-1,000,000.00"},
        {2.344, QStringLiteral("-"), "2.34"},
        {-2.344, QStringLiteral("-"), "-2.34"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatMoney(c.value, c.defaultValue), QString::fromUtf8(c.expected)) << c.value.toString().toStdString();
    }
    // With no second argument the fallback is "-".
    EXPECT_EQ(formatMoney(QVariant()), QStringLiteral("-"));
    EXPECT_EQ(formatMoney(*Money::parse(std::string_view("-0.004"))), QStringLiteral("0.00"));
}

// Every decimal has a text, however large: no amount that was read (a stray 1e37 from a server or the
// cache) can end the program on its way to a screen.
TEST(FormatMoneyTest, LargeAmountsNeverThrow) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // In 999999999999999999.995 the rounding carry runs through all eighteen nines and adds a
    // digit, and so a new group.
    const Case cases[] = {
        {"1e37", "10,000,000,000,000,000,000,000,000,000,000,000,000.00"},
        {"-1.7e37", "-17,000,000,000,000,000,000,000,000,000,000,000,000.00"},
        {"99999999999999999999999999999999999999", "99,999,999,999,999,999,999,999,999,999,999,999,999.00"},
        {"99999999999999.99", "99,999,999,999,999.99"},
        {"-99999999999999.99", "-99,999,999,999,999.99"},
        {"999999999999999999.995", "1,000,000,000,000,000,000.00"},
    };
    for (const Case& c : cases) {
        const Money value = *Money::parse(std::string_view(c.value));
        // Declared outside the macro so the text can be compared afterwards. If formatting throws,
        // it stays empty, the comparison fails too, and the loop goes on to the next case.
        QString text;
        EXPECT_NO_THROW(text = formatMoney(value)) << c.value;
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.value;
    }
    // 1.7e37 has no exact double, yet the text shows 17 followed by zeros: the amount is taken
    // from the short decimal form, not from the binary expansion.
    EXPECT_EQ(formatMoney(QVariant(1.7e37)), QStringLiteral("17,000,000,000,000,000,000,000,000,000,000,000,000.00"));
}

}  // namespace
