// The charts tab for a year of a busy ledger: 365 days and 30 rows in every grouping, built from one
// chart answer and painted, as a new answer does it.
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/charts/chat_room_statistics_charts.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times how long the charts widget takes to turn one chart answer into pixels. busyYear makes that
// answer from arithmetic on the day and row indexes, so each run sees the same data, and
// groupedRows gives its grouped lists one common shape. Both benchmarks build the answer before
// their loop and hand it to the widget again in each iteration. main has to set up the Qt
// application and the texts first, since the benchmarks create widgets.
Money cents(qint64 value) {
    return Money::fromUnits(value, 2);
}

template <typename Row, typename Builder, typename Fill>
ImmutableList<Row> groupedRows(int count, Fill fill) {
    std::vector<Row> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(Row([&](Builder& b) {
            b.ratio() = *Money::fromUnits(count - i, 0).divided(Money(count * (count + 1) / 2), 6);
            b.totalMoney() = cents(100000 * (count - i));
            b.rowCount() = 3 * (count - i);
            fill(b, i);
        }));
    }
    return ImmutableList<Row>(rows);
}

ChargeOverviewResponseCharts busyYear(int days, int groups) {
    return ChargeOverviewResponseCharts([&](ChargeOverviewResponseChartsBuilder& b) {
        std::vector<ChargeOverviewResponseChartsDay> dayRows;
        const QDate first(2024, 1, 1);
        for (int d = 0; d < days; ++d) {
            dayRows.push_back(ChargeOverviewResponseChartsDay([&](ChargeOverviewResponseChartsDayBuilder& day) {
                day.date() = first.addDays(d).toString(Qt::ISODate);
                // Multiplying by 7919 before the remainder scatters neighbouring days instead of
                // drawing a smooth line: day 0 gives 1000 units, day 1 gives 8919, day 7 gives
                // 55433 % 50000 + 1000 = 6433.
                day.outTotalMoney() = cents(1000 + (d * 7919) % 50000);
                // Income falls on days 0, 15, 30 and so on, 25 days out of 365; inRowCount below
                // uses the same test so that count and sum agree.
                day.inTotalMoney() = cents(d % 15 == 0 ? 900000 : 0);
                day.outRowCount() = 1 + d % 9;
                day.inRowCount() = d % 15 == 0 ? 1 : 0;
            }));
        }
        b.byDayList() = ImmutableList<ChargeOverviewResponseChartsDay>(dayRows);
        // The prefix keeps category keys distinct between the four lists (expense_0, income_0),
        // while the display names repeat.
        const auto categories = [&](const char* prefix) {
            return groupedRows<ChargeOverviewResponseChartsCategory, ChargeOverviewResponseChartsCategoryBuilder>(
                groups, [&](ChargeOverviewResponseChartsCategoryBuilder& c, int i) {
                    c.categoryKey() = QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(i);
                    c.categoryName() = QStringLiteral("分类%1").arg(i);
                });
        };
        const auto members = groupedRows<ChargeOverviewResponseChartsMember, ChargeOverviewResponseChartsMemberBuilder>(
            groups, [](ChargeOverviewResponseChartsMemberBuilder& m, int i) { m.memId() = i; });
        const auto texts = groupedRows<ChargeOverviewResponseChartsTextField, ChargeOverviewResponseChartsTextFieldBuilder>(
            groups, [](ChargeOverviewResponseChartsTextFieldBuilder& t, int i) { t.field() = QStringLiteral("商家%1").arg(i); });
        const auto places = groupedRows<ChargeOverviewResponseChartsLocation, ChargeOverviewResponseChartsLocationBuilder>(
            groups, [](ChargeOverviewResponseChartsLocationBuilder& l, int i) {
                l.location() = QStringLiteral("中国||广东省||城市%1").arg(i);
            });
        b.byCategoryOutList() = categories("expense");
        b.byCategoryInList() = categories("income");
        b.bySubCategoryOutList() = categories("expense_sub");
        b.bySubCategoryInList() = categories("income_sub");
        b.byMemberOutList() = members;
        b.byMemberInList() = members;
        b.byCreatorOutList() = members;
        b.byCashierOutList() = members;
        b.byMemberByCashierOutList() = members;
        b.byStoreOutList() = texts;
        b.byProjectOutList() = texts;
        b.byCurrencyOutList() = texts;
        b.byLocationOutList() = places;
    });
}

// As the screen shows it: every section built and laid out, the visible part painted.
void BM_StatisticsChartsShow(benchmark::State& state) {
    // The two ranges are the Args values below, in order: 365 days, then 30 groups.
    const ChargeOverviewResponseCharts charts = busyYear(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ChatRoomStatisticsCharts tab({nullptr, [] { return StatisticsRangeType::year; }, {}, true});
    tab.resize(720, 900);
    tab.show();
    QPixmap target(tab.size());
    for (auto _ : state) {
        // From the second iteration on, this also replaces the column of the iteration before, so
        // that cost is part of the time.
        tab.setCharts(charts);
        // What the event loop does before painting: the old column goes, the new one is laid out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Sent after the deletions, so the layout pass works on the new column without the old
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        tab.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_StatisticsChartsShow)->Args({365, 30})->Unit(benchmark::kMillisecond);

// The whole column painted at once (the picture export's case): about 720 x 9000 pixels.
void BM_StatisticsChartsPaintWhole(benchmark::State& state) {
    const ChargeOverviewResponseCharts charts = busyYear(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ChatRoomStatisticsCharts tab({nullptr, [] { return StatisticsRangeType::year; }, {}, false});
    tab.resize(720, 900);
    for (auto _ : state) {
        tab.setCharts(charts);
        // No event loop runs here, so deferred deletions have to be delivered by name; they go
        // before sizeHint() is read, so the old column cannot count towards the height.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        tab.resize(720, tab.sizeHint().height());
        // Made inside the loop because its size follows the height just computed; its allocation
        // is therefore timed too.
        QPixmap target(tab.size());
        tab.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_StatisticsChartsPaintWhole)->Args({365, 30})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is constructed, so it must be set before
    // that. A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
