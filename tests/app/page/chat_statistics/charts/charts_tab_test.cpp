// The charts tab over ledger 12 of the state fixture: which sections one answer builds, in which
// order, the drill-down filters of each section, and the time section's bars and table.

#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/chat_room_charts_day.h"
#include "app/page/chat_statistics/charts/chat_room_charts_grouped.h"
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"
#include "app/page/chat_statistics/charts/data_table_view.h"

#include "common/ui/views/empty_view.h"
#include "tests/app/page/chat_statistics/charts/charts_fixture.h"
#include "tests/support/language_scope.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace {

using Day = ChargeOverviewResponseChartsDay;
using Member = ChargeOverviewResponseChartsMember;
using Category = ChargeOverviewResponseChartsCategory;
using TextField = ChargeOverviewResponseChartsTextField;
using Location = ChargeOverviewResponseChartsLocation;

// These lists are what the drill-down helpers and barInput take as the selected kinds. kTabBoth
// has expense first, yet barInput still returns income first, so the order here does not set the
// order of the bars.
const QList<ChargeKind> kTabExpense{ChargeKind::expense};
const QList<ChargeKind> kTabIncome{ChargeKind::income};
const QList<ChargeKind> kTabBoth{ChargeKind::expense, ChargeKind::income};

// Two rows in every grouping, both kinds; days of May 2024.
ChargeOverviewResponseCharts fullAnswer(bool withDays = true) {
    // With withDays false the day list stays unset instead of being set to an empty list. The tab
    // treats the two differently: an unset list drops the time section, an empty one keeps it with
    // a placeholder.
    return ChargeOverviewResponseCharts([&](ChargeOverviewResponseChartsBuilder& b) {
        if (withDays) {
            b.byDayList() = chartRows({chartDay("2024-05-01", "0", "12.5"), chartDay("2024-05-02", "100", "30")});
        }
        // The two ratios fit the amounts: 30 and 10 make 40, hence 0.75 and 0.25. The same rows
        // serve the big and the small category list, so both of those sections have data.
        const auto categories = chartRows({Category([](ChargeOverviewResponseChartsCategoryBuilder& c) {
                                            c.categoryKey() = QStringLiteral("expense_food");
                                            c.ratio() = money("0.75");
                                            c.totalMoney() = money("30");
                                        }),
                                        Category([](ChargeOverviewResponseChartsCategoryBuilder& c) {
                                            c.categoryKey() = QStringLiteral("expense_food_breakfast");
                                            c.ratio() = money("0.25");
                                            c.totalMoney() = money("10");
                                        })});
        b.byCategoryOutList() = categories;
        b.bySubCategoryOutList() = categories;
        // Row 0 carries member 7 and row 1 carries none. The tap tests rely on this order: row 1
        // is how they reach the case of a row without a member.
        const auto members = chartRows({chartMember(7), chartMember(std::nullopt)});
        b.byMemberOutList() = members;
        b.byCashierOutList() = members;
        b.byMemberByCashierOutList() = members;
        // Creators get only an income list, while the other groupings get only expense lists. A
        // test that taps a creator row therefore has to switch that section to income first.
        b.byCreatorInList() = members;
        const auto texts = chartRows({TextField([](ChargeOverviewResponseChartsTextFieldBuilder& t) { t.field() = QStringLiteral("便利店"); }),
                                   TextField([](ChargeOverviewResponseChartsTextFieldBuilder&) {})});
        b.byStoreOutList() = texts;
        b.byProjectOutList() = texts;
        b.byCurrencyOutList() = texts;
        b.byLocationOutList() = chartRows({Location([](ChargeOverviewResponseChartsLocationBuilder& l) {
                                            l.location() = QStringLiteral("中国||广东省||深圳市");
                                        }),
                                        Location([](ChargeOverviewResponseChartsLocationBuilder&) {})});
    });
}

// One record per drill-down call, with the fields in the order of the callback's arguments,
// because the callback fills it by brace initialisation.
struct Opened {
    StatisticsFilterData filter;
    ChartsDayRange range;
};

