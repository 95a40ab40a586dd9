/*
 * Tests the rules that turn what was typed on the keypad into the amount of a charge, or into the
 * first error that applies. Each test fills a ChargeDraftInput and passes amountOf a rate lookup
 * that also records who asked for which pair. That record lets the tests check when no rate may be
 * asked, not only what the result is. The limit on integer digits is tested on its own at the end.
 */
#include "app/core/model/input/charge_draft.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// A null pointer stands for nothing typed and must not reach string_view, which cannot be built
// from null.
std::optional<Money> money(const char* text) {
    return text ? Money::parse(std::string_view(text)) : std::nullopt;
}

// One unit of USD is 7.1 of the ledger's CNY; nothing else has a rate.
struct Rates {
    // Every pair asked for, in order; an empty list proves that the rules did without a rate.
    std::vector<std::pair<QString, QString>> asked;

    // The returned function holds a pointer to this object, so the Rates must outlive each call
    // made with it. The pair is noted before the answer, so a question without a rate is recorded
    // too.
    ChargeDraftRules::RateLookup lookup() {
        return [this](const QString& from, const QString& to) -> std::optional<Decimal> {
            asked.emplace_back(from, to);
            return from == QStringLiteral("USD") ? money("7.1") : std::nullopt;
        };
    }
};

