/*
 * Checks how a currency record is made from a code, turned into symbols, names and sentences, and
 * written as JSON. The texts depend on the current language: tests expect Chinese until they call
 * useLanguage, and the switch holds for the lines after it, so the order of the checks matters.
 * Codes outside the known list are covered throughout, since the text helpers show something for
 * them instead of failing.
 */
#include "app/core/network_api/charge/charge_currency.h"
#include "tests/app/core/network_api/family_fixture.h"

namespace {

using Json = nlohmann::ordered_json;
using CC = ChargeCurrencyExtension;

// Adds nothing to FamilyFixture; it gives these tests a suite name of their own.
class ChargeCurrencyTest : public FamilyFixture {};

TEST_F(ChargeCurrencyTest, CreateAndTryCreate) {
    // create turns the code into capitals, so usd and USD make equal records with equal hashes.
    EXPECT_EQ(CC::create(QStringLiteral("usd")).code(), QStringLiteral("USD"));
    EXPECT_FALSE(CC::create(std::nullopt).code());
    EXPECT_EQ(CC::create(QStringLiteral("usd")), CC::create(QStringLiteral("USD")));
    EXPECT_EQ(CC::create(QStringLiteral("usd")).hashCode(), CC::create(QStringLiteral("USD")).hashCode());

    EXPECT_EQ(CC::tryCreate(QStringLiteral("eur")), CC::create(QStringLiteral("EUR")));
    // tryCreate refuses a code that is not listed, whereas create makes a record for ZZZ all the
    // same, as the symbol check further down relies on.
    EXPECT_FALSE(CC::tryCreate(QStringLiteral("ZZZ")));
    EXPECT_FALSE(CC::tryCreate(std::nullopt));

    EXPECT_EQ(chargeCurrencyCNY().toJson(), QStringLiteral(R"({"code":"CNY"})"));
    // The addresses are compared: the default is the same object as CNY, not an equal copy.
    EXPECT_EQ(&chargeCurrencyDefaultValue(), &chargeCurrencyCNY());
    QStringList favorites;
    for (const ChargeCurrency& c : CC::favoriteCurrencies()) {
        favorites.append(*c.code());
    }
    // The order is part of the check, not just the set of codes.
    EXPECT_EQ(favorites, (QStringList{"CNY", "USD", "EUR", "JPY", "GBP"}));
}

TEST_F(ChargeCurrencyTest, CodeTexts) {
    // symbol
    EXPECT_EQ(CC::codeToSymbol(QStringLiteral("usd")), QStringLiteral("$"));
    EXPECT_EQ(CC::codeToSymbol(QStringLiteral("jpy")), QStringLiteral("¥"));
    // An unknown code stands in for its own symbol, and a missing code gives an empty text.
    EXPECT_EQ(CC::codeToSymbol(QStringLiteral("ZZZ")), QStringLiteral("ZZZ"));
    EXPECT_EQ(CC::codeToSymbol(std::nullopt), QString());
    // short text
    EXPECT_EQ(CC::codeToText(QStringLiteral("USD")), QStringLiteral("美元"));
    // Passing false asks for the code even though the language is Chinese.
    EXPECT_EQ(CC::codeToText(QStringLiteral("USD"), false), QStringLiteral("USD"));
    EXPECT_EQ(CC::codeToText(QStringLiteral("azn")), QStringLiteral("AZN"));  // listed, no Chinese name
    // An unlisted code comes back exactly as given, in small letters, while the listed azn is
    // shown in capitals.
    EXPECT_EQ(CC::codeToText(QStringLiteral("zzz")), QStringLiteral("zzz"));
    EXPECT_EQ(CC::codeToText(std::nullopt), QStringLiteral("-"));
    // name
    EXPECT_EQ(CC::codeToName(QString()), QString());
    EXPECT_EQ(CC::codeToName(std::nullopt), QString());
    EXPECT_EQ(CC::codeToName(QStringLiteral("CNY")), QStringLiteral("人民币"));
    EXPECT_EQ(CC::codeToName(QStringLiteral("USD")), QStringLiteral("美元"));  // no Chinese name: Chinese code
    // With true the name in the other language follows the first one. If one of them does not
    // exist, the other stands alone, as for AZN.
    EXPECT_EQ(CC::codeToName(QStringLiteral("CNY"), true), QStringLiteral("人民币 China Yuan Renminbi"));
    EXPECT_EQ(CC::codeToName(QStringLiteral("AZN"), true), QStringLiteral("Azerbaijani Manat"));
    EXPECT_EQ(CC::codeToName(QStringLiteral("ZZZ"), true), QStringLiteral("ZZZ"));
    // From here on the expected order turns round: English first, Chinese second.
    useLanguage("en");
    EXPECT_EQ(CC::codeToText(QStringLiteral("USD")), QStringLiteral("USD"));
    EXPECT_EQ(CC::codeToName(QStringLiteral("USD")), QStringLiteral("United States Dollar"));
    EXPECT_EQ(CC::codeToName(QStringLiteral("USD"), true), QStringLiteral("United States Dollar 美元"));

    const ChargeCurrency usd = CC::create(QStringLiteral("USD"));
    EXPECT_EQ(ChatCurrencyExtension::toSymbolText(usd), QStringLiteral("$ USD"));
    EXPECT_EQ(ChatCurrencyExtension::toTextSymbol(usd), QStringLiteral("USD $"));
    // The flag asks for the Chinese text although the language is English at this point.
    EXPECT_EQ(ChatCurrencyExtension::toSymbolText(usd, true), QStringLiteral("$ 美元"));
    // Symbol and text of an unknown code are the same, so it is written once and not as ZZZ ZZZ.
    EXPECT_EQ(ChatCurrencyExtension::toSymbolText(CC::create(QStringLiteral("ZZZ"))), QStringLiteral("ZZZ"));
    EXPECT_EQ(ChatCurrencyExtension::toCurrency(usd)->name(), QStringLiteral("United States Dollar"));
}

TEST_F(ChargeCurrencyTest, ExchangeRateSentence) {
    const ChargeCurrency usd = CC::create(QStringLiteral("usd"));
    // Without a rate there is no sentence at all, not one with a rate of 1.
    EXPECT_FALSE(ChatCurrencyExtension::getExchangeRateDesc(usd, chargeCurrencyCNY()));
    // Rate 2 means 1 USD is 2 CNY; the second half is the inverse, 1 / 2 = 0.500, and all four
    // numbers have three decimals.
    const ChargeCurrency rated = usd.rebuild([](auto& b) { b.rate() = Decimal(2); });
    useLanguage("en");
    EXPECT_EQ(ChatCurrencyExtension::getExchangeRateDesc(rated, chargeCurrencyCNY()),
              QStringLiteral("1.000USD = 2.000CNY, 0.500USD = 1.000CNY"));
    useLanguage("zh");
    EXPECT_EQ(ChatCurrencyExtension::getExchangeRateDesc(rated, chargeCurrencyCNY()),
              QStringLiteral("1.000美元 = 2.000元, 0.500美元 = 1.000元"));
}

TEST_F(ChargeCurrencyTest, CompareText) {
    const ChargeCurrency charge = CC::create(QStringLiteral("USD")).rebuild([](auto& b) {
        b.money() = money("1234.5");
        b.equation() = "1000+234.5";
        b.rate() = money("7.1234");
    });
    // Money gets a thousands separator and two decimals, and the rate is cut to three: 7.1234
    // shows as 7.123. The expression is copied as typed.
    EXPECT_EQ(ChatCurrencyExtension::getCompareText(charge),
              QStringLiteral("USD $1,234.50\r\n汇率:7.123\r\n算式:1000+234.5"));
    useLanguage("en");
    const ChargeCurrency bare = CC::create(QStringLiteral("USD"));
    // Missing money shows as a dash and a missing rate as 1.000, while a missing expression leaves
    // its label with nothing after it.
    EXPECT_EQ(ChatCurrencyExtension::getCompareText(bare), QStringLiteral("USD -\r\nExchange rate:1.000\r\nExpression:"));
}

TEST_F(ChargeCurrencyTest, JsonForm) {
    const ChargeCurrency charge = ChargeCurrency::fromMap(Json::parse(R"({"code":"USD","money":5,"rate":7.1})"));
    EXPECT_EQ(charge.money(), Money(5));
    // The whole number 5 is written back as 5.0, so the text changes although the value is equal.
    // The equation was never set and is left out.
    EXPECT_EQ(charge.toJson(), QStringLiteral(R"({"code":"USD","money":5.0,"rate":7.1})"));
    EXPECT_EQ(ChargeCurrency::fromJson(charge.toJson()), charge);
    EXPECT_FALSE(ChargeCurrency::fromCache(QStringLiteral("{not json")));
}

}  // namespace
