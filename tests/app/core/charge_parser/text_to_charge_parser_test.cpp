#include "app/generated/l10n.h"
#include "app/core/charge_parser/room/room_charge_parser.h"
#include "app/core/charge_parser/text_to_charge_parser.h"
#include "common/utils/logger/filtered_logger.h"
#include "tests/support/log_scope.h"
#include "tests/support/language_scope.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The message set and the catalogue of one language for a test's scope.
class ParserLanguage {
public:
    explicit ParserLanguage(const char* code) : _scope(QString::fromLatin1(code)) { load(code); }
    ~ParserLanguage() { load(_before); }

private:
    static void load(const char* code) { S::load(CatalogueLocale{QString::fromLatin1(code), std::nullopt, std::nullopt}); }
    const char* _before = "zh";
    LanguageScope _scope;
};

ChargeResponseCategoryItem categoryNode(ChargeKind kind, const QString& name, const QString& key, qint64 iconId,
                                        std::vector<ChargeResponseCategoryItem> children = {}) {
    return ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& b) {
        b.type() = ChargeKindExtension::index(kind);
        b.categoryName() = name;
        b.categoryKey() = key;
        b.iconId() = iconId;
        if (!children.empty()) {
            b.children() = ImmutableList<ChargeResponseCategoryItem>(std::move(children));
        }
    });
}

// The ledger of the tests: expense 餐饮 → 早餐, 午餐, 买菜 (and 午饭 when asked); income 收入 → 工资,
// 理财收入; the shop 便利店 and the project 装修.
ChargeResponseCategoryList ledgerCategories(bool withLunchAlias = false) {
    const ChargeKind out = ChargeKind::expense;
    const ChargeKind in = ChargeKind::income;
    std::vector<ChargeResponseCategoryItem> meals{
        categoryNode(out, QStringLiteral("早餐"), QStringLiteral("food_breakfast"), 11),
        categoryNode(out, QStringLiteral("午餐"), QStringLiteral("food_lunch"), 12),
        categoryNode(out, QStringLiteral("买菜"), QStringLiteral("food_groceries"), 13),
    };
    if (withLunchAlias) {
        meals.push_back(categoryNode(out, QStringLiteral("午饭"), QStringLiteral("food_lunch2"), 14));
    }
    return ChargeResponseCategoryList([&](ChargeResponseCategoryListBuilder& b) {
        b.list() = ImmutableList<ChargeResponseCategoryItem>({
            categoryNode(out, QStringLiteral("支出"), QStringLiteral("expense"), 1,
                         {categoryNode(out, QStringLiteral("餐饮"), QStringLiteral("food"), 10, meals)}),
            categoryNode(in, QStringLiteral("收入"), QStringLiteral("income"), 2,
                         {categoryNode(in, QStringLiteral("收入"), QStringLiteral("salary_group"), 20,
                                       {categoryNode(in, QStringLiteral("工资"), QStringLiteral("salary"), 21),
                                        categoryNode(in, QStringLiteral("理财收入"), QStringLiteral("invest"), 22)})}),
        });
    });
}

const QDate kToday(2025, 3, 31);

TextToChargeParser ledgerParser(bool withLunchAlias = false) {
    return TextToChargeParser(ledgerCategories(withLunchAlias), {}, kToday, {QStringLiteral("装修")},
                              {QStringLiteral("便利店")});
}

struct Expected {
    const char* sentence;
    bool checkFormat;
    bool isCharge;
    ChargeKind kind;
    ChargeTimeKind time;
    const char* amount;
    const char* category;  // "" for none
    const char* shop;
    const char* project;
    const char* memo;
    bool lunchAlias = false;
};

void expectCharge(const Expected& e, const std::optional<ChatMessageChargeItem>& charge) {
    const std::string row = e.sentence;
    ASSERT_EQ(charge.has_value(), e.isCharge) << row;
    if (!charge) {
        return;
    }
    const auto text = [](const std::optional<QString>& value) { return value.value_or(QString()).toStdString(); };
    EXPECT_EQ(charge->chargeKind(), e.kind) << row;
    EXPECT_EQ(charge->chargeTimeKind(), e.time) << row;
    const int daysBefore = e.time == ChargeTimeKind::yestoday ? 1 : e.time == ChargeTimeKind::beforeYestoday ? 2 : 0;
    EXPECT_EQ(charge->chargeUTCTime(), kToday.addDays(-daysBefore).startOfDay().toUTC()) << row;
    // Exact: the amount's own text, no binary remainder.
    EXPECT_EQ(charge->chargeMoney().toString().toStdString(), e.amount) << row;
    EXPECT_EQ(text(charge->categoryName()), e.category) << row;
    EXPECT_EQ(text(charge->chargeShop()), e.shop) << row;
    EXPECT_EQ(text(charge->chargeProject()), e.project) << row;
    EXPECT_EQ(text(charge->chargeDesc()), e.memo) << row;
}