// Sections come as plain widgets, so the type is found by casting to the two known section
// classes. A widget of another class gives an empty title, which shows up as a mismatch in the
// compared list instead of a crash.
QString titleOf(QWidget* section) {
    ChartSectionFrame* frame = nullptr;
    if (auto* grouped = dynamic_cast<ChatRoomChartsGrouped*>(section)) {
        frame = grouped->frame();
    } else if (auto* days = dynamic_cast<ChatRoomChartsDay*>(section)) {
        frame = days->frame();
    }
    return frame != nullptr ? frame->titleLabel()->text() : QString();
}

// Taps the first cell of table row `row` in the section's table.
void tapTableRow(ChartSectionFrame* frame, int row) {
    // toggleMode() flips the mode, so it is called only when the table is not already showing. The
    // time section is tapped twice in one test, and an unconditional toggle would bring its chart
    // back the second time.
    if (frame->mode() != StatisticsDataViewMode::table) {
        frame->toggleMode();
    }
    // The body is fetched after the toggle because it depends on the mode. A failed ASSERT here
    // leaves only this helper; the calling test goes on and then fails on its count of opened
    // entries.
    auto* table = dynamic_cast<DataTableView*>(frame->body());
    ASSERT_NE(table, nullptr);
    // The table gets a fixed width so that its cells have an area to click even though the tab was
    // not shown. The height stays as the table set it.
    table->resize(600, table->height());
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, table->cellRect(row, 0).center().toPoint());
}

class ChartsTabTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ledger = room(12);
        // The zone value 60 is the one the padding check counts as the device's own.
        // SectionsInOrderFromOneAnswer later swaps it for 480 to get the other case, so changing
        // it here changes that test's first half.
        ledger->setFamilyDetail(stateDetail(12, Json{{"timeZone", 60}}));
        ledger->setCategories(stateCategories());
    }
    // With drill false the callback stays unset, which is the tab's state for having no
    // drill-down. The callback captures the fixture, so a tab built from these arguments must not
    // outlive the test; the tests keep theirs local to the body.
    ChatRoomStatisticsCharts::Args args(bool drill = true) {
        ChatRoomStatisticsCharts::Args a;
        a.room = ledger;
        a.rangeType = [] { return StatisticsRangeType::month; };
        if (drill) {
            a.drillDown = [this](const StatisticsFilterData& filter, const ChartsDayRange& range) {
                opened.append({filter, range});
            };
        }
        return a;
    }
    std::shared_ptr<ChatRoom> ledger;
    // GoogleTest builds a new fixture object for every test, so this starts empty. Within a test
    // it only grows, which is why the expected sizes count up from tap to tap.
    QList<Opened> opened;
};

