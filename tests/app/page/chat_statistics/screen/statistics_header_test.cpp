// The statistics header against the loopback server: it shows the controller's figures, its
// buttons follow the range type, and its steps move the range and reload.

#include "app/page/chat_statistics/screen/statistics_header.h"

#include "app/core/room/chat_room.h"
#include "app/utils/currency/format_money.h"
#include "common/ui/date_range/date_time_range_dialog.h"
#include "common/ui/views/common_widget.h"
#include "tests/app/page/chat_statistics/controller/overview_world.h"
#include "tests/support/recording_toast.h"
#include "tests/support/stack_window.h"
#include "common/utils/theme/scalable_font_size.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QToolButton>

namespace {

// Drives a real statistics header with a controller whose data comes from charges added to the
// test world. The usual path is to add charges, load the controller, build the header on a raw
// pointer to it, provide the strings and call refresh(), then compare the header's text and
// buttons with the controller. Clicks travel the other way: they change the controller's range,
// and a reload shows up as a higher count of requests to the stats endpoint. The picker tests also
// need a stack window, created before the click, in which the date dialog can be found.
QDateTime headerUtc(int y, int mo, int d) {
    // 04:00 UTC falls on the same calendar day in zones from UTC-4 to UTC+14, so a charge keeps
    // its date in local time there.
    return QDateTime(QDate(y, mo, d), QTime(4, 0), QTimeZone::utc());
}

class StatisticsHeaderTest : public OverviewWorld {
protected:
    // Sets the parameters first, then runs the remote load to its end, so the totals are there on
    // return. The caller owns the controller and declares it before the header, so it is destroyed
    // after the header that points to it.
    std::unique_ptr<ChargeOverviewController> loaded() {
        auto controller = make();
        controller->initParams();
        runTask(controller->loadRemote(true));
        return controller;
    }
};

TEST_F(StatisticsHeaderTest, ShowsTheControllersTotals) {
    // Type 2 is an expense, type 1 an income, and amounts are in hundredths: 1250 + 730 = 1980
    // gives 19.80 over 2 expenses, and 100000 gives 1,000.00 over 1 income.
    addCharge(2, 1250, headerUtc(2024, 3, 5));
    addCharge(2, 730, headerUtc(2024, 3, 9));
    addCharge(1, 100000, headerUtc(2024, 3, 10));
    addCharge(2, 999, headerUtc(2024, 2, 10));  // another month
    auto controller = loaded();
    ASSERT_TRUE(controller->statistics());
    StatisticsHeader header(controller.get(), {});
    S::provide(&header, S::current());
    header.refresh();
    const auto& stats = *controller->statistics();
    const QString symbol = controller->chatRoom->currencySymbol();
    EXPECT_EQ(stats.outTotalMoney(), *Money::parse(std::string_view("19.80")));
    EXPECT_EQ(header.expenseLabel(), QStringLiteral("支出 2"));
    EXPECT_EQ(header.expenseMoney(), symbol + QStringLiteral(" 19.80"));
    EXPECT_EQ(header.incomeLabel(), QStringLiteral("收入 1"));
    EXPECT_EQ(header.incomeMoney(), symbol + QStringLiteral(" 1,000.00"));
    // The amount is formatted from the controller's own balance, so this checks the label and the
    // layout, not the subtraction.
    EXPECT_EQ(header.balanceText(), QStringLiteral("结余: ") + symbol + QLatin1Char(' ') +
                                        formatMoney(*stats.balanceTotalMoney()));
    EXPECT_EQ(header.rangeText(), controller->dateRange());
    // Button ids are positions in the controller's list of range types: 0 day, 1 month, 2 year, 3
    // all, 4 custom.
    EXPECT_TRUE(header.rangeTypes()->button(1)->isChecked());  // month
}

TEST_F(StatisticsHeaderTest, BeforeTheFirstTotalsCountsAreEmptyAndAmountsDashes) {
    auto controller = make();
    // Stops before loadRemote(), so the range is set but no totals have arrived.
    controller->initParams();
    StatisticsHeader header(controller.get(), {});
    S::provide(&header, S::current());
    header.refresh();
    // The space after the label stays although the count is empty.
    EXPECT_EQ(header.expenseLabel(), QStringLiteral("支出 "));
    EXPECT_TRUE(header.expenseMoney().endsWith(QStringLiteral(" -")));
    EXPECT_TRUE(header.balanceText().endsWith(QStringLiteral(" -")));
}

TEST_F(StatisticsHeaderTest, ButtonsFollowTheRangeTypeAndTodayReturnsToToday) {
    using R = StatisticsRangeType;
    auto controller = loaded();
    StatisticsHeader header(controller.get(), {});
    S::provide(&header, S::current());
    // steps tells whether the previous and next buttons show, expandIcon whether the range button
    // carries an icon. Custom separates the two: it has the icon but no steps.
    struct Case {
        R type;
        bool steps;
        bool expandIcon;
    };
    for (const Case& c : {Case{R::all, false, false}, Case{R::custom, false, true}, Case{R::day, true, true},
                          Case{R::month, true, true}, Case{R::year, true, true}}) {
        // Set directly, not by a click, so the case depends on refresh() reading the type and not
        // on a reload.
        controller->rangeType = c.type;
        header.refresh();
        SCOPED_TRACE(enumText(c.type).toStdString());
        // The header itself is never shown, so isVisible() would be false for its buttons in any
        // case; isVisibleTo() asks whether they would show along with it.
        EXPECT_EQ(header.previousButton()->isVisibleTo(&header), c.steps);
        EXPECT_EQ(header.nextButton()->isVisibleTo(&header), c.steps);
        EXPECT_EQ(!header.rangeButton()->icon().isNull(), c.expandIcon);
        EXPECT_FALSE(header.todayButton()->isVisibleTo(&header));  // the anchor is today
    }

    // One day back shows "today"; pressing it goes back to today and reloads.
    controller->rangeType = R::day;
    header.refresh();
    header.previousButton()->click();
    // Let the step's own reload finish before counting requests, or it could be taken for the one
    // that the today button causes.
    overviewSettle([&] { return controller->refreshResult() != RefreshResult::loading; });
    EXPECT_EQ(controller->currentDate().date(), QDate(2024, 3, 14));
    EXPECT_TRUE(header.todayButton()->isVisibleTo(&header));
    EXPECT_EQ(header.todayButton()->text(), QStringLiteral("今"));
    const std::size_t before = sent("/accounting/item/stats");
    header.todayButton()->click();
    overviewSettle([&] { return sent("/accounting/item/stats") > before; });
    EXPECT_EQ(controller->currentDate().date(), QDate(2024, 3, 15));
    EXPECT_FALSE(header.todayButton()->isVisibleTo(&header));
    EXPECT_GT(sent("/accounting/item/stats"), before);
}

TEST_F(StatisticsHeaderTest, ChoosingARangeTypeReloadsAndAFilterShowsItsBadge) {
    auto controller = loaded();
    StatisticsHeader header(controller.get(), {});
    S::provide(&header, S::current());
    const std::size_t before = sent("/accounting/item/stats");
    header.rangeTypes()->button(2)->click();  // year
    overviewSettle([&] { return sent("/accounting/item/stats") > before; });
    EXPECT_EQ(controller->rangeType(), StatisticsRangeType::year);
    EXPECT_TRUE(header.rangeTypes()->button(2)->isChecked());
    EXPECT_FALSE(header.rangeTypes()->button(1)->isChecked());
    EXPECT_EQ(header.rangeText(), controller->dateRange());
    // The selected segment cannot be chosen again: it stays selected and nothing reloads.
    overviewSettle([&] { return controller->refreshResult() != RefreshResult::loading; });
    // Counted again once the year's load has ended, so that a request from the first click cannot
    // be blamed on the second.
    const std::size_t chosen = sent("/accounting/item/stats");
    header.rangeTypes()->button(2)->click();
    // The condition never holds, so this waits out its limit of 100 and gives an unwanted request
    // time to appear.
    overviewSettle([] { return false; }, 100);
    EXPECT_EQ(sent("/accounting/item/stats"), chosen);
    EXPECT_TRUE(header.rangeTypes()->button(2)->isChecked());
    EXPECT_EQ(controller->rangeType(), StatisticsRangeType::year);

    // One member and one shop make a badge of 2. The badge follows the controller's filter here
    // without a call to refresh().
    controller->filter = StatisticsFilterData([&](StatisticsFilterDataBuilder& b) {
        b.members() = ImmutableList<qint64>{world.aliceMember};
        b.shop() = QStringLiteral("超市");
    });
    EXPECT_EQ(header.filterBadge(), 2);
    // The button sits in the kit's badge, which shows the count; the button itself shows no text.
    auto* badge = qobject_cast<BadgeHolder*>(header.filterBox());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("2"));
    EXPECT_EQ(badge->child(), header.filterButton());
    EXPECT_TRUE(header.filterButton()->text().isEmpty());
    controller->filter = std::nullopt;
    EXPECT_EQ(header.filterBadge(), 0);
    EXPECT_EQ(header.filterBox(), header.filterButton()) << "no badge without a filter";
    // The same button goes back under the header when the badge goes, so its pointer stays valid
    // across both states.
    EXPECT_EQ(header.filterButton()->parentWidget(), &header);
}

