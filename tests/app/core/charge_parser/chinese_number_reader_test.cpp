#include "app/core/charge_parser/charge_amount_limit.h"
#include "app/core/charge_parser/charge_parser_words.h"
#include "app/core/charge_parser/chinese_number_reader.h"
#include "app/core/charge_parser/ledger_text_log.h"
#include "common/utils/logger/filtered_logger.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

std::optional<Decimal> readAmount(const QString& text) {
    return ChineseNumberReader::read(text, ChargeParserWords::currencyNames());
}

TEST(ChineseNumberReaderTest, Readings) {
    const std::pair<const char*, std::optional<const char*>> cases[] = {
        {"二十五", "25"},
        {"三百五", "350"},
        {"十", "10"},
        {"十二", "12"},
        {"35", "35"},
        {"12.5", "12.5"},
        {"五角三分", "0.53"},
        {"四毛五", "0.45"},
        {"三角", "0.3"},
        {"35元", "35"},
        {"35 美元", "35"},
        {"3块5", "3.5"},
        {"一百二十三块四毛五", "123.45"},
        {"三点一四", "3.14"},
        {"五十万", "500000"},
        {"十二万三千", "123000"},
        {"1.5万", "15000"},
        // 零 in an integer part makes the next numeral a unit again; in a fraction it is a place.
        {"一百零五", "105"},
        {"一千零五", "1005"},
        {"一千零五十", "1050"},
        {"三块零五", "3.05"},
        // One numeral after 万 or 亿 counts in the next lower unit, a digit as the numeral it stands for.
        {"一万二", "12000"},
        {"三亿五", "350000000"},
        {"一万二千", "12000"},
        {"一万零五", "10005"},
        {"一万二块五", "12000.5"},
        {"1万2", "12000"},
        {"1万2千", "12000"},
        {"3亿5", "350000000"},
        {"1万零5", "10005"},
        // What stands before 亿 is a number with its own 万; what follows 亿 may hold 万 again.
        {"十二万亿", "12000000000000"},
        {"九十九万九千九百九十九亿", "99999900000000"},
        {"一万亿", "1000000000000"},
        {"一亿二千万", "120000000"},
        {"三亿零五万", "300050000"},
        {"1.5亿", "150000000"},
        // Characters outside the tables make their part 0; nothing to read gives none.
        {"两", "0"},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {"元", std::nullopt},
        // At most 14 digits before the point.
        {"99999999999999", "99999999999999"},
        {"100000000000000", std::nullopt},
        {"99999999999999999999元", std::nullopt},
        {"99999999999999.995", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<Decimal> value = readAmount(QString::fromUtf8(text));
        if (!expected) {
            EXPECT_FALSE(value) << text;
        } else {
            ASSERT_TRUE(value) << text;
            // Exact decimals: the text is the shortest one, no binary remainders.
            EXPECT_EQ(value->toString(), QString::fromLatin1(*expected)) << text;
        }
    }
}

TEST(ChineseNumberReaderTest, WordTables) {
    EXPECT_EQ(ChargeParserWords::currencyNames(),
              QString::fromUtf8("CNY USD EUR JPY GBP 美元 欧元 日元 英磅 元 ¥ $ € £ 块").split(u' '));
    {
        LanguageScope zh(QStringLiteral("zh"));
        EXPECT_EQ(ChargeParserWords::timeNames().keys(), QString::fromUtf8("自定义 现在 昨天 前天 今天").split(u' '));
    }
    LanguageScope en(QStringLiteral("en"));
    const auto english = ChargeParserWords::timeNames();
    EXPECT_EQ(english.keys(), QString::fromUtf8("2 days ago|yesterday|custom|now|今天|昨天|前天").split(u'|'));
    EXPECT_EQ(english.entries()[0].second, ChargeTimeKind::beforeYestoday);
    EXPECT_EQ(english.entries()[5].second, ChargeTimeKind::yestoday);
}

TEST(ChargeAmountLimitTest, FourteenCharactersBeforeThePoint) {
    EXPECT_TRUE(ChargeAmountLimit::accepts(*Decimal::parse(std::string_view("99999999999999.994"))));
    EXPECT_FALSE(ChargeAmountLimit::accepts(*Decimal::parse(std::string_view("99999999999999.995"))));
    EXPECT_TRUE(ChargeAmountLimit::accepts(*Decimal::parse(std::string_view("-9999999999999"))));
    EXPECT_FALSE(ChargeAmountLimit::accepts(*Decimal::parse(std::string_view("-10000000000000"))));
}

TEST(LedgerTextLogTest, DevelopBuildsOnly) {
    auto logger = std::make_shared<RecordingLogger>();
    LogScope scope(true, logger);
    const bool before = Filter::passAllLevels();
    Filter::setPassAllLevels(true);
    logLedgerText(QStringLiteral("早餐 12"));
    Filter::setPassAllLevels(false);
    logLedgerText(QStringLiteral("午餐 35"));
    Filter::setPassAllLevels(before);
    EXPECT_EQ(logger->texts(LogLevel::debug), QStringList{QStringLiteral("早餐 12")});
    EXPECT_FALSE(Log::lastLogs().contains(QStringLiteral("午餐")));
}

}  // namespace