// When several rules are broken, only the first one in order is reported. Both the zero rule and
// the digit limit look at the converted amount, rounded to cents for zero.
TEST(ChargeDraftRulesTest, JudgesTheEntryInOrderOnTheCentsSent) {
    struct Case {
        const char* name;
        const char* typed;
        const char* currency;
        bool forbidZero;
        bool hasCategory;
        std::optional<ChargeDraftError> error;
        // Set only in rows without an error, where it is the expected amount with two decimals.
        const char* sent = nullptr;
    };
    // Worked amounts: 99999999999999 USD at 7.1 is 709999999999992.9, fifteen integer digits.
    // 0.0004 USD is 0.00284 and rounds to zero, while 0.001 USD is 0.0071 and rounds to 0.01. Half
    // a cent, 0.005, rounds up to 0.01. The row with "cny" would end in noRate if the code were
    // compared by case, since the lookup knows no rate for it.
    const std::vector<Case> cases = {
        {"negative", "-1", "CNY", false, true, ChargeDraftError::badAmount},
        {"fifteen digits", "100000000000000", "CNY", false, true, ChargeDraftError::badAmount},
        // Fourteen digits typed in a foreign currency are too many once converted.
        {"fifteen digits converted", "99999999999999", "USD", false, true, ChargeDraftError::badAmount},
        {"nothing typed, zero forbidden", nullptr, "CNY", true, true, ChargeDraftError::zeroForbidden},
        {"under half a cent, zero forbidden", "0.004", "CNY", true, true, ChargeDraftError::zeroForbidden},
        {"foreign under half a cent", "0.0004", "USD", true, true, ChargeDraftError::zeroForbidden},
        // The zero rule comes before the category, the category before the rate.
        {"zero without category", "0", "CNY", true, false, ChargeDraftError::zeroForbidden},
        {"no category", "5", "CNY", false, false, ChargeDraftError::noCategory},
        {"no category, no rate", "5", "XAU", false, false, ChargeDraftError::noCategory},
        {"no rate", "5", "XAU", false, true, ChargeDraftError::noRate},
        {"nothing typed", nullptr, "CNY", false, true, std::nullopt, "0.00"},
        {"half a cent, zero forbidden", "0.005", "CNY", true, true, std::nullopt, "0.01"},
        {"foreign worth a cent", "0.001", "USD", true, true, std::nullopt, "0.01"},
        {"currency code in lower case", "2", "cny", false, true, std::nullopt, "2.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChargeDraftInput input;
        input.typed = money(c.typed);
        input.chosenCode = QString::fromLatin1(c.currency);
        input.ledgerCode = QStringLiteral("CNY");
        input.forbidZero = c.forbidZero;
        input.hasCategory = c.hasCategory;
        Rates rates;
        const ChargeDraftResult draft = ChargeDraftRules::amountOf(input, rates.lookup());
        if (c.error) {
            // The error may only be read from a result without a value, so the test stops here if
            // there is one.
            ASSERT_FALSE(draft);
            EXPECT_EQ(draft.error(), *c.error);
        } else {
            ASSERT_TRUE(draft);
            EXPECT_EQ(draft->amount.toString(), QString::fromLatin1(c.sent));
        }
    }
}

// One input goes through three stages, each changing only a little of it: a foreign amount at
// today's rate, the same with a kept rate, then the ledger's own currency.
TEST(ChargeDraftRulesTest, AForeignAmountKeepsWhatWasTypedAndTheRateOfItsDay) {
    ChargeDraftInput input;
    input.typed = money("12.34");
    input.expression = QStringLiteral("10+2.34");
    input.chosenCode = QStringLiteral("USD");
    input.ledgerCode = QStringLiteral("CNY");
    input.hasCategory = true;
    Rates rates;
    const ChargeDraftResult today = ChargeDraftRules::amountOf(input, rates.lookup());
    ASSERT_TRUE(today);
    // 87.614 in cents; the equation shown is the amount sent.
    EXPECT_EQ(today->amount.toString(), QStringLiteral("87.61"));
    // The typed expression "10+2.34" moves to the foreign part, because it yields 12.34 USD and
    // not the 87.61 that is sent.
    EXPECT_EQ(today->equation, QStringLiteral("87.61"));
    ASSERT_TRUE(today->foreign);
    EXPECT_EQ(today->foreign->code(), QStringLiteral("USD"));
    EXPECT_EQ(today->foreign->money(), money("12.34"));
    EXPECT_EQ(today->foreign->equation(), QStringLiteral("10+2.34"));
    EXPECT_EQ(today->foreign->rate(), money("7.1"));
    // Asked exactly once, from the chosen currency to the ledger's; the other direction would give
    // the inverse rate.
    EXPECT_EQ(rates.asked, (std::vector<std::pair<QString, QString>>{{QStringLiteral("USD"), QStringLiteral("CNY")}}));

    // An edited charge keeps its rate; nobody is asked for today's.
    input.keptRate = money("7.0");
    // A fresh recorder, since the first one already holds a question. It also serves the third
    // stage, so it must stay empty through both.
    Rates unused;
    const ChargeDraftResult kept = ChargeDraftRules::amountOf(input, unused.lookup());
    ASSERT_TRUE(kept);
    // 12.34 times 7.0 is 86.38; today's 7.1 would give 87.61 again, so the amount shows which rate
    // was used.
    EXPECT_EQ(kept->amount.toString(), QStringLiteral("86.38"));
    EXPECT_EQ(kept->foreign->rate(), money("7.0"));
    EXPECT_TRUE(unused.asked.empty());

    // The ledger's own currency: no conversion, no rate asked, the keypad's equation stays.
    input.chosenCode = QStringLiteral("CNY");
    // Without this, a missing question could be due to the kept rate and would say nothing about
    // the currency.
    input.keptRate.reset();
    const ChargeDraftResult own = ChargeDraftRules::amountOf(input, unused.lookup());
    ASSERT_TRUE(own);
    EXPECT_EQ(own->amount.toString(), QStringLiteral("12.34"));
    EXPECT_EQ(own->equation, QStringLiteral("10+2.34"));
    EXPECT_FALSE(own->foreign);
    EXPECT_TRUE(unused.asked.empty());
}

// Only digits before the point count, so 99999999999999.99 fits with its cents, and one cent more
// makes the fifteenth digit.
TEST(ChargeDraftRulesTest, FourteenIntegerDigitsFitWhateverTheSign) {
    EXPECT_TRUE(ChargeDraftRules::fits(*money("99999999999999.99")));
    EXPECT_TRUE(ChargeDraftRules::fits(*money("-99999999999999.99")));
    EXPECT_FALSE(ChargeDraftRules::fits(*money("100000000000000")));
    EXPECT_FALSE(ChargeDraftRules::fits(*money("-100000000000000")));
}

}  // namespace
