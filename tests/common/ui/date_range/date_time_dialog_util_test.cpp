/*
 * Drives the date dialogs through the coroutine helpers that open them, on a real page stack
 * inside a test window. Each test starts a task, which leaves a dialog on top of the stack,
 * presses buttons or turns wheels in it, and then collects the task's answer. The shape of the
 * window decides between a centred dialog and a bottom sheet, so the tests set it before or during
 * the task. What is checked is the answer for confirm, clear and close, including how the calendar
 * tab opens a second dialog over the first.
 */
#include "common/ui/calendar/date_calendar_view.h"
#include "common/ui/date_range/date_time_dialog_util.h"
#include "common/ui/date_range/date_time_range_dialog.h"
#include "common/ui/wheel_picker/wheel_picker.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/utils/datetime/date_test_support.h"
#include "tests/common/ui/wheel_picker/wheel_test_support.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_toast.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Starts the task and lets pending events run, so that callers can look at the opened dialog
// straight after this returns. The task itself stays suspended until a button ends the dialog.
template <typename T>
StartedTask<T> start(QCoro::Task<T> task) {
    StartedTask<T> started = StartedTask<T>::start(std::move(task));
    flushEvents();
    return started;
}

// Holds the fixed time, the recorded toasts, the theme and the window that the dialogs need. The
// clock and the toast recorder are members, so they are already in place when SetUp builds the
// rest.
class DateDialogUtilTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        // The theme is installed before the window exists, so no widget is built without one.
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
        windowHost = std::make_unique<StackWindow>(QSize(1280, 720));
    }
    void TearDown() override {
        // The window and the dialogs in it go first, while what the base class set up is still
        // there.
        windowHost.reset();
        ThemeTest::TearDown();
    }

    PageStack* stack() const { return windowHost->stack(); }
    // Looks the dialog up afresh on each call, so after a second dialog opens it returns that one.
    // With an empty stack it gives null instead of asking the window.
    DateTimeRangeDialog* top() const {
        return stack()->top() != nullptr ? windowHost->shown<DateTimeRangeDialog>() : nullptr;
    }

    // Lets the closing dialog resume the task, then reads its value. A task that has not ended
    // fails the test and yields a default value, because reading it would have nothing to return.
    template <typename T>
    T finish(const StartedTask<T>& pending) {
        flushEvents();
        EXPECT_TRUE(pending.done());
        return pending.done() ? pending.value() : T();
    }

    // Presses a button of the topmost dialog. The assertion leaves only this helper, so a test
    // carries on after a failed click.
    void click(const QString& button) {
        DateTimeRangeDialog* dialog = top();
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->button(button), Qt::LeftButton);
    }

    FakeClock clock{local(2024, 5, 20, 9, 15)};
    ScopedRecordingToast toasts;
    std::shared_ptr<AppTheme> theme;
    std::unique_ptr<StackWindow> windowHost;
};

TEST_F(DateDialogUtilTest, RangePickerIsACentredDialogOnADesktopWindow) {
    auto pending = start(DateTimeDialogUtil::dateRangePicker(local(2024, 5, 3), {.rangeMode = false}));
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(stack()->top()->name(), QStringLiteral("dateDialogBottom"));
    EXPECT_EQ(stack()->top()->kind(), RouteKind::dialog);
    // Side margins of a sixth of the width, the height asked for.
    EXPECT_EQ(top()->height(), 570);
    // 1280 less two margins of about 213 leaves about 853 pixels; the tolerance of one covers
    // rounding.
    EXPECT_NEAR(top()->width(), 1280 - 2 * 1280 / 6.0, 1);
    EXPECT_NEAR(top()->mapTo(&windowHost->window(), top()->rect().center()).x(), 640, 1);
    EXPECT_EQ(top()->tabs(), (QList<DateSelectTab>{DateSelectTab::calendar, DateSelectTab::dayPicker}));

    click(QStringLiteral("confirm"));
    const OperationValue<DataSelectResult> result = finish(pending);
    EXPECT_EQ(result.operation, OperationEnum::submit);
    ASSERT_TRUE(result.value);
    EXPECT_EQ(result.value->start(), local(2024, 5, 3));
    EXPECT_EQ(result.value->end(), local(2024, 5, 3)) << "one value: the end is the start";
    // The one route left is the page under the dialog, so the dialog has removed itself.
    EXPECT_EQ(stack()->routes().size(), 1);
}

