// The statistics filter form: the chips' rules and the filter they build (as the request
// parameters it sends), then the form on the demo ledger: its three ways out, the amount check
// and its pictures.

#include "app/page/chat_statistics/filter/statistics_filter_form.h"
#include "app/page/chat_statistics/filter/statistics_filter_page.h"
#include "tests/app/page/chat_statistics/filter/statistics_filter_fixture.h"

#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/utils/currency/currency_service.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "tests/support/language_scope.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QGlyphRun>
#include <QTextLayout>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QTest>

#include <functional>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
using screen_test::serverMap;

// A null children value leaves the key out altogether, which makes a leaf category instead of one
// with an empty list.
ChargeResponseCategoryItem filterCategory(const char* key, const char* name, int type, Json children = Json()) {
    Json map = {{"categoryKey", key}, {"categoryName", name}, {"type", type}};
    if (!children.is_null()) {
        map["children"] = std::move(children);
    }
    return ChargeResponseCategoryItem::fromMap(map);
}

// Expense (type 2): food {breakfast, lunch}, transport {bus}; income (type 1): salary {bonus}.
ChargeResponseCategoryList filterTree() {
    // The two outer entries carry only a key and a type. The form offers their children as big
    // categories, and the level below as small ones. With expense chosen, index 0 is food and
    // index 1 is transport, an order the cases below rely on.
    const Json tree = {
        {"list",
         {{{"categoryKey", "expense"},
           {"type", 2},
           {"children",
            {{{"categoryKey", "food"}, {"categoryName", "餐饮"}, {"type", 2},
              {"children", {{{"categoryKey", "breakfast"}, {"categoryName", "早餐"}, {"type", 2}},
                            {{"categoryKey", "lunch"}, {"categoryName", "午餐"}, {"type", 2}}}}},
             {{"categoryKey", "transport"}, {"categoryName", "交通"}, {"type", 2},
              {"children", {{{"categoryKey", "bus"}, {"categoryName", "公交"}, {"type", 2}}}}}}}},
          {{"categoryKey", "income"},
           {"type", 1},
           {"children",
            {{{"categoryKey", "salary"}, {"categoryName", "工资"}, {"type", 1},
              {"children", {{{"categoryKey", "bonus"}, {"categoryName", "奖金"}, {"type", 1}}}}}}}}}}};
    return ChargeResponseCategoryList::fromMap(tree);
}

// The ledger's currency is CNY, which is also among the currency chips, so the cases can tell a
// tap on the ledger's own currency from a tap on another one. List order matters, because the chip
// tests compare whole lists.
StatisticsFilterForm::Offer filterOffer() {
    StatisticsFilterForm::Offer offer;
    offer.shops = {QStringLiteral("超市"), QStringLiteral("便利店")};
    offer.projects = {QStringLiteral("装修")};
    offer.currencies = {QStringLiteral("CNY"), QStringLiteral("USD")};
    offer.roomCurrency = QStringLiteral("CNY");
    offer.categories = filterTree();
    return offer;
}

// Province and city share one text on purpose: the form must still count four parts, not three.
LocationResult fourParts() {
    return LocationResult::fromMap(
        Json{{"country", "中国"}, {"province", "北京市"}, {"city", "北京市"}, {"district", "朝阳区"}});
}

// One row of the table: the filter the form opens with, the taps and texts applied to it, and the
// exact text expected from serverMap, where "none" means that no filter was built at all.
struct FormCase {
    const char* name;
    std::function<std::optional<StatisticsFilterData>()> opening;
    std::function<void(StatisticsFilterForm&)> act;
    std::string parameters;
};

