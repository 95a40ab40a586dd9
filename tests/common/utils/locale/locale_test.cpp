/*
 * Checks how a locale setting and the platform's language resolve to "zh" or "en", and how titles,
 * message lookup, joined texts and number formats follow the result. The larger tests are tables:
 * a row's setting goes in through `use`, then the function under test runs and its result is
 * compared. The setting and the message sets are static state shared between tests, so the fixture
 * restores the setting and the current set afterwards.
 */
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/locale/localization_const.h"
#include "common/utils/runtime/service_registry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Sets the locale setting and the operating system's language for one test.
class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override {
        LocaleUtil::storeLocaleConfig(QStringLiteral("auto"));
        LocaleMessages::setup(QStringLiteral("zh"));
    }
    // May be called again for the next row of a table, as put replaces the source registered
    // before. The default platform serves tests that care about the setting alone.
    void use(const QString& setting, const QString& platform = QStringLiteral("zh_CN")) {
        LocaleUtil::storeLocaleConfig(setting);
        ServiceRegistry::instance().put(
            std::make_shared<LocaleUtil::PlatformLocaleNameSource>(LocaleUtil::PlatformLocaleNameSource{[platform] { return platform; }}));
    }

    // The source `use` registers goes with the test.
    ScopedService<LocaleUtil::PlatformLocaleNameSource> source{std::shared_ptr<LocaleUtil::PlatformLocaleNameSource>()};
};

TEST_F(LocaleTest, SettingResolvesToASupportedLanguage) {
    struct Case {
        QString setting;
        QString platform;
        QString language;
    };
    // An explicit "en" or "zh" beats the platform. The region and the case do not count, so
    // "EN_us" gives "en". What is not supported ends at "zh": "fr" does so even on an "en"
    // platform, because an unknown setting does not pass the choice on.
    const std::vector<Case> cases = {
        {"auto", "ja", "zh"},     {"auto", "en", "en"},    {"auto", "en_US", "en"}, {"", "en_GB", "en"},
        {"auto", "zh_TW", "zh"},  {"auto", "C", "zh"},     {"en", "zh", "en"},      {"zh", "en", "zh"},
        {"EN_us", "zh", "en"},    {"fr", "en", "zh"},      {"_en", "en", "zh"},
    };
    for (const auto& c : cases) {
        use(c.setting, c.platform);
        EXPECT_EQ(LocaleUtil::getLocaleName(LocaleUtil::localeConfig()), c.language)
            << c.setting.toStdString() << " on " << c.platform.toStdString();
        EXPECT_EQ(LocaleUtil::isZH(), c.language == QLatin1String("zh"));
        EXPECT_EQ(LocaleUtil::getLocale(c.setting).language(),
                  c.language == QLatin1String("zh") ? QLocale::Chinese : QLocale::English);
    }
}

TEST_F(LocaleTest, TitlesNameTheAutomaticChoiceInTheResolvedLanguage) {
    use(QStringLiteral("auto"), QStringLiteral("en_US"));
    // The first argument decides the language in which "auto" is titled, the second is the setting
    // to title. On this en_US platform a first argument of "auto" resolves to English, hence
    // "System". The two languages keep their own names either way.
    EXPECT_EQ(LocaleUtil::getLocaleTitle(QStringLiteral("auto"), QStringLiteral("auto")), QStringLiteral("System"));
    EXPECT_EQ(LocaleUtil::getLocaleTitle(QStringLiteral("zh"), QStringLiteral("auto")), QStringLiteral("跟随系统"));
    EXPECT_EQ(LocaleUtil::getLocaleTitle(QStringLiteral("auto"), QStringLiteral("zh")), QStringLiteral("简体中文"));
    EXPECT_EQ(LocaleUtil::getLocaleTitle(QStringLiteral("zh"), QStringLiteral("en")), QStringLiteral("English"));
    EXPECT_EQ(LocalizationConst::supportedLocales().size(), 2);
    EXPECT_EQ(LocalizationConst::supportedLocales().front().language(), QLocale::Chinese);
    EXPECT_TRUE(LocalizationConst::isZH(QStringLiteral("ZH_cn")));
    EXPECT_TRUE(LocalizationConst::isEN(QStringLiteral("en-GB")));
    EXPECT_FALSE(LocalizationConst::isEN(QStringLiteral("zh")));
}

