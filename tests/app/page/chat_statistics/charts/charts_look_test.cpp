// Pictures of the charts tab from a fixture answer (a busy month of ledger 12), as charts and as
// tables, in both languages and brightnesses; the bar and pie are checked to paint their colours.

#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/chat_room_charts_day.h"
#include "app/page/chat_statistics/charts/chat_room_charts_grouped.h"
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"

#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/app/page/chat_statistics/charts/charts_fixture.h"
#include "tests/support/look_grabs.h"

#include <QApplication>

namespace {

// A month of days, and six rows in every grouping.
ChargeOverviewResponseCharts busyMonth() {
    // The expense lists by category, second-level category, member, creator, cashier, store,
    // project and currency each total 3000, so change one amount and another in its list has to
    // give way. The days are a series of their own: their income adds up to 3900, against 10000 in
    // the income categories.
    return ChargeOverviewResponseCharts([](ChargeOverviewResponseChartsBuilder& b) {
        std::vector<ChargeOverviewResponseChartsDay> days;
        for (int d = 1; d <= 31; ++d) {
            // Pads the day to two digits, so 5 becomes 2024-05-05. The three byte arrays are named
            // locals because chartDay() takes bare pointers into them.
            const QByteArray date = QStringLiteral("2024-05-%1").arg(d, 2, 10, QLatin1Char('0')).toLatin1();
            // Income falls on days 7, 14, 21 and 28 only, 870 on the 7th and 1080 on the 28th; the
            // other days get 0, so the pictures show days with and without it.
            const QByteArray in = QByteArray::number(d % 7 == 0 ? 800 + d * 10 : 0);
            // The remainder makes expenses jump about between 40 and 299 without any randomness,
            // so pictures repeat: day 1 gives 77, day 7 gives 299 and day 8 drops back to 76.
            const QByteArray out = QByteArray::number(40 + (d * 37) % 260);
            days.push_back(chartDay(date.constData(), in.constData(), out.constData()));
        }
        b.byDayList() = ImmutableList<ChargeOverviewResponseChartsDay>(days);
        b.byCategoryOutList() = chartRows({chartCategory("expense_food", "餐饮", "0.42", "1260", 40),
                                           chartCategory("expense_traffic", "交通", "0.2", "600", 22),
                                           chartCategory("expense_home", "居家", "0.18", "540", 5),
                                           chartCategory("expense_fun", "娱乐", "0.12", "360", 6),
                                           chartCategory("expense_health", "医疗", "0.05", "150", 2),
                                           chartCategory("expense_other", "其他", "0.03", "90", 3)});
        b.byCategoryInList() = chartRows({chartCategory("income_salary", "工资", "0.9", "9000", 1),
                                          chartCategory("income_money", "理财收入", "0.1", "1000", 2)});
        b.bySubCategoryOutList() = chartRows({chartCategory("expense_food_breakfast", "早餐", "0.3", "900", 30),
                                              chartCategory("expense_food_lunch", "午餐", "0.3", "900", 20),
                                              chartCategory("expense_traffic_taxi", "打车", "0.4", "1200", 12)});
        b.byMemberOutList() = chartRows({chartMember(0, "0.5", "1500"), chartMember(7, "0.3", "900"), chartMember(8, "0.2", "600")});
        b.byCreatorOutList() = chartRows({chartMember(7, "0.7", "2100"), chartMember(8, "0.3", "900")});
        b.byCashierOutList() = chartRows({chartMember(7, "0.6", "1800"), chartMember(0, "0.4", "1200")});
        b.byMemberByCashierOutList() = chartRows({chartMember(7, "0.55", "1650"), chartMember(8, "0.45", "1350")});
        // The row without a text stands beside named ones, so the pictures also cover charges that
        // have no store; the project and location lists do the same.
        b.byStoreOutList() = chartRows({chartField(QStringLiteral("便利店"), "300"), chartField(QStringLiteral("Supermarket"), "500"),
                                        chartField(std::nullopt, "2200")});
        b.byProjectOutList() = chartRows({chartField(QStringLiteral("装修"), "2000"), chartField(std::nullopt, "1000")});
        b.byCurrencyOutList() = chartRows({chartField(QString(), "2800"), chartField(QStringLiteral("EUR"), "200")});
        // One place with its three levels, country, province and city, joined by "||".
        b.byLocationOutList() = chartRows({chartPlace(QStringLiteral("中国||广东省||深圳市")), chartPlace(std::nullopt)});
    });
}

// Holds the ledger that the tab is built on; charts() makes a filled tab from it, and the two
// shoot() overloads either return its picture or check it within a look.
class ChartsLookTest : public StateTest {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    void SetUp() override {
        // The base class sets up first, since room() and the ledger's details build on its state.
        StateTest::SetUp();
        ledger = room(12);
        ledger->setFamilyDetail(stateDetail(12, Json{{"timeZone", 60}, {"currency", "CNY"}}));
        ledger->setCategories(stateCategories());
    }