// The comparison is on the dumped text, so the order of keys counts as well as their values. That
// order does not follow the taps: the payer is tapped before the creator, yet creatorId is written
// before cashierId.
TEST(StatisticsFilterFormTest, ChoicesGiveTheirRequestParameters) {
    LocaleMessages::setup(QStringLiteral("zh"));
    const auto none = [] { return std::optional<StatisticsFilterData>(); };
    // The returned function keeps its own copy of fill. A reference to the parameter would dangle
    // by the time the loop calls it.
    const auto with = [](std::function<void(StatisticsFilterDataBuilder&)> fill) {
        return [fill] { return std::optional<StatisticsFilterData>(StatisticsFilterData(fill)); };
    };
    const FormCase cases[] = {
        {"nothing chosen", none, [](auto&) {}, "none"},
        {"an empty memo is no condition", none, [](auto& f) { f.descText = QString(); }, "none"},
        {"memo", none, [](auto& f) { f.descText = QStringLiteral("早饭"); }, R"({"desc":"早饭"})"},
        {"amounts as typed; a non-number is empty", none,
         [](auto& f) {
             // Only the minimum reaches the request: "12.5" is kept, while "abc" does not parse
             // and its key is left out rather than sent as text.
             f.minMoneyText = QStringLiteral("12.5");
             f.maxMoneyText = QStringLiteral("abc");
         },
         R"({"minMoney":"12.5"})"},
        {"the ledger's own currency is the empty text", none, [](auto& f) { f.tapCurrency(QStringLiteral("CNY")); },
         R"({"currency":""})"},
        {"another currency is its code", none, [](auto& f) { f.tapCurrency(QStringLiteral("USD")); },
         R"({"currency":"USD"})"},
        {"a chosen currency tapped again is cleared", none,
         [](auto& f) {
             // The first tap chooses the ledger's currency and the second must recognise it as
             // already chosen, although the filter does not hold the code CNY for it.
             f.tapCurrency(QStringLiteral("CNY"));
             f.tapCurrency(QStringLiteral("CNY"));
         },
         "none"},
        {"a picked currency is its code, the ledger's own too", none, [](auto& f) { f.addCurrency(QStringLiteral("CNY")); },
         R"({"currency":"CNY"})"},
        {"members in the order chosen, a second tap removes", none,
         [](auto& f) {
             // The list goes 8, then 8,7, then 8,7,9, and the last tap takes 7 out of the middle,
             // leaving 8,9.
             f.tapMember(8);
             f.tapMember(7);
             f.tapMember(9);
             f.tapMember(7);
         },
         R"({"members":"8,9"})"},
        {"a carried member without chip stays", with([](auto& b) { b.members() = ImmutableList<qint64>({0}); }),
         [](auto& f) { f.tapMember(7); }, R"({"members":"0,7"})"},
        {"a carried payer stays until a chip is tapped", with([](auto& b) { b.cashierId() = -111; }), [](auto&) {},
         R"({"cashierId":"-111"})"},
        {"payer and creator: a tap sets, the same tap clears", none,
         [](auto& f) {
             // The creator goes from 8 to none to 9. The payer, tapped once, is not disturbed by
             // it.
             f.tapCashier(7);
             f.tapCreator(8);
             f.tapCreator(8);
             f.tapCreator(9);
         },
         R"({"creatorId":"9","cashierId":"7"})"},
        {"shop and project, one each", none,
         [](auto& f) {
             // Shop holds a single choice, so the second shop replaces the first. Project is a
             // separate choice and stays beside it.
             f.tapShop(QStringLiteral("超市"));
             f.tapShop(QStringLiteral("便利店"));
             f.tapProject(QStringLiteral("装修"));
         },
         R"({"store":"便利店","project":"装修"})"},
        {"an edited shop joins and is chosen", none, [](auto& f) { f.addShop(QStringLiteral("菜场")); },
         R"({"store":"菜场"})"},
        {"a small category of another group switches the group", none,
         [](auto& f) {
             // The kind has to come first, because bigCategories is empty until one is chosen and
             // bigs[0] would not exist.
             f.tapKind(ChargeKind::expense);
             const auto bigs = f.bigCategories();
             f.tapCategoryBig(bigs[0]);
             // The small category is passed with its parent, so one tap on bus moves the group
             // from food to transport.
             f.tapCategory(bigs[1].children()->at(0), bigs[1]);
         },
         R"({"chargeKind":"2","categoryBig":"transport","category":"bus"})"},
        {"the big category tapped again clears it and the small one", none,
         [](auto& f) {
             f.tapKind(ChargeKind::expense);
             const auto bigs = f.bigCategories();
             // Tapping lunch sets both food and lunch, as the next case shows. Tapping food then
             // removes both, since a small category may not outlive its group here.
             f.tapCategory(bigs[0].children()->at(1), bigs[0]);
             f.tapCategoryBig(bigs[0]);
         },
         R"({"chargeKind":"2"})"},
        {"the small category tapped again keeps the group", none,
         [](auto& f) {
             f.tapKind(ChargeKind::expense);
             const auto bigs = f.bigCategories();
             f.tapCategory(bigs[0].children()->at(1), bigs[0]);
             // Here the second tap removes only lunch. Food was set by the first tap and remains
             // as the condition.
             f.tapCategory(bigs[0].children()->at(1), bigs[0]);
         },
         R"({"chargeKind":"2","categoryBig":"food"})"},
        {"the other kind clears both categories", none,
         [](auto& f) {
             f.tapKind(ChargeKind::expense);
             const auto bigs = f.bigCategories();
             // Breakfast and food belong to expense, so neither can remain once the kind is
             // income. Only the new kind is sent.
             f.tapCategory(bigs[0].children()->at(0), bigs[0]);
             f.tapKind(ChargeKind::income);
         },
         R"({"chargeKind":"1"})"},
        {"the chosen kind tapped again clears everything", none,
         [](auto& f) {
             // The second tap removes the only condition, so build gives no filter instead of an
             // empty one.
             f.tapKind(ChargeKind::income);
             f.tapKind(ChargeKind::income);
         },
         "none"},
        {"the kind follows a carried small category",
         with([](auto& b) { b.category() = filterCategory("bonus", "奖金", 1); b.chargeKind() = ChargeKind::expense; }),
         [](auto&) {}, R"({"chargeKind":"1","category":"bonus"})"},
        {"location: the second chip keeps the first two", with([](auto& b) { b.chargeLocation() = fourParts(); }),
         [](auto& f) { f.tapAddress(1); }, R"({"location":"{\"country\":\"中国\",\"province\":\"北京市\"}"})"},
        {"location: the second twice keeps the first, then the first none",
         with([](auto& b) { b.chargeLocation() = fourParts(); }),
         [](auto& f) {
             // All four parts start chosen, so a tap on index 1 cuts the count to 2. A second tap
             // hits the last chosen part and steps back to 1. Tapping index 0 then does the same
             // and leaves 0, which drops the location from the filter.
             f.tapAddress(1);
             f.tapAddress(1);
             EXPECT_EQ(f.addressSelectedCount(), 1);
             f.tapAddress(0);
         },
         "none"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new form, so no tap or added chip carries over from the row before.
        StatisticsFilterForm form(filterOffer(), c.opening());
        c.act(form);
        EXPECT_EQ(serverMap(form.build()), c.parameters);
    }
}

// Opens one form with a filter full of carried values and checks how each shows up in the chips
// and input texts, then compares it with new forms built from the same offer.
TEST(StatisticsFilterFormTest, ChipListsAndWhatTheyShowChosen) {
    LocaleMessages::setup(QStringLiteral("zh"));
    StatisticsFilterForm form(filterOffer(), StatisticsFilterData([](StatisticsFilterDataBuilder& b) {
                                  b.shop() = QStringLiteral("夜市");
                                  b.currency() = QString(QLatin1String(""));
                                  b.minMoney() = Money(30);
                                  // 1250 units at two decimals is 12.50. The input text drops the
                                  // trailing zero but keeps one decimal, hence "12.5" here and
                                  // "30.0" for the whole number 30.
                                  b.maxMoney() = Decimal::fromUnits(1250, 2);
                                  b.chargeLocation() = fourParts();
                              }));
    // The carried shop has its chip at the end; it can be cleared and chosen again.
    EXPECT_EQ(form.shopChips(), (QStringList{"超市", "便利店", "夜市"}));
    form.tapShop(QStringLiteral("夜市"));
    EXPECT_FALSE(form.shop());
    // Clearing the choice must not take the chip away, or the user could not choose the carried
    // shop again.
    EXPECT_EQ(form.shopChips().last(), QStringLiteral("夜市"));
    form.tapShop(QStringLiteral("夜市"));
    EXPECT_EQ(form.shop(), QStringLiteral("夜市"));
    // The empty currency selects the ledger's own chip.
    EXPECT_TRUE(form.currencySelected(QStringLiteral("CNY")));
    EXPECT_FALSE(form.currencySelected(QStringLiteral("USD")));
    // Amounts written as reals.
    EXPECT_EQ(form.minMoneyText, QStringLiteral("30.0"));
    EXPECT_EQ(form.maxMoneyText, QStringLiteral("12.5"));
    // Four address parts, all chosen.
    ASSERT_TRUE(form.address());
    EXPECT_EQ(form.address()->size(), 4);
    EXPECT_EQ(form.addressSelectedCount(), 4);
    // No kind: no categories even though the ledger has a tree.
    EXPECT_TRUE(form.bigCategories().isEmpty());
    // With expense chosen, the list holds food and transport. Salary belongs to income and is not
    // counted.
    form.tapKind(ChargeKind::expense);
    EXPECT_EQ(form.bigCategories().size(), 2);
    // Additions stay in the form: a fresh form of the same offer does not have them.
    form.addCurrency(QStringLiteral("JPY"));
    // The project added here is looked for in a new form below, which must list only the offered
    // one.
    form.addProject(QStringLiteral("旅行"));
    EXPECT_EQ(form.currencyChips(), (QStringList{"CNY", "USD", "JPY"}));
    EXPECT_EQ(StatisticsFilterForm(filterOffer(), std::nullopt).currencyChips(), (QStringList{"CNY", "USD"}));
    EXPECT_EQ(StatisticsFilterForm(filterOffer(), std::nullopt).projectChips(), QStringList{"装修"});
    // Without a location in the opening filter there is no location section.
    EXPECT_FALSE(StatisticsFilterForm(filterOffer(), std::nullopt).address());
}

}  // namespace