TEST_F(ChartsTabTest, SectionsInOrderFromOneAnswer) {
    ChatRoomStatisticsCharts tab(args());
    // A tab without an answer counts as loading and has no sections. Passing std::nullopt to
    // setCharts() later brings the loading state back.
    EXPECT_TRUE(tab.isLoading());
    EXPECT_TRUE(tab.sections().isEmpty());

    tab.setCharts(fullAnswer());
    QStringList titles;
    for (QWidget* section : tab.sections()) {
        titles << titleOf(section);
    }
    // The positions in this list are used as plain indexes elsewhere: 0 is the time section, 3 the
    // members, 8 the payers and 10 the creators. Inserting or moving a section means updating
    // those indexes too.
    EXPECT_EQ(titles, QStringList({"时段统计", "大类统计", "小类统计", "成员统计", "商家统计", "项目统计", "位置统计",
                                   "货币统计", "收付款人统计", "收付款分摊统计", "记账人统计"}));
    EXPECT_NE(tab.bottomPadding(), nullptr);  // the ledger's zone is the device's

    // The payer section names its kinds by role.
    auto* payers = dynamic_cast<ChatRoomChartsGrouped*>(tab.sections()[8]);
    ASSERT_NE(payers, nullptr);
    EXPECT_EQ(payers->spec().kindNames.value(ChargeKind::expense), QStringLiteral("付款人"));
    EXPECT_EQ(payers->spec().kindNames.value(ChargeKind::income), QStringLiteral("收款人"));

    // No day list: no time section; an empty one: the section with its placeholder.
    tab.setCharts(fullAnswer(false));
    // Eleven sections less the time section. The cast on the next line confirms that it is the
    // first one that went, not one of the groupings.
    EXPECT_EQ(tab.sections().size(), 10);
    EXPECT_EQ(dynamic_cast<ChatRoomChartsDay*>(tab.sections().first()), nullptr);
    tab.setCharts(ChargeOverviewResponseCharts([](ChargeOverviewResponseChartsBuilder& b) { b.byDayList() = ImmutableList<Day>(); }));
    auto* days = dynamic_cast<ChatRoomChartsDay*>(tab.sections().first());
    ASSERT_NE(days, nullptr);
    EXPECT_NE(dynamic_cast<EmptyView*>(days->frame()->body()), nullptr);
    // The loop starts at 1 because index 0 is the time section. isHidden() reports a section's own
    // state, so it can be used although the tab is not shown; isVisible() would be false for them
    // all.
    for (int i = 1; i < tab.sections().size(); ++i) {
        EXPECT_TRUE(tab.sections()[i]->isHidden()) << i;  // no grouping has rows
    }
    tab.setCharts(std::nullopt);
    EXPECT_TRUE(tab.isLoading());

    // A ledger in another zone: the column ends without the padding.
    ledger->setFamilyDetail(stateDetail(12, Json{{"timeZone", 480}}));
    // The answer is set again after the ledger's zone changed, and the padding is read only then.
    // The test does not claim that a change of zone alone rebuilds the column.
    tab.setCharts(fullAnswer());
    EXPECT_EQ(tab.bottomPadding(), nullptr);
}

// In a phone-wide window every section stays inside the tab in both languages: a title longer than
// its bar (the English "Payer/Receiver Shared Statistics") is drawn smaller, it does not widen the
// column past the window and cut every section's right side (the calendar's Sunday, the legend's
// shares, the mode switch).
TEST_F(ChartsTabTest, EverySectionFitsAPhoneWideWindow) {
    for (const char* language : {"zh", "en"}) {
        SCOPED_TRACE(language);
        // Declared before the window, so it is destroyed after it: the widgets of one pass are
        // gone before the scope for their language ends.
        LanguageScope scope(QString::fromLatin1(language));
        S::load(CatalogueLocale{QString::fromLatin1(language), std::nullopt, std::nullopt});
        QWidget window;
        window.resize(420, 800);
        // The lambda is called on the spot, only to set ownScrolling on top of the shared
        // arguments; the scroll area looked up below depends on it. The window is the parent and
        // deletes the tab, so there is no delete here.
        auto* tab = new ChatRoomStatisticsCharts([this] {
            ChatRoomStatisticsCharts::Args a = args(false);
            a.ownScrolling = true;
            return a;
        }(), &window);
        tab->setGeometry(window.rect());
        tab->setCharts(fullAnswer());
        window.show();
        // Layout requests are handled through the event loop. Without this the widths below could
        // be read before the sections have been laid out.
        QCoreApplication::processEvents();
        auto* scroll = tab->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // The limit is the viewport's width, not the window's 420, because a vertical scroll bar
        // can take part of that width. The name hides the fixture's room() inside this loop.
        const int room = scroll->viewport()->width();
        EXPECT_LE(scroll->widget()->width(), room);
        for (QWidget* section : tab->sections()) {
            // Hidden sections take no part in the layout, so their geometry says nothing about
            // fitting.
            if (section->isHidden()) {
                continue;
            }
            SCOPED_TRACE(titleOf(section).toStdString());
            // The point at x = width() lies one past the section's last pixel, so a right edge
            // equal to the viewport's width still fits.
            EXPECT_LE(section->mapTo(scroll->viewport(), QPoint(section->width(), 0)).x(), room);
        }
    }
}