TEST_F(LocaleTest, LookupFallsBackToTheOtherLanguageThenTheDefaultThenTheKey) {
    LocaleMessages::set(QStringLiteral("t.zhOnly"), {{QStringLiteral("zh"), QStringLiteral("只有中文")}});
    LocaleMessages::set(QStringLiteral("t.enOnly"), {{QStringLiteral("en"), QStringLiteral("only English")}});
    // The std::nullopt stored for English counts as an entry with an empty text, so looking up
    // "t.emptyEn" in English stops there and does not go on to the Chinese one.
    LocaleMessages::setAll({{QStringLiteral("t.both"), {{QStringLiteral("zh"), QStringLiteral("两种")},
                                                         {QStringLiteral("en"), QStringLiteral("both")}}},
                            {QStringLiteral("t.emptyEn"), {{QStringLiteral("zh"), QStringLiteral("有")},
                                                            {QStringLiteral("en"), std::nullopt}}}});
    struct Case {
        QString language;
        QString key;
        // Present and absent defaults differ: for the unknown "t.none", QString() gives an empty
        // text, while std::nullopt lets the lookup go on to the key itself.
        std::optional<QString> defaultValue;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"en", "t.zhOnly", std::nullopt, "只有中文"}, {"zh", "t.enOnly", std::nullopt, "only English"},
        {"zh", "t.both", std::nullopt, "两种"},        {"en", "t.both", std::nullopt, "both"},
        {"en", "t.emptyEn", std::nullopt, ""},         {"zh", "t.none", QStringLiteral("默认"), "默认"},
        {"en", "t.none", std::nullopt, "t.none"},       {"en", "t.none", QString(), ""},
    };
    for (const auto& c : cases) {
        use(c.language);
        EXPECT_EQ(LocaleMessages::get(c.key, c.defaultValue), c.expected)
            << c.language.toStdString() << " " << c.key.toStdString();
    }
    // A single set does not fall back: a key given only in Chinese is absent here, although get
    // finds a text for it.
    EXPECT_FALSE(LocaleMessages::messagesEn()[QStringLiteral("t.zhOnly")].has_value());
    EXPECT_EQ(LocaleMessages::messagesEn()[QStringLiteral("t.emptyEn")], QString());
}

TEST_F(LocaleTest, SetupChoosesTheCurrentSet) {
    LocaleMessages::setup(QStringLiteral("en"));
    EXPECT_FALSE(LocaleMessages::isCurrentZh());
    EXPECT_EQ(LocaleMessages::currentCode(), QStringLiteral("en"));
    // Addresses are compared, so current() has to hand out the shared English set itself and not a
    // copy.
    EXPECT_EQ(&LocaleMessages::current(), static_cast<LocaleMessagesBase*>(&LocaleMessages::messagesEn()));
    LocaleMessages::setup(QStringLiteral("zh_CN"));  // only exactly "zh" is Chinese
    EXPECT_FALSE(LocaleMessages::isCurrentZh());
    LocaleMessages::setup(QStringLiteral("zh"));
    EXPECT_TRUE(LocaleMessages::isCurrentZh());
    // Asked for while the Chinese set is current: the English class answers in English regardless.
    EXPECT_EQ(LocaleMessagesEn::Family(), QStringLiteral("Account"));
}

TEST_F(LocaleTest, JoinTextsPutsBlanksOnlyNextToLettersInEnglish) {
    struct Case {
        QString language;
        QStringList texts;
        QString expected;
    };
    // In English a blank goes between two neighbours when at least one is made of letters: "3" and
    // "items" get one, "3" and "4" do not. Null and empty texts are dropped, so "a" and "b" with
    // two of them in between get a single blank. Chinese joins without blanks.
    const std::vector<Case> cases = {
        {"en", {"3", "items"}, "3 items"},
        {"en", {"items", "3"}, "items 3"},
        {"en", {"3", "4"}, "34"},
        {"en", {"(", "a", ")"}, "( a )"},
        {"en", {"only"}, "only"},
        {"en", {"a", QString(), "", "b"}, "a b"},
        {"zh", {"3", "笔", "items"}, "3笔items"},
        {"en", {}, ""},
    };
    for (const auto& c : cases) {
        use(c.language);
        EXPECT_EQ(joinTexts(c.texts), c.expected) << c.texts.join('|').toStdString();
    }
    use(QStringLiteral("zh"));
    EXPECT_EQ(joinTexts({QStringLiteral("3"), QStringLiteral("items")}, QStringLiteral("en")), QStringLiteral("3 items"));
}