namespace screen_test {
namespace {

// Four pages, each in its own scope, take the ways a form can end. Submit and reset both report
// the submit operation, so a missing value there means that the filter is cleared, while cancel
// hands back the filter the form was opened with.
TEST_F(FilterPageTest, SubmitResetAndCancelCloseWithTheirResults) {
    const StatisticsFilterData opening([](StatisticsFilterDataBuilder& b) { b.desc() = QStringLiteral("午饭"); });
    {
        // Nothing chosen and submitted at once: the same as reset.
        StatisticsFilterPage page(room(), std::nullopt);
        // The page is never shown here: submit works on the form's state and does not need a
        // visible window.
        page.submit();
        ASSERT_TRUE(page.result());
        EXPECT_EQ(page.result()->operation, OperationEnum::submit);
        EXPECT_FALSE(page.result()->value);
    }
    {
        StatisticsFilterPage page(room(), opening);
        EXPECT_EQ(page.descInput()->text(), QStringLiteral("午饭"));
        // Reset finishes the form by itself, without a submit after it, and the memo from the
        // opening filter is dropped.
        page.reset();
        EXPECT_EQ(page.result()->operation, OperationEnum::submit);
        EXPECT_FALSE(page.result()->value);
    }
    {
        StatisticsFilterPage page(room(), opening);
        // The edit must be lost: the result below equals the opening filter with 午饭, not the text
        // typed here.
        page.descInput()->setText(QStringLiteral("晚饭"));
        page.cancel();
        EXPECT_EQ(page.result()->operation, OperationEnum::cancel);
        EXPECT_EQ(page.result()->value, opening);
    }
    {
        // Chips are tapped on the screen; the typed memo survives the rebuild.
        StatisticsFilterPage page(room(), std::nullopt);
        // The page must have a size and be shown before chips are pressed, because the clicks go
        // to where chips are drawn and kindChip accepts visible ones only.
        page.resize(420, 900);
        page.show();
        page.descInput()->setText(QStringLiteral("晚饭"));
        const auto members = room()->members();
        ASSERT_FALSE(members.isEmpty());
        // Chips are looked up by section and key. For members the key is the id in decimal.
        QWidget* member = page.chip(QStringLiteral("member"), QString::number(members[0].memId()));
        ASSERT_NE(member, nullptr);
        tap_probe::clickAsUser(member);
        // The tap can replace the chips, so pending events are run before the next chip is looked
        // up.
        settle();
        pressKindChip(page, ChargeKind::expense);
        EXPECT_EQ(page.descInput()->text(), QStringLiteral("晚饭"));
        EXPECT_FALSE(page.form().bigCategories().isEmpty());
        page.submit();
        ASSERT_TRUE(page.result() && page.result()->value);
        // The member id comes from the demo ledger, so it is spliced into the expected text rather
        // than fixed.
        EXPECT_EQ(serverMap(page.result()->value),
                  R"({"desc":"晚饭","members":")" + std::to_string(members[0].memId()) + R"(","chargeKind":"2"})");
    }
}

// The same page goes through two refused submits and one accepted. A refusal leaves the result
// empty, which is what lets the user correct the amount and submit again.
TEST_F(FilterPageTest, AnAmountOutOfRangeKeepsTheFormOpenWithTheWarning) {
    // The recorder has to be in place before the first submit, or its warning would not be caught.
    ScopedRecordingToast toasts;
    StatisticsFilterPage page(room(), std::nullopt);
    // Below the lower limit of 0, so the first warning names 0.0.
    page.minMoneyInput()->setText(QStringLiteral("-1"));
    page.submit();
    EXPECT_FALSE(page.result());
    page.minMoneyInput()->setText(QStringLiteral("20"));
    // The maximum is measured against the typed minimum: 10 is less than 20, so the second warning
    // names 20.0 as the limit.
    page.maxMoneyInput()->setText(QStringLiteral("10"));
    page.submit();
    EXPECT_FALSE(page.result());
    // Each refusal told once, as a warning (which is logged).
    EXPECT_EQ(toasts->texts(), (std::vector<QString>{"必须大于等于最小值0.0", "必须大于等于最小值20.0"}));
    for (const auto& toast : toasts->shown) {
        EXPECT_EQ(toast.kind, ToastKind::warning);
    }
    // 30 is not below 20, so both limits hold. The whole numbers typed here are sent with one
    // decimal, as 20.0 and 30.0.
    page.maxMoneyInput()->setText(QStringLiteral("30"));
    page.submit();
    ASSERT_TRUE(page.result());
    EXPECT_EQ(serverMap(page.result()->value), R"({"minMoney":"20.0","maxMoney":"30.0"})");
}

// Replaces both pickers with ready answers, so only what the form does with a picked value is
// tested, with no dialog involved.
TEST_F(FilterPageTest, APickedShopAndCurrencyJoinTheFormOnly) {
    StatisticsFilterPage::Pickers pickers;
    // These coroutines capture nothing. Captures would live in the lambda object and not in the
    // coroutine frame, so a coroutine that outlived its lambda could not use them.
    pickers.editText = [](ChargePanelAboveOption) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("夜市");
    };
    pickers.pickCurrency = [](QString) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("JPY"); };
    // Taken before the page exists and compared after the pick, to show that the new shop did not
    // reach the ledger's stored list.
    const QStringList storedShops = room()->getListValues(QStringLiteral("shop"));
    StatisticsFilterPage page(room(), std::nullopt, {}, pickers);
    page.addText(ChargePanelAboveOption::shop);
    page.addCurrency();
    // Runs the posted events so that the new chips exist before they are looked up.
    settle();
    EXPECT_NE(page.chip(QStringLiteral("shop"), QStringLiteral("夜市")), nullptr);
    EXPECT_NE(page.chip(QStringLiteral("currency"), QStringLiteral("JPY")), nullptr);
    EXPECT_EQ(room()->getListValues(QStringLiteral("shop")), storedShops);
    page.submit();
    EXPECT_EQ(serverMap(page.result()->value), R"({"store":"夜市","currency":"JPY"})");
}