// The totals' amounts are 15 px at the user's font scaling.
TEST_F(StatisticsHeaderTest, TheTotalsAmountFollowsTheFontScaling) {
    auto controller = loaded();
    StatisticsHeader header(controller.get(), {});
    S::provide(&header, S::current());
    header.resize(420, 300);
    header.refresh();
    // grab() paints the header without showing it. The size is read after a paint both times, the
    // second giving 15 x 1.2 = 18.
    header.grab();
    EXPECT_DOUBLE_EQ(header.expenseMoneySize(), 15);
    ScalableFontSize::scalingFactor().set(1.2);
    header.grab();
    EXPECT_DOUBLE_EQ(header.expenseMoneySize(), 18);
    // The factor is shared beyond this header and would carry over into later tests. The checks
    // above are EXPECTs, which do not leave the test, so a failed one still reaches this reset.
    ScalableFontSize::scalingFactor().set(1.0);
}

// A selected custom segment chosen again opens no picker.
TEST_F(StatisticsHeaderTest, TheSelectedCustomSegmentOpensNoPickerAgain) {
    auto controller = loaded();
    // Assigned to the controller, since choosing custom by a click would itself open the picker.
    controller->rangeType = StatisticsRangeType::custom;
    StackWindow window(QSize(1280, 720));
    StatisticsHeader header(controller.get(), {});
    S::provide(&header, S::current());
    header.refresh();
    ASSERT_TRUE(header.rangeTypes()->button(4)->isChecked());
    header.rangeTypes()->button(4)->click();
    // Gives a dialog the chance to open before its absence is checked.
    flushEvents();
    EXPECT_EQ(window.shown<DateTimeRangeDialog>(), nullptr);
    EXPECT_TRUE(header.rangeTypes()->button(4)->isChecked());
}