// Each sentence through a parser of its own, as the chat room makes one per sentence.
template <std::size_t N>
void expectSentences(const Expected (&cases)[N]) {
    for (const Expected& e : cases) {
        TextToChargeParser parser = ledgerParser(e.lunchAlias);
        expectCharge(e, parser.tryParse(QString::fromUtf8(e.sentence), e.checkFormat));
    }
}

TEST(TextToChargeParserTest, Sentences) {
    ParserLanguage zh("zh");
    using K = ChargeKind;
    using T = ChargeTimeKind;
    const Expected cases[] = {
        // Everything recognised: an empty memo.
        {"记账，昨天午餐35元", true, true, K::expense, T::yestoday, "35", "午餐", "", "", ""},
        // Shop found without its header, category inside the text, the amount before the currency
        // name (the 5 after 块 is left over, so the memo is the sentence).
        {"帮我记一笔在便利店买菜花了128块5", true, true, K::expense, T::now, "128", "买菜", "便利店", "",
         "在便利店买菜花了128块5"},
        {"收入工资一万二", true, true, K::income, T::now, "12000", "工资", "", "", ""},
        // A spoken sentence without a trigger or kind word is no charge; asked for, it is one.
        {"午饭35", true, false, K::expense, T::now, "", "", "", "", ""},
        {"午饭35", false, true, K::expense, T::now, "0", "", "", "", "午饭35"},
        {"午饭35", false, true, K::expense, T::now, "35", "午饭", "", "", "", true},
        {"支出支出午餐20", true, true, K::expense, T::now, "20", "午餐", "", "", ""},
        // The total rule leaves its text in place, so the memo stays.
        {"记账合计35元午餐", true, true, K::expense, T::now, "35", "午餐", "", "", "合计35元午餐"},
        // A kind read first admits only its own categories.
        {"支出工资100", true, true, K::expense, T::now, "0", "", "", "", "支出工资100"},
        {"记账", true, true, K::expense, T::now, "0", "", "", "", ""},
        {"记账昨天买菜52.5元", true, true, K::expense, T::yestoday, "52.5", "买菜", "", "", ""},
        {"记账理财收入1000元", true, true, K::income, T::now, "1000", "理财收入", "", "", ""},
        // Headers: the value after "项目" or "商家", in its segment or the next.
        {"记账，项目装修，买菜200元", true, true, K::expense, T::now, "200", "买菜", "", "装修", ""},
        {"记账买菜，商家便利店，20", true, true, K::expense, T::now, "20", "买菜", "便利店", "", ""},
        {"记账买菜，商家，便利店，20", true, true, K::expense, T::now, "20", "买菜", "便利店", "", ""},
        {"记账前天早餐12.5", true, true, K::expense, T::beforeYestoday, "12.5", "早餐", "", "", ""},
        {"记一笔早餐$5", true, true, K::expense, T::now, "5", "早餐", "", "", ""},
        // 两 is no numeral.
        {"记账早餐两元", true, true, K::expense, T::now, "0", "早餐", "", "", "早餐两元"},
        {"记账午餐三角", true, true, K::expense, T::now, "0.3", "午餐", "", "", ""},
        {"记账午餐一千零五", true, true, K::expense, T::now, "1005", "午餐", "", "", ""},
        // Segments keep their blanks: the time word after a blank is not at a start.
        {"记账 昨天 买菜 52.5元", true, true, K::expense, T::now, "52.5", "买菜", "", "", "昨天 买菜 52.5元"},
        {"hello", true, false, K::expense, T::now, "", "", "", "", ""},
        // Amounts beyond 14 integer digits are not read.
        {"记账99999999999999999999元", true, true, K::expense, T::now, "0", "", "", "", "99999999999999999999元"},
        {"记账早餐99999999999999元", true, true, K::expense, T::now, "99999999999999", "早餐", "", "", ""},
        {"，。记账，今天晚上吃饭用了二十五块", true, true, K::expense, T::now, "25", "", "", "",
         "今天晚上吃饭用了二十五块"},
    };
    expectSentences(cases);
}

TEST(TextToChargeParserTest, EnglishTimeWordsAndHeaders) {
    ParserLanguage en("en");
    using K = ChargeKind;
    using T = ChargeTimeKind;
    const Expected cases[] = {
        {"记账yesterday午餐35", true, true, K::expense, T::yestoday, "35", "午餐", "", "", ""},
        {"记账2 days ago早餐12", true, true, K::expense, T::beforeYestoday, "12", "早餐", "", "", ""},
        {"记账前天早餐12", true, true, K::expense, T::beforeYestoday, "12", "早餐", "", "", ""},
        {"记账custom早餐12", true, true, K::expense, T::custom, "12", "早餐", "", "", ""},
        {"Income工资100", true, true, K::income, T::now, "100", "工资", "", "", ""},
        {"记账早餐8，Shop便利店，Project装修", true, true, K::expense, T::now, "8", "早餐", "便利店", "装修", ""},
    };
    expectSentences(cases);
}