// The empty area above and the form's body share what the header and the buttons leave; the memo's
// hint is Chinese in English too; member chips are the charge panel's (a 14 px avatar and the name);
// a chosen small category is a white icon on its kind's colour, the others grey on a light circle.
TEST_F(FilterPageTest, TheFormsHeightItsMemoHintAndItsChips) {
    LanguageScope english(QStringLiteral("en"));
    // The language scope and the loaded text catalogue are set separately, and the page needs both
    // in English for the hint check to mean something.
    S::load(CatalogueLocale{QStringLiteral("en"), std::nullopt, std::nullopt});
    const auto members = room()->members();
    ASSERT_FALSE(members.isEmpty());
    // Only the first member is chosen at the start, so the loop below meets a selected chip and,
    // if the ledger has more members, unselected ones too.
    StatisticsFilterPage page(room(), StatisticsFilterData([&](StatisticsFilterDataBuilder& b) {
                                  b.members() = ImmutableList<qint64>({members[0].memId()});
                              }));
    S::provide(&page, S::current());
    page.resize(420, 900);
    page.show();
    settle();
    EXPECT_EQ(page.descInput()->placeholderText(), QStringLiteral("搜索的备注关键字"));

    const QWidget* above = page.findChild<QWidget*>(QStringLiteral("filterAbove"));
    ASSERT_NE(above, nullptr);
    // One pixel of tolerance covers an odd height to share: 701 px splits into 350 and 351.
    EXPECT_NEAR(above->height(), page.body()->height(), 1);
    EXPECT_GT(above->height(), 300);

    for (const FamilyResponseMember& member : members) {
        QWidget* chip = page.chip(QStringLiteral("member"), QString::number(member.memId()));
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->height(), 32);
        // The sum is 98 px, of which 14 are the avatar. It is an upper limit, so a long name may
        // not stretch the chip beyond it.
        EXPECT_LE(chip->width(), 14 + 4 + 60 + 20);
        EXPECT_EQ(chip->property("selected").toBool(), member.memId() == members[0].memId());
        bool avatar = false;
        for (const QWidget* child : chip->findChildren<QWidget*>()) {
            // The avatar is recognised by its size alone, at any depth inside the chip.
            avatar = avatar || child->size() == QSize(14, 14);
        }
        EXPECT_TRUE(avatar);
    }

    pressKindChip(page, ChargeKind::expense);
    const auto bigs = page.form().bigCategories();
    ASSERT_FALSE(bigs.isEmpty());
    // Two small categories are needed: one to choose and one to stay unchosen for comparison.
    ASSERT_TRUE(bigs[0].children() && bigs[0].children()->size() >= 2);
    const auto chosen = bigs[0].children()->at(0);
    const auto other = bigs[0].children()->at(1);
    pressChip(page, QStringLiteral("category"), chosen.categoryKey().value_or(QString()));
    // Confirms that the press reached the form before any colour is judged. Otherwise a missed
    // click would look like a wrong colour.
    ASSERT_EQ(page.form().category(), chosen);
    const ChargeKindColorPair expense = chargeKindColors().at(ChargeKind::expense);
    const AppThemeExtension& ext = getAppThemeExt(&page);
    struct Cell {
        ChargeResponseCategoryItem item;
        QColor ground;
    };
    // Pairs each category with the ground colour expected behind its icon: the expense colour for
    // the chosen one, the theme's light grey for the other.
    for (const Cell& cell : {Cell{chosen, expense.background}, Cell{other, ext.grayED}}) {
        SCOPED_TRACE(cell.item.categoryKey().value_or(QString()).toStdString());
        // The chip is looked up again for each cell, because the press above may have rebuilt the
        // section.
        QWidget* tap = page.chip(QStringLiteral("category"), cell.item.categoryKey().value_or(QString()));
        ASSERT_NE(tap, nullptr);
        page.body()->ensureWidgetVisible(tap);
        settle();
        auto* icon = tap->findChild<QWidget*>(QStringLiteral("categoryIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), QSize(32, 32));
        const QImage shown = icon->grab().toImage();
        // The point is in the middle column, 3 px below the top of the 32 px icon, to hit the
        // ground near its edge rather than the drawing in the centre. The grabbed image is in
        // device pixels, so at a ratio of 2 the point becomes (32, 6).
        const QColor top = shown.pixelColor(QPoint(16, 3) * shown.devicePixelRatio());
        // The differences of the three channels are added up and may reach 39 of a possible 765,
        // which allows for slight blending but not for the other ground colour of the pair where
        // the two are well apart.
        EXPECT_LT(std::abs(top.red() - cell.ground.red()) + std::abs(top.green() - cell.ground.green()) +
                      std::abs(top.blue() - cell.ground.blue()),
                  40)
            << top.name().toStdString();
    }
    // The catalogue is loaded through a static call and does not end with the page, so Chinese is
    // loaded again for the tests that follow.
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
}

// The add button of shop or project as the user has it: the ledger's own text editor opens, and
// the text saved there is chosen in the form alone; the ledger's stored list stays as it was, also
// for a text it already holds.
TEST_F(FilterPageTest, ATextAddedThroughTheEditorLeavesTheLedgersListAlone) {
    // Stands in for the dialogs from the start, so that the clicks below are answered without a
    // user.
    ScriptedDialogs dialogs;
    const QStringList storedShops = room()->getListValues(QStringLiteral("shop"));
    const QStringList storedProjects = room()->getListValues(QStringLiteral("project"));
    // The second round of the loop uses the last stored shop, so the list may not be empty.
    ASSERT_FALSE(storedShops.isEmpty());
    StatisticsFilterPage page(room(), std::nullopt);
    page.resize(420, 900);
    page.show();
    // The first text is a new shop and the second is already stored. Both must end up chosen, and
    // neither may add to or reorder the stored list.
    for (const QString& text : {QStringLiteral("夜市"), storedShops.last()}) {
        SCOPED_TRACE(text.toStdString());
        // The answer is set before the click, because the editor asks for it as soon as it opens.
        dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, text);
        QWidget* add = page.addButton(QStringLiteral("shop"));
        ASSERT_NE(add, nullptr);
        QTest::mouseClick(add, Qt::LeftButton);
        settle();
        EXPECT_NE(page.chip(QStringLiteral("shop"), text), nullptr);
        // The chip alone is not enough: an added text must also become the chosen shop, replacing
        // the one from the round before.
        EXPECT_EQ(page.form().shop(), text);
        EXPECT_EQ(room()->getListValues(QStringLiteral("shop")), storedShops);
    }
    dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, QStringLiteral("露营"));
    QTest::mouseClick(page.addButton(QStringLiteral("project")), Qt::LeftButton);
    settle();
    EXPECT_EQ(page.form().project(), QStringLiteral("露营"));
    EXPECT_EQ(room()->getListValues(QStringLiteral("project")), storedProjects);
    // Two rounds for shops and one for the project make three, so every text came through the
    // editor sheet and none by another way.
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::editorSheet).size(), 3u);
}

