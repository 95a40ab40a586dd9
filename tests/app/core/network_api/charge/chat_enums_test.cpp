/*
 * Pins the numbers, labels and JSON names of the charge and chat enums, and the money texts built
 * from a charge kind, an amount and a currency. Labels and money texts depend on the current
 * language, which the tests switch with useLanguage before building the text they compare. Tests
 * that expect Chinese at the start rely on the language the fixture begins with. Index lookups
 * answer with an optional, while JSON reading throws on a value it does not know.
 */
#include "app/core/network_api/charge/chat_enums.h"
#include "tests/app/core/network_api/family_fixture.h"

#include "common/utils/data_model/serializer_registry.h"

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

class ChatEnumsTest : public FamilyFixture {
protected:
    // The code is given in lower case on purpose: the texts below expect "USD", so create has to
    // normalise it.
    static ChargeCurrency usd() { return ChargeCurrencyExtension::create(QStringLiteral("usd")); }
};

TEST_F(ChatEnumsTest, IndexAndFromIndex) {
    EXPECT_EQ(ChargeKindExtension::fromIndex(2), ChargeKind::expense);
    EXPECT_EQ(ChargeKindExtension::fromIndex(0), ChargeKind::none);
    // Covers one past the last index, a negative index and no index; each must give an empty
    // optional and not fall back to none.
    for (const std::optional<qint64> outside : {std::optional<qint64>(3), std::optional<qint64>(-1),
                                                std::optional<qint64>()}) {
        EXPECT_FALSE(ChargeKindExtension::fromIndex(outside));
    }
    EXPECT_EQ(ChargeKindExtension::index(ChargeKind::expense), 2);

    EXPECT_EQ(ChatMessageTypeExtension::fromIndex(13), ChatMessageType::status);
    EXPECT_EQ(ChatMessageTypeExtension::fromIndex(6), ChatMessageType::statusMessageUpdate);
    EXPECT_FALSE(ChatMessageTypeExtension::fromIndex(14));
    EXPECT_FALSE(ChatMessageTypeExtension::fromIndex(std::nullopt));
    EXPECT_EQ(ChatMessageTypeExtension::index(ChatMessageType::charge), 5);
    // Round trip over the whole range 0 to 13. The dereference needs a value for every index in
    // it, so a gap in the numbering would break this loop.
    for (qint64 i = 0; i < 14; ++i) {
        EXPECT_EQ(ChatMessageTypeExtension::index(*ChatMessageTypeExtension::fromIndex(i)), i);
    }
}

TEST_F(ChatEnumsTest, MessageOrStatus) {
    // The types that count as messages. The loop below walks all enumerators and expects those not
    // listed here to be a status, so a new message type has to be added to this list as well.
    const std::vector<ChatMessageType> messages{ChatMessageType::text, ChatMessageType::charge, ChatMessageType::audio,
                                                ChatMessageType::image, ChatMessageType::video};
    for (ChatMessageType type : EnumNames<ChatMessageType>::values()) {
        const bool message = std::ranges::find(messages, type) != messages.end();
        EXPECT_EQ(ChatMessageTypeExtension::isMessage(type), message) << enumName(type).toStdString();
        // The two predicates must be exact opposites: no type may be both or neither.
        EXPECT_EQ(ChatMessageTypeExtension::isStatus(type), !message);
    }
    EXPECT_TRUE(ChatMessageTypeExtension::isStatus(ChatMessageType::none));
}

TEST_F(ChatEnumsTest, KindTextsFollowTheMessageSet) {
    // These three run before any useLanguage call and so expect the fixture's starting language.
    // The kind none has no translated label and yields its enumerator name, here and again in
    // English below.
    EXPECT_EQ(ChargeKindExtension::toText(ChargeKind::income), QStringLiteral("收入"));
    EXPECT_EQ(ChargeKindExtension::toShortText(ChargeKind::expense), QStringLiteral("支出"));
    EXPECT_EQ(ChargeKindExtension::toText(ChargeKind::none), QStringLiteral("none"));
    useLanguage("en");
    EXPECT_EQ(ChargeKindExtension::toText(ChargeKind::expense), QStringLiteral("Expense"));
    EXPECT_EQ(ChargeKindExtension::toShortText(ChargeKind::income), QStringLiteral("Inc"));
    EXPECT_EQ(ChargeKindExtension::toShortText(ChargeKind::none), QStringLiteral("none"));
}