TEST_F(DateDialogUtilTest, OnATallWindowItIsASheetAtTheBottom) {
    // The window is made taller than wide before the task starts, since the form is chosen on
    // opening.
    windowHost->reshape(QSize(420, 800));
    auto pending = start(DateTimeDialogUtil::dateRangePicker(local(2024, 5, 3)));
    EXPECT_EQ(stack()->top()->kind(), RouteKind::bottomSheet);
    // The sheet spans the full width and touches the bottom edge, so its top lies at 800 - 570 =
    // 230.
    EXPECT_EQ(QRect(top()->mapTo(&windowHost->window(), QPoint(0, 0)), top()->size()), QRect(0, 800 - 570, 420, 570));
    click(QStringLiteral("close"));
    EXPECT_EQ(finish(pending), (OperationValue<DataSelectResult>{OperationEnum::cancel, std::nullopt}));
}

// The window dragged wider with the sheet open: the sheet takes the form it opens with at the new
// size (a centred dialog with its confirm button inside the window), and back again.
TEST_F(DateDialogUtilTest, TheSheetTakesTheFormOfTheWindowAfterAResize) {
    windowHost->reshape(QSize(420, 800));
    auto pending = start(DateTimeDialogUtil::dateRangePicker(local(2024, 5, 3)));
    ASSERT_NE(top(), nullptr);
    // A function and not a stored rectangle, because the position has to be measured again after
    // each resize.
    const auto box = [&] { return QRect(top()->mapTo(&windowHost->window(), QPoint(0, 0)), top()->size()); };
    ASSERT_EQ(box(), QRect(0, 800 - 570, 420, 570));

    windowHost->resize(QSize(1280, 720));
    EXPECT_NEAR(box().width(), 1280 - 2 * 1280 / 6.0, 1);
    EXPECT_NEAR(box().center().x(), 640, 1);
    QWidget* confirm = top()->button(QStringLiteral("confirm"));
    ASSERT_NE(confirm, nullptr);
    const QRect confirmBox(confirm->mapTo(&windowHost->window(), QPoint(0, 0)), confirm->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), QSize(1280, 720)).contains(confirmBox)) << confirmBox.y() << "+" << confirmBox.height();

    windowHost->resize(QSize(420, 800));
    EXPECT_EQ(box(), QRect(0, 800 - 570, 420, 570));
    // The task begun before both resizes must still be the one that gets the answer.
    click(QStringLiteral("confirm"));
    EXPECT_EQ(finish(pending).operation, OperationEnum::submit);
}

// The convenience helpers reduce the dialog's result to a plain value, so closing and clearing
// look the same to their callers: no date at all.
TEST_F(DateDialogUtilTest, ClosedOrClearedConvenienceOperationsGiveNothing) {
    auto week = start(DateTimeDialogUtil::weekPickerBottom(local(2024, 5, 15, 10, 30)));
    EXPECT_EQ(top()->tabs(), QList<DateSelectTab>{DateSelectTab::weekPicker});
    EXPECT_DOUBLE_EQ(top()->options().height, 400);
    click(QStringLiteral("close"));
    EXPECT_EQ(finish(week), std::nullopt);

    auto cleared = start(DateTimeDialogUtil::weekPickerBottom(local(2024, 5, 15, 10, 30)));
    click(QStringLiteral("clear"));
    EXPECT_EQ(finish(cleared), std::nullopt);

    auto date = start(DateTimeDialogUtil::datePickerScrollBottom(local(2024, 5, 15), false));
    // The second argument of this helper decides whether the dialog offers to clear the date.
    EXPECT_EQ(top()->button(QStringLiteral("clear")), nullptr);
    click(QStringLiteral("close"));
    EXPECT_EQ(finish(date), std::nullopt);

    auto noAlert = start(DateTimeDialogUtil::noAlertTimePicker(QStringLiteral("07:00"), QStringLiteral("22:00")));
    click(QStringLiteral("close"));
    // The list keeps its two entries when the dialog is closed, both empty, so callers can still
    // index it.
    EXPECT_EQ(finish(noAlert), QStringList({QString(), QString()}));
}

TEST_F(DateDialogUtilTest, WeekPickerAnswersTheMonday) {
    auto week = start(DateTimeDialogUtil::weekPickerBottom(local(2024, 5, 15, 10, 30)));
    click(QStringLiteral("confirm"));
    EXPECT_EQ(finish(week), local(2024, 5, 13, 10, 30)) << "the Wednesday's Monday, two days earlier";
}

TEST_F(DateDialogUtilTest, MonthAndYearTabsAnswerTheirFirstDay) {
    // A month or a year is answered by the first day at midnight, so the 10:30 of the initial
    // value is dropped, unlike in the week picker.
    auto month = start(DateTimeDialogUtil::datePickerScrollBottom(
        local(2024, 5, 15, 10, 30), true,
        {.maxEndDate = local(2040, 1, 1), .tab = DateSelectTab::monthPicker}));
    // The given maximum of 2040 widens the upper limit and the lower one stays at 1930.
    EXPECT_EQ(top()->limits(), DateTimeSelectRange(local(1930, 1, 1), local(2040, 1, 1)));
    click(QStringLiteral("confirm"));
    EXPECT_EQ(finish(month), local(2024, 5, 1));

    auto year = start(DateTimeDialogUtil::datePickerScrollBottom(local(2024, 5, 15), true,
                                                                 {.tab = DateSelectTab::yearPicker}));
    click(QStringLiteral("confirm"));
    EXPECT_EQ(finish(year), local(2024, 1, 1));
}