TEST_F(ChartsTabTest, DrillDownFilters) {
    // No kinds and both kinds give the same result, no restriction on the kind. Only a single
    // selected kind ends up in the filter.
    EXPECT_EQ(ChartsDrillDowns::getFilterChargeKind({}), std::nullopt);
    EXPECT_EQ(ChartsDrillDowns::getFilterChargeKind(kTabBoth), std::nullopt);
    EXPECT_EQ(ChartsDrillDowns::getFilterChargeKind(kTabIncome), ChargeKind::income);

    struct RangeCase {
        const char* date;
        std::optional<StatisticsRangeType> type;
        QDate start;
    };
    // The form of the text decides the range type: a year alone, year and month, or a full date. A
    // year or a month starts at its first day, so "2024-05" gives 1 May. A week such as "2024-W20"
    // has no range of its own here.
    const RangeCase ranges[] = {{"2024", StatisticsRangeType::year, QDate(2024, 1, 1)},
                                {"2024-05", StatisticsRangeType::month, QDate(2024, 5, 1)},
                                {"2024-05-17", StatisticsRangeType::day, QDate(2024, 5, 17)},
                                {"2024-W20", std::nullopt, {}},
                                {"", std::nullopt, {}}};
    for (const RangeCase& c : ranges) {
        const ChartsDayRange range = ChartsDrillDowns::dayRange(QString::fromLatin1(c.date));
        EXPECT_EQ(range.rangeType, c.type) << c.date;
        if (c.type) {
            EXPECT_EQ(range.rangeValue, QString::fromLatin1(c.date));
            ASSERT_TRUE(range.currentDate) << c.date;
            EXPECT_EQ(range.currentDate->date(), c.start) << c.date;
        } else {
            // An unreadable date must give a wholly default range. Comparing the complete struct
            // also catches a text or date left over beside a missing type.
            EXPECT_EQ(range, ChartsDayRange{}) << c.date;
        }
    }

    // Members and creators need a member; payers and shares do not.
    EXPECT_FALSE(ChartsDrillDowns::member(kTabExpense, chartMember(std::nullopt)));
    EXPECT_FALSE(ChartsDrillDowns::member(kTabExpense, std::nullopt));
    EXPECT_FALSE(ChartsDrillDowns::creator(kTabExpense, chartMember(std::nullopt)));
    // The member id goes into a list of ids, while creatorId and cashierId hold a single id.
    EXPECT_EQ(ChartsDrillDowns::member(kTabIncome, chartMember(8))->members(), ImmutableList<qint64>{8});
    EXPECT_EQ(ChartsDrillDowns::member(kTabIncome, chartMember(8))->chargeKind(), ChargeKind::income);
    EXPECT_EQ(ChartsDrillDowns::creator(kTabExpense, chartMember(7))->creatorId(), 7);
    // cashier() returns a filter directly, not an optional one: a missing member or a missing row
    // becomes id 0, so a payer row can be opened in any case.
    EXPECT_EQ(ChartsDrillDowns::cashier(kTabExpense, chartMember(std::nullopt)).cashierId(), 0);
    EXPECT_EQ(ChartsDrillDowns::cashier(kTabExpense, std::nullopt).cashierId(), 0);
    // For the same row without a member, the share filter puts 0 into members and -111 into
    // cashierId, where cashier() puts 0 into cashierId. That keeps the two sections' filters
    // apart.
    const StatisticsFilterData share = ChartsDrillDowns::cashierShare(kTabExpense, chartMember(std::nullopt));
    EXPECT_EQ(share.members(), ImmutableList<qint64>{0});
    EXPECT_EQ(share.cashierId(), -111);

    // Text fields: the row's text, "" for a row without one.
    const TextField none([](ChargeOverviewResponseChartsTextFieldBuilder&) {});
    // shop() is optional, so the comparison also demands that it is set. A row without text thus
    // still filters by shop, unlike the project case below, where shop stays unset.
    EXPECT_EQ(ChartsDrillDowns::textField(kTabExpense, none, ChargePanelAboveOption::shop)->shop(), QString());
    EXPECT_EQ(ChartsDrillDowns::textField(kTabExpense, none, ChargePanelAboveOption::project)->project(), QString());
    EXPECT_FALSE(ChartsDrillDowns::textField(kTabExpense, none, ChargePanelAboveOption::project)->shop());
    EXPECT_FALSE(ChartsDrillDowns::textField(kTabExpense, std::nullopt, ChargePanelAboveOption::currency));

    // Locations: the parsed place, else the place of charges without one.
    const StatisticsFilterData nowhere = ChartsDrillDowns::location(kTabExpense, std::nullopt);
    // A missing row still yields a location object whose parts are empty, not a filter without a
    // location.
    ASSERT_TRUE(nowhere.chargeLocation());
    EXPECT_EQ(nowhere.chargeLocation()->country(), QString());
    EXPECT_EQ(nowhere.chargeLocation()->city(), QString());
    const StatisticsFilterData shenzhen = ChartsDrillDowns::location(
        kTabExpense, Location([](ChargeOverviewResponseChartsLocationBuilder& l) { l.location() = QStringLiteral("中国||广东省||深圳市"); }));
    EXPECT_EQ(shenzhen.chargeLocation()->city(), QStringLiteral("深圳市"));

    // Categories: the key and the ledger's node of it, by level.
    const Category breakfast([](ChargeOverviewResponseChartsCategoryBuilder& c) { c.categoryKey() = QStringLiteral("expense_food_breakfast"); });
    // The last argument picks the level: false fills categoryKey and category, true fills the big
    // pair. The flag decides, not the key, as the same breakfast key is used for both. Without a
    // ledger the key is still set, but the node cannot be looked up.
    const auto small = ChartsDrillDowns::category(kTabExpense, breakfast, ledger.get(), false);
    EXPECT_EQ(small->categoryKey(), QStringLiteral("expense_food_breakfast"));
    ASSERT_TRUE(small->category());
    EXPECT_EQ(small->category()->categoryName(), QStringLiteral("早餐"));
    EXPECT_FALSE(small->categoryBigKey());
    const auto big = ChartsDrillDowns::category(kTabExpense, breakfast, nullptr, true);
    EXPECT_EQ(big->categoryBigKey(), QStringLiteral("expense_food_breakfast"));
    EXPECT_FALSE(big->categoryBig());
    EXPECT_FALSE(ChartsDrillDowns::category(kTabExpense, std::nullopt, ledger.get(), true));
}