TEST_F(ChatEnumsTest, MoneyTexts) {
    useLanguage("en");
    // Only the currency is set. The rows below show what the other options default to: sign and
    // symbol on, code off.
    const MoneyTextOptions withUsd{.currency = usd()};
    struct Case {
        QString text;
        const char* expected;
    };
    // The texts are formatted while this array is being built, so the language must already be
    // set. With a sign from the kind, a space parts symbol and sign, as in "$ +12.50"; without one
    // the symbol touches the number. An expense of -3 gives "$-3.00": the number's own minus is
    // kept and the kind adds no second one. A missing amount gives "-".
    const Case cases[] = {
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, money("12.5"), withUsd), "$ +12.50"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, money("12.5"), {.currency = usd(), .withSign = false}),
         "$12.50"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::none, money("12.5"), withUsd), "$12.50"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, money("12.5")), "+12.50"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, money("12.5"), {.currency = usd(), .withSymbol = false}),
         "+12.50"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::expense, -3, withUsd), "$-3.00"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, std::nullopt, withUsd), "-"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, money("1234.5"), {.currency = usd(), .withCode = true}),
         "$ +1,234.50 USD"},
        // A code the table does not list is its own symbol.
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, 1, {.currency = ChargeCurrencyExtension::create(
                                                                              QStringLiteral("abc"))}),
         "ABC +1.00"},
        // From the critical amount up the compact form.
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::expense, 100000, withUsd), "$ -100k"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::expense, money("99999.99"), withUsd), "$ -99,999.99"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::expense, 1234567, withUsd), "$ -1.235m"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, 100000, withUsd), "$ -100,000.00"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, money("99999.99"), withUsd), "$ -99,999.99"},
        // The short form is compact from -100 up.
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::expense, -50, usd()), "$-50"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::expense, -150, usd()), "$-150.00"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::income, money("12.5"), usd()), "$ +12.50"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::income, money("12.5"), usd(), false), "$12.50"},
    };
    // The compact rows trace like this: 100000 reaches the limit and becomes 100k, 99999.99 stays
    // just below it and is written out, and 1234567 is 1.234567 million, rounded to 1.235m. The
    // full form writes 100,000.00 for the same amount that the automatic form shortens.
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));
    }

    useLanguage("zh");
    // Chinese compacts by ten thousands, so 100000 / 10000 gives 10万 where English gives 100k. The
    // currency code option likewise turns into the currency's Chinese name.
    EXPECT_EQ(ChargeKindExtension::formatMoneyAutoText(ChargeKind::expense, 100000, withUsd), QStringLiteral("$ -10万"));
    EXPECT_EQ(ChargeKindExtension::formatMoneyAutoText(ChargeKind::income, money("12.5"), {.currency = usd(), .withCode = true}),
              QStringLiteral("$ +12.50 美元"));
}

