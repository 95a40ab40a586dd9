#include "app/utils/currency/currency_service.h"
#include "app/utils/currency/format_money.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrencyServiceTest, FindsByUpperCaseCode) {
    CurrencyService service;
    service.setCurrencies({
        Currency{.code = "usd", .codeCn = "美元", .name = "US Dollar", .nameCn = "美国美元", .symbol = "$"},
        Currency{.name = "no code"},
    });
    EXPECT_EQ(service.size(), 1);
    ASSERT_TRUE(service.findByCode(QStringLiteral("Usd")));
    EXPECT_EQ(service.findByCode(QStringLiteral("USD"))->symbol, QStringLiteral("$"));
    EXPECT_FALSE(service.findByCode(QStringLiteral("XXX")));
    EXPECT_FALSE(service.findByCode(std::nullopt));
}

TEST(FormatMoneyTest, PatternAndDefaults) {
    struct Case {
        QVariant value;
        QVariant defaultValue;
        const char* expected;
    };
    const Case cases[] = {
        {12.5, QStringLiteral("-"), "12.50"},
        {1234567.891, QStringLiteral("-"), "1,234,567.89"},
        {999.999, QStringLiteral("-"), "1,000.00"},
        {-3, QStringLiteral("-"), "-3.00"},
        {-1234.5, QStringLiteral("-"), "-1,234.50"},
        {-0.001, QStringLiteral("-"), "0.00"},
        {0, QStringLiteral("-"), "0.00"},
        {QStringLiteral("100000"), QStringLiteral("-"), "100,000.00"},
        {QVariant(), QStringLiteral("-"), "-"},
        {QStringLiteral("abc"), QStringLiteral("-"), "-"},
        {QVariant(), 0, "0.00"},
        {QStringLiteral("abc"), 0, "0.00"},
        {QVariant(), 7, "7.00"},
        // Rounded once, half away from zero, from the number as written (1.005 is not 1.00499...).
        {1.005, QStringLiteral("-"), "1.01"},
        {-2.345, QStringLiteral("-"), "-2.35"},
        {QStringLiteral("1234.565"), QStringLiteral("-"), "1,234.57"},
        {QStringLiteral("0x1F"), QStringLiteral("-"), "31.00"},
        {QVariant::fromValue(*Money::parse(std::string_view("98765432109876543.215"))), QStringLiteral("-"),
         "98,765,432,109,876,543.22"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatMoney(c.value, c.defaultValue), QString::fromUtf8(c.expected)) << c.value.toString().toStdString();
    }
    EXPECT_EQ(formatMoney(QVariant()), QStringLiteral("-"));
}

}  // namespace
