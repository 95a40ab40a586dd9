#include "app/page/chat_room/input/calculator/calculator_expression.h"
#include "app/page/chat_room/input/calculator/calculator_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using Report = std::pair<QString, QString>;

// Keys typed as text: digits, "+-x/.", "<" for delete, "C" for the long press on delete.
CalcKey keyOf(QChar c) {
    switch (c.unicode()) {
    case '+': return CalcKey::add;
    case '-': return CalcKey::sub;
    case 'x': return CalcKey::multiple;
    case '/': return CalcKey::division;
    case '.': return CalcKey::dot;
    case '<': return CalcKey::del;
    case 'C': return CalcKey::clear;
    case '%': return CalcKey::percent;
    default: break;
    }
    static const CalcKey digits[] = {CalcKey::num0, CalcKey::num1, CalcKey::num2, CalcKey::num3, CalcKey::num4,
                                     CalcKey::num5, CalcKey::num6, CalcKey::num7, CalcKey::num8, CalcKey::num9};
    return digits[c.digitValue()];
}

struct Keypad {
    std::vector<Report> reports;
    int errors = 0;
    int clicks = 0;
    ChargeCalculatorInput input{{
        .changed = [this](const std::optional<Decimal>& amount, const QString& expression) {
            reports.emplace_back(amount ? amount->toString() : QString(), expression);
        },
        .error = [this] { ++errors; },
        .feedback = [this] { ++clicks; },
    }};

    Keypad& type(const QString& keys) {
        for (const QChar c : keys) {
            input.doButtonPressed(keyOf(c));
        }
        return *this;
    }
};

TEST(CalculatorExpressionTest, EvaluatesExactlyWithPrecedence) {
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"12+3x4", "24"},
        {"10-4/2", "8"},
        {"2*3", "6"},
        {"0.1+0.2", "0.3"},
        {"5-9", "-4"},
        {"5.", "5"},
        {".5x2", "1"},
        {"8/2/2", "2"},
        {"1/3x3", "0.999999999999999999"},
        {"", std::nullopt},
        {"1+", std::nullopt},
        {"+1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1..2", std::nullopt},
        {".", std::nullopt},
        {"5/0", std::nullopt},
        {"5/0.000", std::nullopt},
        {"1 + 2", std::nullopt},
        {"99999999999999999999x99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<Decimal> value = CalculatorExpression::evaluate(QString::fromLatin1(text));
        if (!expected) {
            EXPECT_FALSE(value) << text;
        } else {
            ASSERT_TRUE(value) << text;
            EXPECT_EQ(*value, *Decimal::parse(std::string_view(*expected))) << text;
        }
    }
}

TEST(ChargeCalculatorInputTest, KeySequences) {
    struct Case {
        const char* keys;
        const char* expression;
        const char* answer;
    };
    const Case cases[] = {
        {"2x3", "2x3", "6.000"},
        {"5-9", "5-9", "-4.000"},
        {"12+3x4", "12+3x4", "24.000"},
        // A division by zero leaves the answer where it was, without a message.
        {"5/0", "5/0", "5.000"},
        // Repeated operators: the last one wins, a point starts a number or is dropped.
        {"5.+", "5+", "5.000"},
        {"5+x", "5x", "5.000"},
        {"5+.", "5+0.", "5.000"},
        {"1.5.", "1.5", "1.500"},
        {"5..", "5.", "5.000"},
        {".", "0.", ""},
        {"+", "", ""},
        {"%", "", ""},
        // Exact decimals, rounded half away from zero to three places.
        {"0.1+0.2", "0.1+0.2", "0.300"},
        {"1/3", "1/3", "0.333"},
        {"2/3", "2/3", "0.667"},
        {"1.0005", "1.0005", "1.001"},
        {"1/3x3", "1/3x3", "1.000"},
        // Delete takes the last key back and evaluates again; on one character it empties both.
        {"12+3<", "12+", "12.000"},
        {"7<", "", ""},
        {"12+34<<", "12+", "12.000"},
        {"12C", "", ""},
    };
    for (const Case& c : cases) {
        Keypad pad;
        pad.type(QString::fromUtf8(c.keys));
        EXPECT_EQ(pad.input.expression(), QString::fromUtf8(c.expression)) << c.keys;
        EXPECT_EQ(pad.input.answer(), QString::fromUtf8(c.answer)) << c.keys;
        EXPECT_EQ(pad.errors, 0) << c.keys;
    }
}