// Zero has no sign: a charge of 0 (Enter on an empty keypad) is neither "+0.00" nor "-0.00" on its
// card, and not "-0" in the statistics list, whatever its kind and whatever form its number takes.
TEST_F(ChatEnumsTest, ZeroHasNoSign) {
    useLanguage("en");
    const MoneyTextOptions withUsd{.currency = usd()};
    // No currency at all, so the text has no symbol and starts with the number.
    const MoneyTextOptions plain{};
    struct Case {
        QString text;
        const char* expected;
    };
    // The sign is decided on the rounded amount, not the raw one. 0.004 rounds to 0.00 and loses
    // its sign, whereas 0.005 rounds to 0.01 and keeps it. A negative input that rounds to zero
    // must drop its own minus too, which is why -0.004 gives "$0.00" and -0.005 gives "$-0.01".
    const Case cases[] = {
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, 0, withUsd), "$0.00"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::income, 0, withUsd), "$0.00"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, 0, plain), "0.00"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, money("0.004"), withUsd), "$0.00"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, money("-0.004"), withUsd), "$0.00"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::income, money("-0.00"), withUsd), "$0.00"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::expense, 0, usd()), "$0"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::income, 0, usd()), "$0"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::expense, money("-0.004"), usd()), "$0.00"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::expense, money("-0.00001"), usd()), "$0"},
        {ChargeKindExtension::formatMoneyAutoText(ChargeKind::expense, 0, withUsd), "$0.00"},
        // The smallest amounts that show a cent keep their sign.
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, money("0.005"), withUsd), "$ -0.01"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::income, money("0.005"), withUsd), "$ +0.01"},
        {ChargeKindExtension::formatMoneyFullText(ChargeKind::expense, money("-0.005"), withUsd), "$-0.01"},
        {ChargeKindExtension::formatMoneyShortText(ChargeKind::expense, money("0.01"), usd()), "$ -0.01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, QString::fromUtf8(c.expected));
    }
    useLanguage("zh");
    // Repeats the zero rule with another language and currency: no sign, and no space after the
    // symbol.
    EXPECT_EQ(ChargeKindExtension::formatMoneyShortText(ChargeKind::expense, 0, ChargeCurrencyExtension::create(
                                                                                  QStringLiteral("CNY"))),
              QStringLiteral("¥0"));
}

TEST_F(ChatEnumsTest, PanelRowNames) {
    EXPECT_EQ(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier), QStringLiteral("收付款人"));
    // The same row is named by who acts in the charge: payer for an expense, payee for income, and
    // a name covering both when no kind is given.
    EXPECT_EQ(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier, ChargeKind::expense),
              QStringLiteral("付款人"));
    EXPECT_EQ(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier, ChargeKind::income),
              QStringLiteral("收款人"));
    EXPECT_EQ(ChargePanelAboveOptionExtension::toStatisticsTitle(ChargePanelAboveOption::shop), QStringLiteral("商家统计"));
    useLanguage("en");
    EXPECT_EQ(ChargePanelAboveOptionExtension::toSettingTitle(ChargePanelAboveOption::time), QStringLiteral("Time Settings"));
    EXPECT_EQ(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::desc), QStringLiteral("Memo"));
    // Passing the kind none must give the general name, just as leaving the kind out does.
    EXPECT_EQ(ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier, ChargeKind::none),
              QStringLiteral("Cashier"));
}

TEST_F(ChatEnumsTest, IdleKindCycles) {
    // The two idle kinds form a closed cycle, so calling next twice returns to the start.
    EXPECT_EQ(ChatInputBarIdleKindExtension::next(ChatInputBarIdleKind::text), ChatInputBarIdleKind::speech);
    EXPECT_EQ(ChatInputBarIdleKindExtension::next(ChatInputBarIdleKind::speech), ChatInputBarIdleKind::text);
}

TEST_F(ChatEnumsTest, WrittenToJsonByName) {
    SerializerRegistry registry;
    // Both enums are registered before the registry is asked to read or write them.
    registry.addEnum<ChargeTimeKind>();
    registry.addEnum<ChargePanelAboveOption>();
    // The enumerator name is the JSON value, so the spelling "yestoday" belongs to the data
    // format; renaming the enumerator would change what can be read back.
    EXPECT_EQ(registry.deserialize<ChargeTimeKind>(Json("yestoday")), ChargeTimeKind::yestoday);
    EXPECT_EQ(registry.serialize(ChargePanelAboveOption::cashier), Json("cashier"));
    // An unknown name and a number are both refused with an exception, so an index never passes
    // for a name.
    EXPECT_ANY_THROW(registry.deserialize<ChargeTimeKind>(Json("tomorrow")));
    EXPECT_ANY_THROW(registry.deserialize<ChargeTimeKind>(Json(1)));
}

}  // namespace
