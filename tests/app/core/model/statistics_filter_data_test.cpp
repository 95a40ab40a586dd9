/*
 * Tests the statistics filter through the helpers that turn it into server parameters, count its
 * conditions, check its amount range, fill it from a parent filter and describe it in one line.
 * Each filter starts empty and gets its fields from an update function, so a field that is not
 * mentioned stays unset. Text output depends on the current language, on the room for the default
 * currency and on the member list for names. The server form and the record's own JSON differ, so
 * both are checked.
 */
#include "app/core/model/statistics_filter_data.h"
#include "tests/app/core/model/model_fixture.h"
#include "tests/support/recording_toast.h"

namespace {

using FilterExt = StatisticsFilterDataExtension;

class StatisticsFilterTest : public ModelTest {
protected:
    static StatisticsFilterData filter(const StatisticsFilterData::Updates& updates) { return StatisticsFilterData(updates); }
    static ChargeResponseCategoryItem category(const char* key, const char* name) {
        return ChargeResponseCategoryItem([&](auto& b) {
            b.categoryKey() = QString::fromUtf8(key);
            b.categoryName() = QString::fromUtf8(name);
        });
    }
    // GoogleTest builds a new fixture object for each test, so the recorder starts without toasts
    // from an earlier one.
    std::shared_ptr<RecordingToast> toasts = RecordingToast::install();
};

TEST_F(StatisticsFilterTest, AnEmptyFilterSendsAndSaysNothing) {
    const StatisticsFilterData empty;
    EXPECT_EQ(FilterExt::toServerMap(empty), Json::object());
    EXPECT_EQ(FilterExt::count(empty), 0);
    EXPECT_FALSE(FilterExt::hasValue(empty));
    EXPECT_EQ(FilterExt::toText(empty, nullptr), QString());
    // checkValue returns the problem, so an empty optional means the filter is acceptable.
    EXPECT_FALSE(FilterExt::checkValue(empty));
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(StatisticsFilterTest, ServerParametersInTheServersOrder) {
    // The fields are set in a different order from the expected output, so the result shows that
    // the parameter order does not come from the order of assignment.
    const auto full = filter([&](StatisticsFilterDataBuilder& b) {
        b.cashierId() = 8;
        b.chargeLocation().city() = QStringLiteral("杭州");
        b.category() = category("expense_food_breakfast", "早餐");
        b.categoryKey() = QStringLiteral("other");
        b.categoryBigKey() = QStringLiteral("expense_food");
        b.chargeKind() = ChargeKind::expense;
        b.creatorId() = 7;
        b.members() = ImmutableList<qint64>{3, 5};
        b.currency() = QStringLiteral("USD");
        b.project() = QStringLiteral("trip");
        // The shop and the memo are both set to an empty string but treated differently: the shop
        // is sent as an empty store, the memo is left out.
        b.shop() = QString();
        b.desc() = QString();
        b.maxMoney() = money("250.50");
        b.minMoney() = money("100");
    });
    // Amounts keep at least one decimal and drop further trailing zeros: 100 becomes 100.0 and
    // 250.50 becomes 250.5. Ids are sent as strings, members are joined with commas, and the
    // location is JSON text inside a string. The category record's key wins over the separate key
    // "other".
    EXPECT_EQ(jsonText(FilterExt::toServerMap(full)),
              QStringLiteral(R"({"minMoney":"100.0","maxMoney":"250.5","store":"","project":"trip","currency":"USD",)"
                             R"("members":"3,5","creatorId":"7","chargeKind":"2","categoryBig":"expense_food",)"
                             R"("category":"expense_food_breakfast","location":"{\"city\":\"杭州\"}","cashierId":"8"})"));
    // Fourteen fields are set; category and categoryKey share one parameter and the empty memo is
    // dropped, which leaves 12.
    EXPECT_EQ(FilterExt::count(full), 12);  // the empty memo is not sent
    EXPECT_TRUE(FilterExt::hasValue(full));

    struct Case {
        const char* name;
        StatisticsFilterData::Updates updates;
        const char* parameters;
    };
    // The expected text is compared with the whole dump, so an extra parameter fails a row too. A
    // category record without a key still sends its parameter, as an explicit null, while an empty
    // member list sends nothing.
    const std::vector<Case> cases = {
        {"empty members", [](auto& b) { b.members() = ImmutableList<qint64>(); }, "{}"},
        {"desc", [](auto& b) { b.desc() = QStringLiteral("x"); }, R"({"desc":"x"})"},
        {"record key wins", [&](auto& b) {
             b.categoryBig() = category("A", "a");
             b.categoryBigKey() = QStringLiteral("B");
         },
         R"({"categoryBig":"A"})"},
        {"key alone", [](auto& b) { b.categoryBigKey() = QStringLiteral("B"); }, R"({"categoryBig":"B"})"},
        {"record without key", [](auto& b) { b.category().categoryName() = QStringLiteral("x"); }, R"({"category":null})"},
        {"income", [](auto& b) { b.chargeKind() = ChargeKind::income; }, R"({"chargeKind":"1"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterExt::toServerMap(filter(c.updates)).dump(), c.parameters) << c.name;
    }
    // The record's own JSON stores the kind by name, while the server gets a number, "2" for
    // expense. Reading the name back must give the same kind.
    EXPECT_EQ(filter([](auto& b) { b.chargeKind() = ChargeKind::expense; }).toMap()["chargeKind"], "expense");
    EXPECT_EQ(StatisticsFilterData::fromMap(Json::parse(R"({"chargeKind":"expense"})")).chargeKind(), ChargeKind::expense);
}

TEST_F(StatisticsFilterTest, AmountRangeChecksShowTheValidatorsMessage) {
    struct Case {
        const char* name;
        std::optional<const char*> min;
        std::optional<const char*> max;
        bool accepted;
        const char* message;
    };
    // The minimum is checked against 0, and the maximum against the minimum when there is one: 5
    // fails against 10, equal bounds pass, and -5 passes when no minimum is set.
    const Case cases[] = {
        {"negative minimum", "-1", std::nullopt, false, "必须大于等于最小值0.0"},
        {"maximum below minimum", "10", "5", false, "必须大于等于最小值10.0"},
        {"maximum alone", std::nullopt, "-5", true, nullptr},
        {"a proper range", "0", "0", true, nullptr},
    };
    for (const Case& c : cases) {
        toasts->shown.clear();
        const auto f = filter([&](auto& b) {
            if (c.min) {
                b.minMoney() = money(*c.min);
            }
            if (c.max) {
                b.maxMoney() = money(*c.max);
            }
        });
        const std::optional<QString> problem = FilterExt::checkValue(f);
        // Checked separately from the text, because value_or below makes no problem and a problem
        // with an empty message look the same.
        EXPECT_EQ(!problem, c.accepted) << c.name;
        EXPECT_EQ(problem.value_or(QString()), c.message ? QString::fromUtf8(c.message) : QString()) << c.name;
        // The record only answers; the screen that edits the filter shows the problem.
        EXPECT_TRUE(toasts->shown.empty()) << c.name;
    }
}

TEST_F(StatisticsFilterTest, ParentFillsOnlyWhatTheFilterLacks) {
    const auto parent = filter([](auto& b) {
        b.project() = QStringLiteral("trip");
        b.members() = ImmutableList<qint64>{1, 2};
        b.categoryKey() = QStringLiteral("parent_key");
    });
    const auto own = filter([&](auto& b) {
        b.members() = ImmutableList<qint64>{3};
        b.category() = category("own_key", "own");
    });
    const auto merged = FilterExt::copyParent(own, parent);
    // A list the filter already has is kept whole and not merged, so the parent's 1 and 2 do not
    // appear.
    EXPECT_EQ(merged.members(), (ImmutableList<qint64>{3}));
    EXPECT_EQ(merged.project(), QStringLiteral("trip"));
    // Fields are filled one by one: the filter has a category record but no categoryKey, so the
    // parent's key is copied in. The server still gets own_key, because the record's key comes
    // first.
    EXPECT_EQ(merged.categoryKey(), QStringLiteral("parent_key"));
    EXPECT_EQ(FilterExt::toServerMap(merged)["category"], "own_key");
    EXPECT_EQ(FilterExt::copyParent(own, std::nullopt), own);
    // This is a JSON string that happens to contain braces, not an object, so no filter is read.
    // An empty object does give a filter.
    EXPECT_FALSE(FilterExt::fromCache(Json("{}")));
    EXPECT_TRUE(FilterExt::fromCache(Json::object()));
}

TEST_F(StatisticsFilterTest, OneLineDescription) {
    const QList<ChatMember> members{
        ChatMember([](auto& b) { b.memberId() = 3; b.name() = QStringLiteral("Ann"); }),
        ChatMember([](auto& b) { b.memberId() = 5; b.name() = QStringLiteral("Ben"); }),
    };
    // With only a minimum, the upper end of the range stays blank. No room is needed here.
    EXPECT_EQ(FilterExt::toText(filter([](auto& b) { b.minMoney() = money("10"); }), nullptr), QStringLiteral("金额: [10.0, ]"));
    // A creator id of 0 adds no entry, not even a label.
    EXPECT_EQ(FilterExt::toText(filter([](auto& b) { b.creatorId() = 0; }), nullptr), QString());

    TestRoom room(12);
    // The sample detail defaults to CNY, so USD in the text below can only have come from this
    // room.
    room.detail = sampleDetail(false, "USD");
    const auto full = filter([&](StatisticsFilterDataBuilder& b) {
        b.minMoney() = money("1.5");
        b.maxMoney() = money("20");
        b.desc() = QStringLiteral("d");
        b.shop() = QStringLiteral("s");
        b.project() = QStringLiteral("p");
        b.currency() = QString();
        // Member 9 is missing from the list passed in, so its name is empty and the joined text
        // reads Ann++Ben.
        b.members() = ImmutableList<qint64>{3, 9, 5};
        // A location that is set but has no content still gets an entry, with the word for none.
        b.chargeLocation() = LocationResult();
        b.creatorId() = 5;
        b.cashierId() = 3;
        b.chargeKind() = ChargeKind::expense;
        b.categoryBig() = category("expense_food", "餐饮");
    });
    // An empty currency names the ledger's; the name comes from the currency table.
    const auto usdName = [] { return ChatCurrencyExtension::toName(ChargeCurrencyExtension::create(QStringLiteral("USD"))); };
    EXPECT_EQ(FilterExt::toText(full, &room, members),
              QStringLiteral("金额: [1.5, 20.0], 备注: d, 商家: s, 项目: p, 货币: %1, 成员: Ann++Ben, 位置: 无, "
                             "记账人: Ben, 付款人: Ann, 收支: 支出, 类别: 餐饮")
                  .arg(usdName()));
    // usdName is called again after the switch, so the expected currency name is in the new
    // language too.
    useLanguage("en");
    // Without a member list, names stay empty although the room has a detail: three members leave
    // two plus signs, and the creator and receiver keep only their labels.
    EXPECT_EQ(FilterExt::toText(full.rebuild([](auto& b) { b.chargeKind() = ChargeKind::income; }), &room, std::nullopt),
              QStringLiteral("Money: [1.5, 20.0], Memo: d, Shop: s, Project: p, Currency: %1, Member: ++, "
                             "Location: none, Creator: , Receiver: , 收支: Income, 类别: 餐饮")
                  .arg(usdName()));
}

}  // namespace