// The picker's bounds are the span of the listed charges, read from the dates as the server
// writes them ("yyyy/MM/dd HH:mm:ss"); choosing custom and submitting no end takes nothing: the
// header keeps the range it showed (with its totals), warns that no end was chosen, and reloads
// nothing.
TEST_F(StatisticsHeaderTest, ThePickerIsBoundedByTheTotalsSpanAndACustomRangeWithoutEndIsRefused) {
    addCharge(2, 1250, headerUtc(2024, 3, 5));
    addCharge(2, 730, headerUtc(2024, 3, 9));
    auto controller = loaded();
    ASSERT_TRUE(controller->statistics());
    const QString first = controller->statistics()->itemDateRangeStart().value_or(QString());
    // Eleven characters cover the date and the space after it; the time of day is left out of the
    // comparison.
    ASSERT_EQ(first.left(11), QStringLiteral("2024/03/05 ")) << first.toStdString();

    StackWindow window(QSize(1280, 720));
    ScopedRecordingToast toasts;
    StatisticsHeader header(controller.get(), {});
    S::provide(&header, S::current());
    header.refresh();
    header.rangeButton()->click();
    flushEvents();
    auto* dialog = window.shown<DateTimeRangeDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->options().maxMinRange.has_value());
    EXPECT_EQ(dialog->options().maxMinRange->begin.date(), QDate(2024, 3, 5));
    EXPECT_EQ(dialog->options().maxMinRange->end.date(), QDate(2024, 3, 9));
    // Close this dialog so that the lookup after the next click finds the one opened by the custom
    // segment.
    QTest::mouseClick(dialog->button(QStringLiteral("close")), Qt::LeftButton);
    flushEvents();

    // Custom, and the picker cleared: it answers no end (nor a start). Nothing of it is taken, the
    // warning says that no end was chosen, and nothing reloads.
    const StatisticsRangeType shownType = controller->rangeType();
    const auto shownStart = controller->dateRangeStart();
    const auto shownEnd = controller->dateRangeEnd();
    const QString shownText = header.rangeButton()->text();
    // Were custom already selected, clicking its segment would open no picker and the rest would
    // test nothing.
    ASSERT_NE(shownType, StatisticsRangeType::custom);
    header.rangeTypes()->button(4)->click();
    flushEvents();
    dialog = window.shown<DateTimeRangeDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->options().maxMinRange.has_value());
    EXPECT_EQ(dialog->options().maxMinRange->end.date(), QDate(2024, 3, 9));
    const std::size_t before = sent("/accounting/item/stats");
    // Clear is the whole answer: no submit button is pressed after it.
    QTest::mouseClick(dialog->button(QStringLiteral("clear")), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(controller->rangeType(), shownType);
    EXPECT_EQ(controller->dateRangeStart(), shownStart);
    EXPECT_EQ(controller->dateRangeEnd(), shownEnd);
    // An ASSERT, because the next lines index the first toast.
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, QStringLiteral("未选择结束日期"));
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::warning);
    EXPECT_EQ(header.rangeButton()->text(), shownText);
    EXPECT_TRUE(header.rangeTypes()->button(int(controller->statisticsRangeTypes.indexOf(shownType)))->isChecked());
    EXPECT_EQ(sent("/accounting/item/stats"), before);
}

}  // namespace