    // The whole column, unscrolled and shown, every section in `mode`.
    std::unique_ptr<ChatRoomStatisticsCharts> charts(StatisticsDataViewMode mode, DayChartMode dayMode) {
        // The texts are loaded before any widget exists, because the sections take their titles
        // while they are being built.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        auto tab = std::make_unique<ChatRoomStatisticsCharts>(
            ChatRoomStatisticsCharts::Args{ledger, [] { return StatisticsRangeType::month; },
                                           [](const StatisticsFilterData&, const ChartsDayRange&) {}, false});
        tab->setCharts(busyMonth());
        // Grouped and day sections each have their own frame(), so both casts are tried. A section
        // of neither type, or one without a frame, leaves the pointer null and keeps its mode.
        for (QWidget* section : tab->sections()) {
            ChartSectionFrame* frame = nullptr;
            if (auto* grouped = dynamic_cast<ChatRoomChartsGrouped*>(section)) {
                frame = grouped->frame();
            } else if (auto* days = dynamic_cast<ChatRoomChartsDay*>(section)) {
                frame = days->frame();
                days->setDayChartMode(dayMode);
            }
            if (frame != nullptr) {
                frame->setMode(mode);
            }
        }
        tab->resize(720, 400);
        // Asked for only after the width is 720, so the hint covers the whole column at that width
        // and nothing needs scrolling.
        tab->resize(720, tab->sizeHint().height());
        tab->show();
        QApplication::processEvents();
        // The caller owns the shown tab, which closes as soon as the pointer goes.
        return tab;
    }
    QImage shoot(StatisticsDataViewMode mode, DayChartMode dayMode = DayChartMode::calendar) {
        // The tab is a temporary that dies at the end of this statement; the image holds its own
        // pixels and outlives it.
        return charts(mode, dayMode)->grab().toImage();
    }
    // The column grabbed into `look`: every section's title whole, the table's columns in table mode.
    void shoot(Look& look, StatisticsDataViewMode mode) {
        // Kept in a named pointer so that the widget is still alive for the text and clipping
        // checks after the grab.
        const auto tab = charts(mode, DayChartMode::calendar);
        look.grab(tab.get());
        // Read after charts(), which loads the current look's language; read earlier, the expected
        // titles could still be those of the look before.
        const auto s = S::current();
        look.showsTexts({s->statisticsTime(), s->statisticsCategory1(), s->statisticsCategory2(), s->statisticsMember(),
                         s->statisticsPayerReceiverShare(), s->statisticsCreator()});

        look.nothingClipped();
    }

    std::shared_ptr<ChatRoom> ledger;
    ScopedService<AssetsRoot> _assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(ChartsLookTest, EverySectionAsChartAndAsTable) {
    LookGrabs::everyLook(QStringLiteral("statistics_charts"), QStringLiteral("charts"),
                         [&](Look& look) { shoot(look, StatisticsDataViewMode::chart); });
    LookGrabs::everyLook(QStringLiteral("statistics_charts"), QStringLiteral("tables"),
                         [&](Look& look) { shoot(look, StatisticsDataViewMode::table); });
}

// Builds the day section by itself, without the tab or a ledger, so each range type can be given a
// list of days that suits it.
TEST_F(ChartsLookTest, TimeSectionAsMonthCalendarWeekAndYear) {
    const auto answer = busyMonth();
    const QList<ChargeOverviewResponseChartsDay> month(answer.byDayList()->begin(), answer.byDayList()->end());
    // Index 5 is the sixth entry, as the list starts on 1 May. The week takes in the 7th, so it
    // has one day with income.
    const QList<ChargeOverviewResponseChartsDay> week = month.mid(5, 7);  // 6 to 12 May: Monday to Sunday
    QList<ChargeOverviewResponseChartsDay> year;
    for (int m = 1; m <= 12; ++m) {
        const QByteArray date = QStringLiteral("2024-%1").arg(m, 2, 10, QLatin1Char('0')).toLatin1();
        // Expenses climb evenly from 2130 in January to 3560 in December, and every third month
        // has an income of 9000. The temporary byte array lives until the end of the statement,
        // long enough for chartDay() to copy its text.
        year << chartDay(date.constData(), m % 3 == 0 ? "9000" : "0", QByteArray::number(2000 + m * 130).constData());
    }
    // The first entry of each pair names the pictures, the second holds the range type and the
    // days that go with it; the two must match, as the year has one row per month.
    const std::pair<const char*, std::pair<StatisticsRangeType, QList<ChargeOverviewResponseChartsDay>>> cases[] = {
        {"day_month", {StatisticsRangeType::month, month}},
        {"day_week", {StatisticsRangeType::week, week}},
        {"day_year", {StatisticsRangeType::year, year}}};
    for (const auto& entry : cases) {
        const auto& range = entry.second;
        LookGrabs::everyLook(QStringLiteral("statistics_charts"), QString::fromLatin1(entry.first), [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            ChatRoomChartsDay section(S::current()->statisticsTime(), range.first, range.second, {});
            section.resize(720, section.sizeHint().height());
            section.show();
            QApplication::processEvents();
            look.grab(&section);
            look.showsText(S::current()->statisticsTime());
            look.nothingClipped();
        });
    }
}

TEST_F(ChartsLookTest, BarsAndSlicesPaintTheirColours) {
    // Uses bars instead of the calendar that shoot() defaults to, because the first two colours
    // looked for belong to the bars.
    const QImage picture = shoot(StatisticsDataViewMode::chart, DayChartMode::bar);
    // Looks at every second pixel both ways, a quarter of the picture, yet any solid patch of 2 by
    // 2 pixels still contains one that is looked at. The match is exact, so blended edge pixels do
    // not count. rgb() reports full opacity on both sides, which keeps alpha out of the
    // comparison.
    const auto has = [&](const QColor& colour) {
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2) {
                if (picture.pixelColor(x, y).rgb() == colour.rgb()) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(has(QColor(0xFF1BD689)));  // expense bars
    // Present only because busyMonth() gives four days an income; with none there would be no such
    // bar to find.
    EXPECT_TRUE(has(QColor(0xFFFFC352)));  // income bars
    // Colours go by row position, and each grouping in busyMonth() has at least two rows, so the
    // first two colours are due in the pies.
    EXPECT_TRUE(has(ChatRoomChartsGrouped::rowColour(0)));
    EXPECT_TRUE(has(ChatRoomChartsGrouped::rowColour(1)));
}

}  // namespace