TEST_F(DateDialogUtilTest, NoAlertTimePickerKeepsAPeriodOverMidnight) {
    LanguageScope zh(QStringLiteral("zh"));
    // The end of the period is passed first and the start second, but the answer lists the start
    // first.
    auto pending = start(DateTimeDialogUtil::noAlertTimePicker(QStringLiteral("07:00"), QStringLiteral("22:00")));
    DateTimeRangeDialog* dialog = top();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("选择勿扰时段"));
    EXPECT_EQ(dialog->checkedTab(), DateSelectTab::timePicker);
    // Both times are put on today's date, so the range runs backwards within one day. The order
    // check compares dates only, which is why confirming raises no toast.
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 20, 22, 0), local(2024, 5, 20, 7, 0)));
    EXPECT_EQ(dialog->button(QStringLiteral("today")), nullptr);
    EXPECT_EQ(dialog->button(QStringLiteral("clear")), nullptr);
    click(QStringLiteral("confirm"));
    EXPECT_EQ(finish(pending), QStringList({"22:00", "07:00"}));
    EXPECT_TRUE(toasts->shown.empty());

    LanguageScope en(QStringLiteral("en"));
    // A dot is accepted between hours and minutes, and the answer is written in the padded form
    // with a colon.
    auto english = start(DateTimeDialogUtil::noAlertTimePicker(QString(), QStringLiteral("8.30")));
    EXPECT_EQ(top()->title(), QStringLiteral("Select No Alert Time"));
    EXPECT_EQ(top()->range().begin, local(2024, 5, 20, 8, 30));
    EXPECT_FALSE(top()->range().end.isValid()) << "an empty text gives no initial value";
    click(QStringLiteral("confirm"));
    EXPECT_EQ(finish(english), QStringList({"08:30", "09:15"})) << "the missing end became now";
}

// Follows the month picker that the calendar opens over its own dialog, first with a month
// confirmed and then closed without one. Both ways end in a new range in the dialog below.
TEST_F(DateDialogUtilTest, CalendarTitleOpensTheMonthPickerOverTheDialog) {
    auto pending = start(DateTimeDialogUtil::dateRangePicker(local(2024, 5, 3), {.initEnd = local(2024, 5, 9)}));
    DateTimeRangeDialog* dialog = top();
    dialog->selectTab(1);
    DateCalendarView* calendar = dialog->calendar();
    ASSERT_NE(calendar, nullptr);
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->titleRect().center());
    flushEvents();
    // Three routes are the page, the range dialog and the month picker.
    ASSERT_EQ(stack()->routes().size(), 3);
    EXPECT_TRUE(calendar->isMonthPickerOpen());
    DateTimeRangeDialog* months = top();
    ASSERT_NE(months, dialog);
    EXPECT_EQ(months->tabs(), QList<DateSelectTab>{DateSelectTab::monthPicker});
    EXPECT_EQ(months->button(QStringLiteral("clear")), nullptr);
    EXPECT_EQ(months->range().begin, local(2024, 5, 9)) << "the focused day: the range's end";
    // One month on with the mouse wheel, then confirm.
    WheelPicker* wheel = months->findChild<WheelPicker*>();
    ASSERT_NE(wheel, nullptr);
    // Column 1 holds the months, so one step leads from May to June.
    turnWheel(wheel, 1, 1);
    QTest::mouseClick(months->button(QStringLiteral("confirm")), Qt::LeftButton);
    flushEvents();
    EXPECT_EQ(stack()->routes().size(), 2);
    EXPECT_FALSE(calendar->isMonthPickerOpen());
    EXPECT_EQ(calendar->shownMonth(), QDate(2024, 6, 1));
    // The chosen month replaces the whole range: both ends become its first day.
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 6, 1), local(2024, 6, 1)));

    // Closed without a month: today.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->titleRect().center());
    flushEvents();
    // This closes the month picker, the topmost dialog; the same click further down reaches the
    // range dialog, which is on top again by then.
    click(QStringLiteral("close"));
    flushEvents();
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 20, 9, 15), local(2024, 5, 20, 9, 15)));
    EXPECT_EQ(calendar->shownMonth(), QDate(2024, 5, 1));
    click(QStringLiteral("close"));
    EXPECT_EQ(finish(pending).operation, OperationEnum::cancel);
}

}  // namespace
