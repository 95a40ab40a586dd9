/*
 * Exercises decimal arithmetic on Money: parsing text, reading doubles, exact sums and products,
 * division, rounding, comparison and the limits of its range. Literals become values through
 * money(), one operation runs, and the result is often compared as text, because text shows how
 * many decimal places a result carries while the comparison operators look at the value alone. The
 * tables print the input or expected text of a failing row, so it can be found without a debugger.
 * The tests share no state and can run in any order.
 */
#include "common/utils/money/money.h"

#include <gtest/gtest.h>

#include <QHash>

#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>

namespace {

// A refused literal becomes an exception carrying its text, so a typo in a test names itself and
// an empty optional is never dereferenced.
Money money(const char* text) {
    const auto value = Money::parse(std::string_view(text));
    if (!value) {
        throw std::invalid_argument(text);
    }
    return *value;
}

// Without a format or precision, to_chars writes the fewest digits that read back as the same
// double. It adds no terminating zero, so the string is built from the range up to result.ptr.
std::string shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

TEST(MoneyTest, TenThousandTimesOneTenthIsExactlyAThousand) {
    // Both sums start from the default value, which therefore has to be zero.
    Money fromText;
    Money fromDouble;
    double binary = 0;
    for (int i = 0; i < 10000; ++i) {
        fromText += money("0.1");
        fromDouble += *Money::fromDouble(0.1);
        binary += 0.1;
    }
    EXPECT_NE(binary, 1000.0);  // what a double sum would have stored
    EXPECT_EQ(fromText, Money(1000));
    // The sum keeps the single decimal of its addends, so toString gives 1000.0 while toFixed(2)
    // pads the same value to 1000.00.
    EXPECT_EQ(fromText.toFixed(2), QStringLiteral("1000.00"));
    EXPECT_EQ(fromDouble.toString(), QStringLiteral("1000.0"));
    EXPECT_EQ(fromDouble.toDouble(), 1000.0);
}

TEST(MoneyTest, ParsesDecimalTextKeepingItsPlaces) {
    struct Case {
        const char* text;
        const char* expected;  // nullptr: refused
    };
    // Places are kept as written, so 12.30 keeps its zero, while a plus sign, leading zeros and
    // the minus of -0 are dropped. An exponent shifts the point: 2.5E-2 has one place plus two
    // more, giving 0.025. The refused rows include surrounding spaces, a second point, an exponent
    // without digits and a value out of range.
    const Case cases[] = {
        {"12.30", "12.30"},
        {"-0.5", "-0.5"},
        {"+7", "7"},
        {".5", "0.5"},
        {"5.", "5"},
        {"007.10", "7.10"},
        {"-0", "0"},
        {"0.000", "0.000"},
        {"1e3", "1000"},
        {"2.5E-2", "0.025"},
        {"1.5e+1", "15"},
        {"123456789012345678901234567890.12345678", "123456789012345678901234567890.12345678"},
        {"0.00000000000000000000000000005", "0.0000000000000000000000000001"},  // 29th decimal rounds
        {"0.00000000000000000000000000004", "0.0000000000000000000000000000"},
        {"", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {" 1", nullptr},
        {"1 ", nullptr},
        {"1e", nullptr},
        {"0x1F", nullptr},
        {"NaN", nullptr},
        {"Infinity", nullptr},
        {"1.2.3", nullptr},
        {"1e39", nullptr},
    };
    for (const Case& c : cases) {
        const auto value = Money::parse(std::string_view(c.text));
        if (!c.expected) {
            EXPECT_FALSE(value) << c.text;
        } else {
            // Stops the test here, as the next line dereferences the optional.
            ASSERT_TRUE(value) << c.text;
            // The text is compared, not the value, since 12.30 and 12.3 are equal as values and a
            // lost place would go unnoticed.
            EXPECT_EQ(value->toStdString(), c.expected) << c.text;
        }
    }
    EXPECT_EQ(Money::parse(QStringLiteral("3.14")), money("3.14"));
    // Unicode classes this character as a decimal digit, so a parser that relied on QChar::isDigit
    // would let it through.
    EXPECT_FALSE(Money::parse(QStringLiteral("３")));  // full-width digit
}

TEST(MoneyTest, DoublesReadAsTheirShortestText) {
    struct Case {
        double value;
        const char* expected;
    };
    // The shortest round-trip digits decide what is read: 0.1 + 0.2 is a different double from 0.3
    // and shows all 17 digits. The last row would need 30 decimals, so its final digits 04 are
    // rounded off to leave 28.
    const Case cases[] = {
        {0.1, "0.1"},
        {12.3, "12.3"},
        {12.0, "12"},
        {-3.0, "-3"},
        {1234567.891, "1234567.891"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1000000000000000000000"},
        {1.2e-7, "0.00000012"},
        {1.4210854715202004e-14, "0.0000000000000142108547152020"},
    };
    for (const Case& c : cases) {
        const auto value = Money::fromDouble(c.value);
        ASSERT_TRUE(value) << c.expected;
        EXPECT_EQ(value->toStdString(), c.expected);
    }
    // NaN and infinity have no decimal form, and 1e38 needs 39 digits, one more than fits.
    EXPECT_FALSE(Money::fromDouble(std::nan("")));
    EXPECT_FALSE(Money::fromDouble(HUGE_VAL));
    EXPECT_FALSE(Money::fromDouble(1e38));
}

// What the JSON writer relies on: the double of a decimal read from a double is that double, and
// prints as the same shortest text (magnitudes from 1e-11 up, where 28 decimals hold 17 digits).
TEST(MoneyTest, DoubleRoundTripsThroughTheDecimal) {
    // The fixed seed repeats the same values on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937_64 random(12345);
    std::uniform_int_distribution<int> exponent(-10, 15);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    for (int i = 0; i < 20000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const auto decimal = Money::fromDouble(value);
        ASSERT_TRUE(decimal) << value;
        // The failure message uses shortest() because a stream prints a double with six digits by
        // default, which would hide a difference in the last ones.
        ASSERT_EQ(decimal->toDouble(), value) << shortest(value);
    }
    // Decimals of up to 15 significant digits print back unchanged.
    for (const char* text : {"12.3", "0.07", "999999999999.99", "123456789.012345", "-0.25"}) {
        EXPECT_EQ(shortest(money(text).toDouble()), std::string(text));
    }
}

TEST(MoneyTest, ArithmeticIsExact) {
    // A sum takes the finer scale of its operands, and a product adds the two scales: 1.1 * 1.1
    // has 1 + 1 places and gives 1.21.
    EXPECT_EQ((money("1.5") + money("2.25")).toString(), QStringLiteral("3.75"));
    EXPECT_EQ((money("1.5") - money("2.25")).toString(), QStringLiteral("-0.75"));
    EXPECT_EQ((money("1.1") * money("1.1")).toString(), QStringLiteral("1.21"));
    EXPECT_EQ((money("0.1") * 3).toString(), QStringLiteral("0.3"));
    EXPECT_EQ((money("19.99") * -2).toString(), QStringLiteral("-39.98"));
    EXPECT_EQ(-money("0.5"), money("-0.5"));
    EXPECT_EQ(money("-0.5").abs(), money("0.5"));
    EXPECT_EQ(money("7.1") * money("100"), Money(710));
    // A product with more than the maximum decimals rounds its last place.
    EXPECT_EQ((money("0.00000000000001") * money("0.000000000000015")).scale(), Money::kMaxScale);
    // The factors have 14 and 15 places, so the exact product 1.5e-28 would need 29. The tie at
    // the last one goes away from zero, giving 2e-28.
    EXPECT_EQ(money("0.00000000000001") * money("0.000000000000015"), money("0.0000000000000000000000000002"));
}

TEST(MoneyTest, DivisionRoundsOnceAtTheStatedPlaces) {
    struct Case {
        const char* dividend;
        const char* divisor;
        int places;
        Rounding rounding;
        const char* expected;
    };
    // The third column sets the scale of the result, whatever the operands carry: 100.00 / 0.25 at
    // 0 places is 400. Rounding works on the magnitude, so -2 / 3 gives -0.67 or, toward zero,
    // -0.66. A quotient too small to show, as in the last row, is still a result, 0.00, and not a
    // refusal.
    const Case cases[] = {
        {"10", "3", 2, Rounding::halfAwayFromZero, "3.33"},
        {"2", "3", 2, Rounding::halfAwayFromZero, "0.67"},
        {"-2", "3", 2, Rounding::halfAwayFromZero, "-0.67"},
        {"2", "-3", 2, Rounding::halfAwayFromZero, "-0.67"},
        {"2", "3", 2, Rounding::towardZero, "0.66"},
        {"-2", "3", 2, Rounding::towardZero, "-0.66"},
        {"0.125", "1", 2, Rounding::halfAwayFromZero, "0.13"},
        {"100.00", "0.25", 0, Rounding::halfAwayFromZero, "400"},
        {"1", "7", 10, Rounding::halfAwayFromZero, "0.1428571429"},
        {"1", "2", 0, Rounding::halfAwayFromZero, "1"},
        {"1", "1e30", 2, Rounding::halfAwayFromZero, "0.00"},
    };
    for (const Case& c : cases) {
        const auto quotient = money(c.dividend).divided(money(c.divisor), c.places, c.rounding);
        ASSERT_TRUE(quotient) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(quotient->toStdString(), c.expected) << c.dividend << " / " << c.divisor;
    }
    // A zero divisor gives an empty optional rather than an exception, even when the zero is
    // written with places.
    EXPECT_FALSE(money("1").divided(money("0.00"), 2));
}

TEST(MoneyTest, RoundsHalfAwayFromZero) {
    struct Case {
        const char* value;
        int places;
        const char* expected;
    };
    // 999.995 carries through all its nines to 1000.00, and -0.004 rounds to a zero that prints
    // without a minus sign.
    const Case cases[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.344", 2, "2.34"}, {"0.005", 2, "0.01"},
        {"-0.005", 2, "-0.01"}, {"-0.004", 2, "0.00"}, {"1.005", 2, "1.01"}, {"5", 2, "5.00"},
        {"999.995", 2, "1000.00"}, {"12.5", 0, "13"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(money(c.value).toFixed(c.places).toStdString(), c.expected) << c.value;
    }
    // Cutting gives 2.34 where rounding to the nearest would give 2.35.
    EXPECT_EQ(money("2.349").rounded(2, Rounding::towardZero).toString(), QStringLiteral("2.34"));
    // Padding never scales the count, so the largest values still show.
    EXPECT_EQ(money("1e37").toFixed(2).toStdString(), "10000000000000000000000000000000000000.00");
    EXPECT_EQ(money("12.300").normalized().toString(), QStringLiteral("12.3"));
    EXPECT_EQ(money("5.00").normalized().toString(), QStringLiteral("5"));
}

TEST(MoneyTest, RoundMoneyGivesCentsHalfAwayFromZero) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // Ties go away from zero as written: the binary neighbours of 2.675 and 1.005 play no part.
    const Case cases[] = {
        {"0.125", "0.13"},  {"2.675", "2.68"},   {"1.005", "1.01"},   {"-0.125", "-0.13"},
        {"-0.005", "-0.01"}, {"0.004999", "0.00"}, {"12.3", "12.30"},  {"12.34", "12.34"},
        {"999.995", "1000.00"}, {"0", "0.00"},   {"-2.344", "-2.34"},
    };
    for (const Case& c : cases) {
        const Money rounded = roundMoney(money(c.value));
        EXPECT_EQ(rounded.toStdString(), c.expected) << c.value;
        // The result has two places even when the input had fewer, as with 0 and 12.3.
        EXPECT_EQ(rounded.scale(), kMoneyPlaces) << c.value;
    }
    // An amount that arrived as a double rounds as its text reads.
    const std::pair<double, const char*> doubles[] = {{0.125, "0.13"}, {2.675, "2.68"}, {1.005, "1.01"}};
    for (const auto& [value, expected] : doubles) {
        // The double nearest 2.675 lies slightly below it, but fromDouble reads the shortest text,
        // so roundMoney sees an exact tie and gives 2.68.
        const std::optional<Money> read = Money::fromDouble(value);
        ASSERT_TRUE(read) << value;
        EXPECT_EQ(roundMoney(*read).toStdString(), expected) << value;
    }
    // Already in cents: the same value.
    EXPECT_EQ(roundMoney(money("52.50")), money("52.5"));
}

TEST(MoneyTest, ComparesByValueAcrossScales) {
    EXPECT_EQ(money("12.3"), money("12.30"));
    // QHash needs equal keys to hash alike, so trailing zeros must not influence the hash.
    EXPECT_EQ(qHash(money("12.3")), qHash(money("12.300")));
    EXPECT_EQ(qHash(money("0.00")), qHash(Money()));
    EXPECT_LT(money("0.1"), money("0.11"));
    EXPECT_LT(money("-1"), money("0.5"));
    EXPECT_GT(money("-0.1"), money("-0.11"));
    // Lifting the coarse value to the fine scale leaves the range: the coarse one is larger.
    EXPECT_GT(money("1e35"), money("0.0000000000000000000000000001"));
    EXPECT_LT(money("-1e35"), money("-0.0000000000000000000000000001"));
    EXPECT_TRUE(money("0.000").isZero());
    EXPECT_EQ(money("-3.2").signum(), -1);
}

TEST(MoneyTest, OutOfRangeResultsThrowOrRoundTheFinerOperand) {
    EXPECT_THROW(money("1e37") * money("1e37"), std::overflow_error);
    // The sum, 1.8e38, has 39 digits; going out of range throws and never wraps around.
    EXPECT_THROW(money("9e37") + money("9e37"), std::overflow_error);
    // 38 digits cannot hold both 1e37 and ten decimals: the fraction is given up, not the sum.
    EXPECT_EQ(money("1e37") + money("0.0000000001"), money("1e37"));
}

}  // namespace