TEST_F(ChartsTabTest, TapsOpenTheRowsCharges) {
    ChatRoomStatisticsCharts tab(args());
    tab.setCharts(fullAnswer());
    tab.resize(700, 900);
    auto* days = dynamic_cast<ChatRoomChartsDay*>(tab.sections()[0]);
    ASSERT_NE(days, nullptr);
    // Row 1 is 2 May of the fixture's answer. With both kinds selected the filter leaves the kind
    // open, and the row's date becomes a one-day range.
    tapTableRow(days->frame(), 1);  // both kinds selected
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(opened[0].filter.chargeKind());
    EXPECT_EQ(opened[0].range.rangeType, StatisticsRangeType::day);
    EXPECT_EQ(opened[0].range.rangeValue, QStringLiteral("2024-05-02"));
    // Both kinds start selected, so tapping expense takes it away and leaves income. The next tap
    // on 1 May therefore opens with income, although that day's income is 0.
    days->kindSelector()->tap(ChargeKind::expense);
    tapTableRow(days->frame(), 0);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].filter.chargeKind(), ChargeKind::income);
    EXPECT_EQ(opened[1].range.rangeValue, QStringLiteral("2024-05-01"));

    // A member row without a member opens nothing; a payer row without one opens cashier 0.
    auto* members = dynamic_cast<ChatRoomChartsGrouped*>(tab.sections()[3]);
    tapTableRow(members->frame(), 1);
    EXPECT_EQ(opened.size(), 2);
    tapTableRow(members->frame(), 0);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2].filter.members(), ImmutableList<qint64>{7});
    EXPECT_EQ(opened[2].filter.chargeKind(), ChargeKind::expense);
    // Groupings are not tied to a day, so they pass a default range and the filter alone describes
    // the row.
    EXPECT_EQ(opened[2].range, ChartsDayRange{});
    auto* payers = dynamic_cast<ChatRoomChartsGrouped*>(tab.sections()[8]);
    tapTableRow(payers->frame(), 1);
    ASSERT_EQ(opened.size(), 4);
    EXPECT_EQ(opened[3].filter.cashierId(), 0);

    // The creator rows are income only: the income list's row.
    auto* creators = dynamic_cast<ChatRoomChartsGrouped*>(tab.sections()[10]);
    // Only the income list of creators has rows in this answer, so the section must be switched
    // before there is a row to tap.
    creators->setKind(ChargeKind::income);
    tapTableRow(creators->frame(), 0);
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(opened[4].filter.creatorId(), 7);
    EXPECT_EQ(opened[4].filter.chargeKind(), ChargeKind::income);

    // Without a drill-down nothing opens.
    ChatRoomStatisticsCharts inert(args(false));
    inert.setCharts(fullAnswer());
    tapTableRow(dynamic_cast<ChatRoomChartsDay*>(inert.sections()[0])->frame(), 0);
    tapTableRow(dynamic_cast<ChatRoomChartsGrouped*>(inert.sections()[3])->frame(), 0);
    EXPECT_EQ(opened.size(), 5);
}