// Adds what the picture tests need: the grab support is set up once for the whole suite, while the
// assets root is registered anew for each test and lives as long as its fixture.
struct FilterLookTest : FilterPageTest {
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(FilterLookTest, TheFormWithChoices) {
    ServiceRegistry::instance().find<ChatRoomDataManager>()->setActiveFamilyId(world.home);
    const auto members = room()->members();
    ASSERT_FALSE(members.isEmpty());
    // The body runs for each look and builds its page from nothing. An ASSERT inside it leaves
    // only the lambda, not the whole test.
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("filter"), [&](Look& look) {
        // The language can differ between looks, so the catalogue is loaded for the current code
        // before the page reads any text.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        StatisticsFilterPage page(room(), StatisticsFilterData([&](StatisticsFilterDataBuilder& b) {
                                      b.minMoney() = Money(10);
                                      b.desc() = QStringLiteral("coffee");
                                      b.members() = ImmutableList<qint64>({members[0].memId()});
                                      b.chargeLocation() = fourParts();
                                  }));
        S::provide(&page, S::current());
        // Reduces the four chosen address parts to two, so the picture holds chosen and unchosen
        // address chips side by side.
        page.form().tapAddress(1);
        // Shops enough for a second line of chips.
        for (int i = 1; i <= 8; ++i) {
            page.form().addShop(QStringLiteral("Shop %1").arg(i));
        }
        // The calls above change the form directly and not through the page's own chips, so the
        // page has to be told to draw them.
        page.rebuild();
        // Tall enough for the whole form in its half; the picture is the sheet without the empty
        // half above.
        page.resize(420, 4400);
        page.show();
        settle();
        pressKindChip(page, ChargeKind::expense);
        const auto bigs = page.form().bigCategories();
        ASSERT_FALSE(bigs.isEmpty()) << "the expense chip shows the expense categories";
        // The first group may have no small categories, and the picture is then taken with the
        // kind alone.
        if (bigs[0].children() && !bigs[0].children()->isEmpty()) {
            pressChip(page, QStringLiteral("category"), bigs[0].children()->at(0).categoryKey().value_or(QString()));
        }
        // The condition is constantly false, so it cannot end the wait early and the time limit
        // decides.
        overviewSettle([] { return false; }, 1500);  // the category icons come from the server
        QWidget* sheet = page.findChild<QWidget*>(QStringLiteral("filterSheet"));
        look.grab(sheet);
        look.showsTexts({S::current()->filterTitle(), S::current()->chargeCreator(), S::current()->chargeCategory(),
                         S::current()->filterReset(), S::current()->filterSubmit(), QStringLiteral("coffee")});
        // The empty maximum shows its hint in grey, at 13 px under the 15 px text: its ink is no
        // taller than the hint's at 13 px and shorter than at 15 px.
        const AppThemeExtension& ext = getAppThemeExt(&page);
        QLineEdit* hinted = page.maxMoneyInput();
        // Makes sure that the hint's grey is there at all. The height measured below would prove
        // nothing without any grey pixel.
        look.hasColourIn(hinted, ext.gray99, 2);
        // The picture is of the sheet, so the field's rectangle is moved from its own coordinates
        // into the sheet's.
        const QRect box(hinted->mapTo(sheet, QPoint()), hinted->size());
        // The range starts inverted, so the first matching row sets both ends and later rows only
        // widen it. Matches in rows 105 to 114 give a height of 114 - 105 + 1 = 10.
        int top = box.bottom();
        int bottom = box.top() - 1;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = look.picture().pixelColor(x, y);
                // Accepts pixels close to the hint's grey and leaves out the paler ones at the
                // edges of the letters, where the text blends into the background.
                if (std::abs(c.red() - ext.gray99.red()) + std::abs(c.green() - ext.gray99.green()) +
                        std::abs(c.blue() - ext.gray99.blue()) <= 30) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        QFont at13;
        at13.setPixelSize(13);
        QFont at15;
        at15.setPixelSize(15);
        const QString hint = hinted->placeholderText();
        // The measured ink may exceed the 13 px metrics by one row, because drawing can round
        // differently from the metrics. The 15 px limit is strict, so a hint drawn at the size of
        // the text fails.
        EXPECT_LE(bottom - top + 1, QFontMetrics(at13).tightBoundingRect(hint).height() + 1);
        EXPECT_LT(bottom - top + 1, QFontMetrics(at15).tightBoundingRect(hint).height());
        // The hint is smaller, but the field's own font must stay at 15 px, or typed amounts would
        // shrink with it.
        EXPECT_EQ(hinted->font().pixelSize(), 15);
        // Shop chips keep 4 px above and below each: 8 px between their lines.
        QList<QWidget*> shops;
        for (int i = 1; i <= 8; ++i) {
            QWidget* chip = page.chip(QStringLiteral("shop"), QStringLiteral("Shop %1").arg(i));
            ASSERT_NE(chip, nullptr);
            shops << chip;
        }
        const int firstLine = shops.front()->mapTo(sheet, QPoint()).y();
        // The chips are in the order they were added, so the first one that stands lower opens the
        // second line. Finding none means that the chips did not wrap, and the gap could not be
        // measured.
        const auto below = std::find_if(shops.begin(), shops.end(),
                                        [&](QWidget* chip) { return chip->mapTo(sheet, QPoint()).y() > firstLine; });
        ASSERT_NE(below, shops.end());
        // The gap runs from the bottom of the first line to the top of the next. With a first line
        // at 100 and chips 32 px high, the next line would start at 140.
        EXPECT_EQ((*below)->mapTo(sheet, QPoint()).y() - (firstLine + shops.front()->height()), 8);
        // The first line's chips stand 4 px below the top of their box.
        const QLayout* shopFlow = shops.front()->parentWidget()->layout();
        ASSERT_NE(shopFlow, nullptr);
        // The position is relative to the box that holds the chips, and item 0 is the first chip
        // in it, so this checks the margin above the first line only.
        EXPECT_EQ(shopFlow->itemAt(0)->widget()->y(), 4);
        look.nothingClipped();
    });
}