TEST_F(LocaleTest, SmallTextsFollowTheLanguage) {
    use(QStringLiteral("zh"));
    EXPECT_EQ(branketText({QStringLiteral("共"), QStringLiteral("3")}), QStringLiteral("（共3）"));
    EXPECT_EQ(preCommaText(QStringLiteral("备注")), QStringLiteral("，备注"));
    EXPECT_EQ(quotedText(QStringLiteral("家")), QStringLiteral("“家”"));
    EXPECT_EQ(settingTitle(QStringLiteral("账本")), QStringLiteral("账本设置"));
    EXPECT_EQ(statisticsTitle(QStringLiteral("账本")), QStringLiteral("账本统计"));
    use(QStringLiteral("en"));
    EXPECT_EQ(branketText({QStringLiteral("total"), QStringLiteral("3")}), QStringLiteral("(total 3)"));
    EXPECT_EQ(preCommaText(QStringLiteral("note")), QStringLiteral(", note"));
    // A null text adds no lone comma, whereas quotedText below still gives its pair of quotes.
    EXPECT_EQ(preCommaText(QString()), QString());
    EXPECT_EQ(quotedText(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(settingTitle(QStringLiteral("Ledger")), QStringLiteral("Ledger Settings"));
    EXPECT_EQ(statisticsTitle(QStringLiteral("Ledger")), QStringLiteral("Ledger Statistics"));
}

// Both checks look at plain ASCII: "é" is no English letter, and the minus sign makes "-1" fail as
// a number.
TEST_F(LocaleTest, TextClassTests) {
    const std::vector<std::tuple<QString, bool, bool>> cases = {
        // text, isIntText, isEnText
        {"", false, true},      {"0123", true, false}, {"12a", false, false}, {"abcXYZ", false, true},
        {"ab c", false, false}, {"中文", false, false}, {"-1", false, false},  {"é", false, false},
    };
    for (const auto& [text, intText, enText] : cases) {
        EXPECT_EQ(isIntText(text), intText) << text.toStdString();
        EXPECT_EQ(isEnText(text), enText) << text.toStdString();
    }
}

TEST_F(LocaleTest, FormatNumberUsesTheUnitsOfTheLanguage) {
    struct Case {
        QString language;
        std::optional<double> value;
        int fracLen;
        // Overrides the number of decimals for scaled values: 25000 in Chinese is 2.5万 with 1 here
        // and 2.50万 without. In English the "tn" unit goes by fracLen instead, so 1.25e12 with
        // fracLen 1 gives "1.2tn" although 3 stands here.
        std::optional<int> bigFracLen;
        QString expected;
    };
    // The unit is chosen by magnitude, so -25000 becomes -2.50万, while 9999 stays below that unit.
    // A whole quotient drops its decimals: 3000 gives "3k", 1500 gives "1.50k". Without
    // bigFracLen, 亿 and 兆 show three decimals and "m" two instead of fracLen. A minus sign needs a
    // digit other than zero after rounding: -0.004 gives "0.00", -0.005001 gives "-0.01".
    const std::vector<Case> cases = {
        {"zh", 20000, 2, std::nullopt, "2万"},
        {"zh", 25000, 2, std::nullopt, "2.50万"},
        {"zh", 150000000, 2, std::nullopt, "1.500亿"},
        {"zh", 1.5e12, 0, std::nullopt, "1.500兆"},
        {"zh", 3e12, 2, std::nullopt, "3兆"},
        {"zh", 9999, 2, std::nullopt, "9999"},
        {"zh", -25000, 2, std::nullopt, "-2.50万"},
        {"zh", 25000, 2, 1, "2.5万"},
        {"zh", 3, 2, std::nullopt, "3"},
        {"zh", 3.14159, 2, std::nullopt, "3.14"},
        {"en", 1500, 2, std::nullopt, "1.50k"},
        {"en", 3000, 2, std::nullopt, "3k"},
        {"en", 2500000, 0, std::nullopt, "2.50m"},
        {"en", 4e9, 2, std::nullopt, "4bn"},
        {"en", 1.5e12, 0, std::nullopt, "2tn"},
        {"en", 1.25e12, 1, 3, "1.2tn"},
        {"en", 3, 2, std::nullopt, "3"},
        {"en", 3.14159, 2, std::nullopt, "3.14"},
        {"en", 999.5, 1, std::nullopt, "999.5"},
        {"en", std::nullopt, 2, std::nullopt, "-"},
        // Zero has no sign, whatever it was rounded from.
        {"en", -0.0, 2, std::nullopt, "0"},
        {"en", -0.00001, 2, std::nullopt, "0"},
        {"en", -0.004, 2, std::nullopt, "0.00"},
        {"zh", -0.4, 0, std::nullopt, "0"},
        {"en", -0.005001, 2, std::nullopt, "-0.01"},
    };
    for (const auto& c : cases) {
        use(c.language);
        EXPECT_EQ(formatNumber(c.value, c.fracLen, c.bigFracLen, QStringLiteral("-")), c.expected)
            << c.language.toStdString() << " " << (c.value ? *c.value : NAN);
    }
}

}  // namespace