TEST_F(ChartsTabTest, DayBarsFollowTheKindsAndCountWithoutMoney) {
    // 1 May appears twice and the last row has no date. The later 1 May row replaces the earlier
    // one instead of adding to it: the result is 7 and 8, not 7 and 20.5, and the date keeps its
    // first position.
    const QList<Day> rows{chartDay("2024-05-01", "0", "12.5"), chartDay("2024-05-02", "100", "30"), chartDay("2024-05-01", "7", "8"),
                          Day([](ChargeOverviewResponseChartsDayBuilder& b) { b.inTotalMoney() = money("5"); })};
    DataBarChartInput input = ChatRoomChartsDay::barInput(rows, kTabBoth);
    ASSERT_EQ(input.groups.size(), 2u);  // no date: left out; the same date again: in its first place
    EXPECT_EQ(input.groups[0].first, QStringLiteral("2024-05-01"));
    EXPECT_EQ(input.groups[0].second, (std::vector<std::optional<double>>{7.0, 8.0}));  // income, then expense
    EXPECT_EQ(input.seriesNames, QStringList({"收入", "支出"}));
    EXPECT_EQ(input.seriesCount, 2);
    EXPECT_EQ(input.xTitle, QStringLiteral("日期"));

    // With one kind selected each group holds one value, so 2 May is just its income of 100.
    input = ChatRoomChartsDay::barInput(rows, kTabIncome);
    EXPECT_EQ(input.groups[1].second, (std::vector<std::optional<double>>{100.0}));
    EXPECT_EQ(input.seriesCount, 1);

    // No money at all: the numbers of charges, in the bars and the table.
    const QList<Day> counted{chartDay("2024-05-01", "0", "0", 0, 3), chartDay("2024-05-02", "0", "0", 2, 0)};
    input = ChatRoomChartsDay::barInput(counted, kTabExpense);
    EXPECT_EQ(input.groups[0].second, (std::vector<std::optional<double>>{3.0}));
    ChatRoomChartsDay section(QStringLiteral("时段统计"), StatisticsRangeType::month, counted, {});
    section.frame()->toggleMode();
    auto* table = dynamic_cast<DataTableView*>(section.frame()->body());
    ASSERT_NE(table, nullptr);
    // The table puts expense before income, the reverse of the bars: 3 expense charges, then 0
    // income charges.
    EXPECT_EQ(table->cells(0), QStringList({"2024-05-01", "3次", "0次"}));
}

}  // namespace