// The currency picker as the form's currency button opens it, in a narrow window (a bottom sheet):
// as it opens, and searching.
TEST_F(FilterLookTest, TheCurrencyPickerFromTheForm) {
    // The whole dialog is opened anew for each of the two states, so the search text never shows
    // in the plain picture.
    for (const bool searching : {false, true}) {
        const QString name = searching ? QStringLiteral("filter_currency_search") : QStringLiteral("filter_currency_picker");
        LookGrabs::everyLook(QStringLiteral("statistics"), name, [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            StackWindow window(QSize(420, 900));
            // The task is held in a variable because the dialog stays open while the body works on
            // it. It ends only after the cancel at the bottom.
            auto sheet = StartedTask<std::optional<OperationValue<StatisticsFilterData>>>::start(
                showStatisticsFilterDialog(room(), std::nullopt));
            // The page is looked up only after the events have run, since the dialog may not be in
            // the window straight after the start.
            settle();
            auto* page = window.shown<StatisticsFilterPage>();
            ASSERT_NE(page, nullptr);
            ASSERT_NE(page->addButton(QStringLiteral("currency")), nullptr);
            QTest::mouseClick(page->addButton(QStringLiteral("currency")), Qt::LeftButton);
            settle();
            auto* picker = window.shown<CurrencyExchangeRatesPage>();
            ASSERT_NE(picker, nullptr);
            if (searching) {
                // The search field is brought up before it gets its text. The word follows the
                // language of the look, as the currency names do.
                picker->setSearchShown(true);
                picker->searchField()->setText(look.chinese() ? QStringLiteral("美") : QStringLiteral("dollar"));
            }
            overviewSettle([] { return false; }, 300);  // the flags
            // The whole window is grabbed and not just the picker, so the picture also shows how
            // the sheet sits in it.
            look.grab(&window.window());
            // Both lookups are dereferenced at once, so the service has to know these two codes.
            const Currency usd = *CurrencyService::instance().findByCode(QStringLiteral("USD"));
            const Currency cny = *CurrencyService::instance().findByCode(QStringLiteral("CNY"));
            look.showsTexts({ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::currency),
                             CurrencyExchangeRow::titleText(cny, look.chinese()),
                             CurrencyExchangeRow::titleText(usd, look.chinese()),
                             CurrencyExchangeRow::subtitleText(usd)});
            look.nothingClipped();
            // Closed from the top down: first the picker, then the form under it, with events run
            // after each. The dialogs can so finish while the window still exists.
            picker->closeButton()->click();
            settle();
            page->cancel();
            settle();
        });
    }
}

}  // namespace
}  // namespace screen_test