TEST(ChargeCalculatorInputTest, ReportsEveryAcceptedKey) {
    Keypad pad;
    pad.type(QStringLiteral("12+3"));
    const std::vector<Report> expected{
        {"1.000", "1"}, {"12.000", "12"}, {"12.000", "12+"}, {"15.000", "12+3"}};
    EXPECT_EQ(pad.reports, expected);

    // An operator on an empty input is not reported; the point is, with the answer it found.
    Keypad empty;
    empty.input.setEntry(std::nullopt, Decimal(8));
    empty.type(QStringLiteral("+"));
    EXPECT_TRUE(empty.reports.empty());
    empty.type(QStringLiteral("."));
    EXPECT_EQ(empty.reports, (std::vector<Report>{{"8", "0."}}));

    // Delete on one character and the clear action both report two empty texts, so the entry's
    // amount is cleared; the clear action does not click.
    Keypad cleared;
    cleared.type(QStringLiteral("7<"));
    EXPECT_EQ(cleared.reports.back(), Report("", ""));
    EXPECT_FALSE(cleared.input.value());
    const int clicks = cleared.clicks;
    cleared.type(QStringLiteral("5"));
    cleared.input.doClear();
    EXPECT_EQ(cleared.reports.back(), Report("", ""));
    EXPECT_EQ(cleared.clicks, clicks + 1);
}

TEST(ChargeCalculatorInputTest, FourteenIntegerDigitsAtMost) {
    Keypad pad;
    const QString fourteen(14, QLatin1Char('9'));
    pad.type(fourteen);
    EXPECT_EQ(pad.input.answer(), QStringLiteral("99999999999999.000"));
    EXPECT_EQ(*pad.input.value(), *Decimal::parse(std::string_view("99999999999999")));

    // The fifteenth is taken back, the message shows once, the answer stays.
    pad.type(QStringLiteral("9"));
    EXPECT_EQ(pad.input.expression(), fourteen);
    EXPECT_EQ(pad.input.answer(), QStringLiteral("99999999999999.000"));
    EXPECT_TRUE(pad.input.hasError());
    EXPECT_EQ(pad.errors, 1);

    // Further digits are refused, each with the message, and are not reported.
    const std::size_t reports = pad.reports.size();
    pad.type(QStringLiteral("1"));
    EXPECT_EQ(pad.errors, 2);
    EXPECT_EQ(pad.reports.size(), reports);
    EXPECT_EQ(pad.input.expression(), fourteen);

    // An operator ends the error.
    pad.type(QStringLiteral("+"));
    EXPECT_FALSE(pad.input.hasError());
    EXPECT_EQ(pad.reports.back(), Report("99999999999999.000", fourteen + QStringLiteral("+")));

    // A product over the limit is refused the same way; the minus sign counts as a character.
    Keypad product;
    product.type(QStringLiteral("9999999x99999999"));
    EXPECT_EQ(product.input.expression(), QStringLiteral("9999999x9999999"));
    EXPECT_EQ(product.errors, 1);
    Keypad negative;
    negative.type(QStringLiteral("1-") + fourteen.left(13));
    EXPECT_EQ(negative.input.answer(), QStringLiteral("-9999999999998.000"));
    negative.type(QStringLiteral("9"));
    EXPECT_EQ(negative.errors, 1);
    EXPECT_EQ(negative.input.answer(), QStringLiteral("-9999999999998.000"));

    // A delete after the refusal clears the error.
    pad.type(QStringLiteral("<<"));
    EXPECT_EQ(pad.input.expression(), fourteen.left(13));
    EXPECT_EQ(pad.input.answer(), QStringLiteral("9999999999999.000"));
    EXPECT_FALSE(pad.input.hasError());
}

TEST(ChargeCalculatorInputTest, EntryValuesReplaceTheInput) {
    // A parsed sentence put 0.3 into the entry: the keypad goes on from there.
    Keypad pad;
    pad.type(QStringLiteral("12"));
    pad.input.setEntry(QStringLiteral("0.3"), Decimal::parse(std::string_view("0.3")));
    pad.type(QStringLiteral("+"));
    EXPECT_EQ(pad.reports.back(), Report("0.3", "0.3+"));
    pad.type(QStringLiteral("5"));
    EXPECT_EQ(pad.reports.back(), Report("5.300", "0.3+5"));
    // Without an expression the typed text stays and only the answer is taken.
    pad.input.setEntry(std::nullopt, std::nullopt);
    EXPECT_EQ(pad.input.expression(), QStringLiteral("0.3+5"));
    EXPECT_FALSE(pad.input.value());
}

}  // namespace