TEST(TextToChargeParserTest, ResultCarriesTheCategoryAndNothingElse) {
    ParserLanguage zh("zh");
    TextToChargeParser parser = ledgerParser();
    const auto charge = parser.tryParse(QStringLiteral("记账早餐12"), true);
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->categoryKey(), QStringLiteral("food_breakfast"));
    EXPECT_EQ(charge->categoryIconId(), 11);
    EXPECT_FALSE(charge->chargeMembers());
    EXPECT_FALSE(charge->chargeImages());
    EXPECT_FALSE(charge->chargeLocation());
    EXPECT_FALSE(charge->foreignCurrency());
    EXPECT_FALSE(charge->chargeCashier());

    // A second sentence starts afresh.
    const auto second = parser.tryParse(QStringLiteral("收入工资3块5"), true);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->chargeKind(), ChargeKind::income);
    EXPECT_EQ(second->categoryName(), QStringLiteral("工资"));
    EXPECT_EQ(second->chargeMoney().toString(), QStringLiteral("3.5"));

    // Without categories nothing is matched, and the amount is still read.
    TextToChargeParser bare(std::nullopt, {}, kToday, {}, {});
    const auto plain = bare.tryParse(QStringLiteral("记账早餐12"), true);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->categoryName());
    EXPECT_EQ(plain->chargeMoney(), Decimal(0));
    EXPECT_EQ(plain->chargeDesc(), QStringLiteral("早餐12"));

    EXPECT_EQ(TextToChargeParser::discardAllPunctuations(QStringLiteral("好，的。吗？呀！")), QStringLiteral("好的吗呀"));
}

TEST(TextToChargeParserTest, YesterdayIsTheCalendarDayAcrossSummerTime) {
    // 31 March 2025 in Berlin: the clocks went forward on the 30th, so 86 400 s before midnight is
    // 23:00 on the 29th.
    const QByteArray before = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    ASSERT_EQ(QDateTime(kToday, QTime(0, 0)).offsetFromUtc(), 2 * 3600);
    ASSERT_EQ(QDateTime(QDate(2025, 3, 29), QTime(12, 0)).offsetFromUtc(), 3600);
    ParserLanguage zh("zh");
    TextToChargeParser parser = ledgerParser();
    const auto charge = parser.tryParse(QStringLiteral("记账昨天早餐5"), true);
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->chargeUTCTime().toLocalTime(), QDateTime(QDate(2025, 3, 30), QTime(0, 0)));
    before.isNull() ? qunsetenv("TZ") : qputenv("TZ", before);
    tzset();
}

TEST(RoomChargeParserTest, ReadsWithTheRoomsDataAndLogsTheSentenceInDevelopOnly) {
    ParserLanguage zh("zh");
    TextToChargeInputs inputs;
    inputs.categories = ledgerCategories();
    inputs.today = kToday;
    inputs.shops = {QStringLiteral("便利店")};
    RoomChargeParser port;
    auto logger = std::make_shared<RecordingLogger>();
    LogScope scope(true, logger);
    const bool passAll = Filter::passAllLevels();

    Filter::setPassAllLevels(true);
    const auto charge = port.parseCharge(QStringLiteral("记账便利店早餐12"), true, inputs);
    ASSERT_TRUE(charge);
    EXPECT_EQ(charge->categoryName(), QStringLiteral("早餐"));
    EXPECT_EQ(charge->chargeShop(), QStringLiteral("便利店"));
    EXPECT_EQ(charge->chargeMoney(), Decimal(12));
    EXPECT_FALSE(port.parseCharge(QStringLiteral("你好"), true, inputs));
    EXPECT_TRUE(port.parseCharge(QStringLiteral("你好"), false, inputs));
    EXPECT_EQ(logger->texts(LogLevel::debug).filter(QStringLiteral("记账便利店早餐12")).size(), 1);

    // A product build keeps ledger text out of every log, the recent lines included.
    logger->lines.clear();
    Filter::setPassAllLevels(false);
    EXPECT_TRUE(port.parseCharge(QStringLiteral("记账午餐35"), true, inputs));
    Filter::setPassAllLevels(passAll);
    EXPECT_TRUE(logger->lines.empty());
    EXPECT_FALSE(Log::lastLogs().contains(QStringLiteral("午餐")));
}

}  // namespace
