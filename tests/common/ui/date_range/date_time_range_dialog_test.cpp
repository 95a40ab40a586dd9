/*
 * Exercises the range dialog directly as a widget, without a page stack, so its results arrive
 * through a callback. Every test opens a dialog with its options, acts on wheels, tabs, chips or
 * header buttons, and compares the range the dialog holds. Confirming applies the current tab's
 * rule and the checks before a result is reported, so the held range and the submitted one can
 * differ. The last test renders the dialog in both languages and themes and examines pixels of the
 * picture.
 */
#include "common/ui/date_range/date_tab_bar.h"
#include "common/ui/date_range/date_time_range_dialog.h"
#include "common/ui/date_range/time_ranges_row.h"
#include "common/ui/wheel_picker/date_time_picker_adapter.h"
#include "common/ui/wheel_picker/date_time_week_picker_adapter.h"
#include "common/ui/wheel_picker/wrapped_picker.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/ui/wheel_picker/wheel_test_support.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/common/utils/datetime/date_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/started_task.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using Tab = DateSelectTab;

// Keeps one dialog at a time together with the results it has reported. The clock stands at 20 May
// 2024, 09:15, which is what "today" and missing values turn into.
class DateDialogTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
    }

    // Replaces the dialog of an earlier call and forgets its results, so one test can go through
    // several dialogs. Pointers to widgets of the earlier dialog are no longer valid afterwards.
    DateTimeRangeDialog& open(DateRangeOptions options) {
        closed.clear();
        dialog = std::make_unique<DateTimeRangeDialog>(std::move(options), [this](const DateTimeRangeDialog::Result& r) {
            closed << r;
        });
        // The options have been moved into the dialog, so the height has to be read back from
        // there.
        dialog->resize(420, int(dialog->options().height));
        dialog->show();
        return *dialog;
    }

    // A dialog with a single tab has no bar; an empty list stands for that.
    QStringList tabLabels() const { return dialog->tabBar() ? dialog->tabBar()->labels() : QStringList(); }

    // Expects exactly one result, and that it was a submit. QList::value() gives a default result
    // when the list is empty, so a dialog that stayed open fails the test without an access out of
    // range.
    DataSelectResult submitted() const {
        EXPECT_EQ(closed.size(), 1);
        EXPECT_EQ(closed.value(0).operation, OperationEnum::submit);
        return closed.value(0).value.value_or(DataSelectResult());
    }

    FakeClock clock{local(2024, 5, 20, 9, 15)};
    ScopedRecordingToast toasts;
    std::shared_ptr<AppTheme> theme;
    std::unique_ptr<DateTimeRangeDialog> dialog;
    QList<DateTimeRangeDialog::Result> closed;
};

TEST_F(DateDialogTest, RangeModeOpensOnTheDayWheelsWithSuffixes) {
    LanguageScope zh(QStringLiteral("zh"));
    open({.range = DateTimeSelectRange(local(2024, 5, 3), local(2024, 5, 9))});
    EXPECT_EQ(tabLabels(), QStringList({"日期", "日历", "星期", "月份", "年度"}));
    EXPECT_EQ(dialog->checkedTab(), Tab::dayPicker);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("选择日期范围"));
    for (const char* name : {"today", "reset", "clear", "close", "confirm"}) {
        EXPECT_NE(dialog->button(QString::fromLatin1(name)), nullptr) << name;
    }
    EXPECT_EQ(dialog->button(QStringLiteral("today"))->findChild<QLabel*>()->text(), QStringLiteral("今天"));
    // In range mode the first wheel picker edits the start and the second the end.
    ASSERT_EQ(dialog->wheels().size(), 2);
    WheelPicker* start = dialog->wheels().at(0)->picker();
    // The exact height is 435 / 2 - 40 = 177.5, and the widget takes whole pixels.
    EXPECT_EQ(start->height(), 178) << "half of 435 less 40, rounded";
    WheelPickerAdapter* adapter = start->adapter();
    // The adapter's column is one behind the picker's: -1 selects the years, 0 the months and 1
    // the days. It has to be set before each group of texts is read.
    adapter->setColumn(-1);
    EXPECT_EQ(adapter->itemText(0), QStringLiteral("1930年"));
    EXPECT_EQ(adapter->itemText(start->length(0) - 1), QStringLiteral("2030年"));
    adapter->setColumn(0);
    EXPECT_EQ(adapter->itemText(4), QStringLiteral("05月"));
    adapter->setColumn(1);
    EXPECT_EQ(adapter->itemText(2), QStringLiteral("03日"));
    // Rows count from zero: 2024 - 1930 = 94, May is 4 and the 3rd is 2.
    EXPECT_EQ(start->selecteds(), (QList<int>{94, 4, 2}));

    // Turning the end's day wheel moves the range's end; nothing else is rebuilt.
    WheelPicker* end = dialog->wheels().at(1)->picker();
    // The arguments are the column and the number of steps: two days on from the 9th gives the
    // 11th.
    turnWheel(end, 2, 2);
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 3), local(2024, 5, 11)));
    EXPECT_EQ(dialog->wheels().at(1)->picker(), end);
    dialog->confirm();
    const DataSelectResult result = submitted();
    EXPECT_EQ(result.tab(), Tab::dayPicker);
    EXPECT_EQ(result.start(), local(2024, 5, 3));
    EXPECT_EQ(result.end(), local(2024, 5, 11));
}

TEST_F(DateDialogTest, EnglishTextsAndTheWheelsReachTheWidenedLimits) {
    LanguageScope en(QStringLiteral("en"));
    // Only an upper limit is given, so the lower one stays at 1930 while the years now run up to
    // 2060.
    open({.range = DateTimeSelectRange(local(2024, 5, 3), QDateTime()),
          .maxMinRange = DateTimeSelectRange(QDateTime(), local(2060, 12, 31)),
          .showTime = true});
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Select date range"));
    EXPECT_EQ(dialog->button(QStringLiteral("reset"))->findChild<QLabel*>()->text(), QStringLiteral("reset"));
    EXPECT_EQ(dialog->button(QStringLiteral("clear"))->findChild<QLabel*>()->text(), QStringLiteral("clear"));
    EXPECT_EQ(tabLabels(), QStringList({"时间", "日历", "时间", "星期", "月份", "年度"})) << "tab labels stay Chinese";
    WheelPicker* start = dialog->wheels().at(0)->picker();
    // With times shown the wheel has hours and minutes after the year, month and day.
    ASSERT_EQ(start->columnCount(), 5);
    start->adapter()->setColumn(-1);
    // Both limit years are included: 2060 - 1930 + 1 = 131 rows, the last with index 130.
    EXPECT_EQ(start->length(0), 131);
    EXPECT_EQ(start->adapter()->itemText(130), QStringLiteral("2060yr"));
    const QStringList suffixes{"mo", "d", "hr.", "mn."};
    // The picker's columns 1 to 4 are read, which the adapter numbers 0 to 3; the years were
    // checked above through -1.
    for (int c = 1; c < 5; ++c) {
        start->adapter()->setColumn(c - 1);
        EXPECT_TRUE(start->adapter()->itemText(1).endsWith(suffixes.at(c - 1))) << c;
    }
    // The end's wheel has no value of its own yet: it shows now.
    EXPECT_EQ(static_cast<DateTimePickerAdapter*>(dialog->wheels().at(1)->picker()->adapter())->value(),
              local(2024, 5, 20, 9, 15));
}

TEST_F(DateDialogTest, SingleModeOpensOnTheCalendarAndASingleTabHasNoBar) {
    // Single mode puts the calendar first, so the day wheels are reached as the second tab.
    open({.range = DateTimeSelectRange(local(2024, 5, 3), QDateTime()), .rangeMode = false});
    EXPECT_EQ(tabLabels(), QStringList({"日历", "日期"}));
    EXPECT_NE(dialog->calendar(), nullptr);
    dialog->selectTab(1);
    EXPECT_EQ(dialog->checkedTab(), Tab::dayPicker);
    ASSERT_EQ(dialog->wheels().size(), 1);
    // The lone wheel is not halved and only gives up 20 pixels of the 435.
    EXPECT_EQ(dialog->wheels().at(0)->picker()->height(), 435 - 20);

    open({.range = DateTimeSelectRange(local(2024, 5, 3), QDateTime()), .tabs = {Tab::weekPicker}, .rangeMode = false,
          .height = 400});
    EXPECT_EQ(dialog->tabBar(), nullptr);
    EXPECT_DOUBLE_EQ(dialog->contentHeight(), 301);
    // The week wheel fills the content to its full 301 pixels, without the 20 that the day wheel
    // leaves free.
    EXPECT_EQ(dialog->wheels().at(0)->picker()->height(), 301);
}

// No wheel is turned here: switching to the tab and confirming is enough to turn 17 March into the
// month. In range mode the end is 31 March, or 1 April 00:00 with times shown; in single mode both
// ends are the first day.
TEST_F(DateDialogTest, MonthTabConfirmsTheWholeMonth) {
    const struct {
        bool rangeMode;
        bool showTime;
        QDateTime start;
        QDateTime end;
    } cases[] = {
        {true, false, local(2024, 3, 1), local(2024, 3, 31)},
        {true, true, local(2024, 3, 1), local(2024, 4, 1)},
        {false, false, local(2024, 3, 1), local(2024, 3, 1)},
    };
    for (const auto& c : cases) {
        open({.range = DateTimeSelectRange(local(2024, 3, 17, 10, 30), local(2024, 3, 20)),
              .showTime = c.showTime,
              .tabs = {Tab::dayPicker, Tab::monthPicker},
              .rangeMode = c.rangeMode});
        // The options list two tabs of their own, so index 1 is the month here and not the
        // calendar.
        dialog->selectTab(1);
        dialog->confirm();
        const DataSelectResult result = submitted();
        EXPECT_EQ(result.tab(), Tab::monthPicker);
        EXPECT_EQ(result.start(), c.start) << c.rangeMode << c.showTime;
        EXPECT_EQ(result.end(), c.end) << c.rangeMode << c.showTime;
    }
}

TEST_F(DateDialogTest, WeekAndYearWheelsApplyTheirRuleOnEveryChange) {
    // Without times the default tabs have no time tab, which puts the week at index 2 and the year
    // at index 4.
    open({.range = DateTimeSelectRange(local(2024, 5, 15, 10, 30), QDateTime())});
    dialog->selectTab(2);
    ASSERT_EQ(dialog->checkedTab(), Tab::weekPicker);
    WheelPicker* week = dialog->wheels().at(0)->picker();
    // Row 94 is 2024, and row 19 is week 20, which holds 15 May.
    EXPECT_EQ(week->selecteds(), (QList<int>{94, 19})) << "the year rows start at the limits' 1930";
    turnWheel(week, 1, 1);
    // One week on is Monday 20 to Sunday 26 May. Turning the wheel also drops the 10:30 the range
    // started with.
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 20), local(2024, 5, 26)));
    dialog->selectTab(4);
    // Column 0 holds the years; one step back takes the whole of 2023 at once, before anything is
    // confirmed.
    turnWheel(dialog->wheels().at(0)->picker(), 0, -1);
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2023, 1, 1), local(2023, 12, 31)));
}

TEST_F(DateDialogTest, ConfirmChecksShowTheirToastAndKeepTheDialogOpen) {
    // From 1 January to 2 February are 32 days, one too many. A failed check reports nothing to
    // the callback, so the user can correct the range.
    open({.range = DateTimeSelectRange(local(2024, 1, 1), local(2024, 2, 2)), .maxDays = 31});
    dialog->confirm();
    EXPECT_TRUE(closed.isEmpty());
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown.at(0).text, QStringLiteral("超出最多选择的日期范围31天"));
    EXPECT_EQ(toasts->shown.at(0).kind, ToastKind::error);

    // One day backwards is well within the 31 days, so only the order check can object here.
    open({.range = DateTimeSelectRange(local(2024, 5, 9), local(2024, 5, 8)), .maxDays = 31});
    dialog->confirm();
    EXPECT_TRUE(closed.isEmpty());
    // The recorder keeps the toasts of the earlier dialog, hence the last entry and not the first.
    EXPECT_EQ(toasts->shown.back().text, QStringLiteral("结束时间需要不小于开始时间"));

    // Exactly 31 days still pass.
    open({.range = DateTimeSelectRange(local(2024, 1, 1), local(2024, 2, 1)), .maxDays = 31});
    dialog->confirm();
    EXPECT_EQ(submitted().end(), local(2024, 2, 1));
}

TEST_F(DateDialogTest, HeaderActions) {
    open({.range = DateTimeSelectRange(local(2024, 3, 17, 10, 30), local(2024, 3, 20))});
    // One step on the day column moves 17 March to the 18th and leaves the time of 10:30 alone.
    turnWheel(dialog->wheels().at(0)->picker(), 2, 1);
    EXPECT_EQ(dialog->range().begin, local(2024, 3, 18, 10, 30));
    // Reset brings back the opening values, the wheels show them again.
    QTest::mouseClick(dialog->button(QStringLiteral("reset")), Qt::LeftButton);
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 3, 17, 10, 30), local(2024, 3, 20)));
    // The focused day follows the end of the range, not its start.
    EXPECT_EQ(dialog->focusedDay().value(), local(2024, 3, 20));
    EXPECT_EQ(dialog->wheels().at(0)->picker()->selected(2), 16);
    // Today: both ends now.
    QTest::mouseClick(dialog->button(QStringLiteral("today")), Qt::LeftButton);
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 20, 9, 15), local(2024, 5, 20, 9, 15)));
    // The end's wheels have to follow as well: 94 for 2024, 4 for May and 19 for the 20th.
    EXPECT_EQ(dialog->wheels().at(1)->picker()->selecteds(), (QList<int>{94, 4, 19}));
    // Close: cancel without a result; clear: the empty result at once, without checks.
    QTest::mouseClick(dialog->button(QStringLiteral("close")), Qt::LeftButton);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed.at(0), (DateTimeRangeDialog::Result{OperationEnum::cancel, std::nullopt}));

    // This range would fail the order check on confirming, so an empty result without a toast
    // shows that clearing skips the checks.
    open({.range = DateTimeSelectRange(local(2024, 5, 9), local(2024, 5, 8)), .maxDays = 1});
    QTest::mouseClick(dialog->button(QStringLiteral("clear")), Qt::LeftButton);
    EXPECT_EQ(submitted(), DataSelectResult());
    EXPECT_TRUE(toasts->shown.empty());

    // "Today" only while now lies within the limits; no "clear" when it is not asked for.
    clock.setNow(local(2031, 1, 1, 8, 0));
    // The time is now past the default upper limit of 31 December 2030, so there is no today to
    // jump to.
    open({.showClear = false});
    EXPECT_EQ(dialog->button(QStringLiteral("today")), nullptr);
    EXPECT_EQ(dialog->button(QStringLiteral("clear")), nullptr);
    // Widening the limit to the end of 2031 takes the current time in again, and the button
    // returns.
    open({.maxMinRange = DateTimeSelectRange(QDateTime(), local(2031, 12, 31)), .showToday = true});
    EXPECT_NE(dialog->button(QStringLiteral("today")), nullptr);
}

// On a phone-wide sheet the title keeps clear of the close button and the actions, whole, centred
// on the sheet where that leaves room and moved aside where it does not.
TEST_F(DateDialogTest, TheTitleKeepsClearOfTheHeaderActionsOnAPhoneWideSheet) {
    // The texts differ in length between languages and between range and single mode, so each
    // combination is laid out at both widths.
    for (const char* language : {"zh", "en"}) {
        LanguageScope scope(QString::fromLatin1(language));
        for (const bool range : {true, false}) {
            for (const int width : {420, 360}) {
                // Names the combination in a failure message, which the loops would otherwise
                // leave open.
                SCOPED_TRACE(std::string(language) + (range ? " range " : " single ") + std::to_string(width));
                open({.showClear = true, .rangeMode = range});
                dialog->resize(width, dialog->height());
                // The new width only counts once the layout has run, so pending events are handled
                // before measuring.
                flushEvents();
                const auto* title = dialog->findChild<QLabel*>(QStringLiteral("title"));
                ASSERT_NE(title, nullptr);
                // Title and buttons may sit in different parents, so all rectangles are brought
                // into the dialog's coordinates before they are compared.
                const QRect titleBox(title->mapTo(dialog.get(), QPoint()), title->size());
                // The label must be at least as wide as its text, otherwise the title would be cut
                // off.
                EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
                for (const char* name : {"close", "today", "reset", "clear"}) {
                    const QWidget* button = dialog->button(QString::fromLatin1(name));
                    ASSERT_NE(button, nullptr) << name;
                    const QRect box(button->mapTo(dialog.get(), QPoint()), button->size());
                    EXPECT_FALSE(box.intersects(titleBox)) << name;
                    EXPECT_GE(box.left(), 0) << name;
                    EXPECT_LE(box.right(), width - 1) << name;
                }
                // Centring is only demanded for the Chinese title at 420 pixels; the other
                // combinations may shift the title to avoid the buttons.
                if (QString::fromLatin1(language) == QLatin1String("zh") && width == 420) {
                    EXPECT_NEAR(titleBox.center().x(), width / 2, 2) << "room enough to stay centred";
                }
            }
        }
    }
}

TEST_F(DateDialogTest, TimeTabPresetsAndTheirHighlight) {
    open({.range = DateTimeSelectRange(local(2024, 5, 9, 22, 0), local(2024, 5, 9, 7, 0)),
          .showClear = false,
          .showToday = false,
          .showTime = true,
          .tabs = {Tab::timePicker}});
    ASSERT_NE(dialog->timeRanges(), nullptr);
    ASSERT_EQ(dialog->wheels().size(), 2);
    // On the time wheels a row's index is the hour or minute itself.
    EXPECT_EQ(dialog->wheels().at(0)->picker()->selecteds(), (QList<int>{22, 0}));
    EXPECT_EQ(dialog->wheels().at(1)->picker()->selecteds(), (QList<int>{7, 0}));
    // From 22:00 to 07:00 the end's time comes first, so there is no time range and no chip can
    // match.
    EXPECT_EQ(dialog->selectedTimeRange().value(), std::nullopt);

    TimeRangesRow* row = dialog->timeRanges();
    // Chip 1 is the preset from 8 to 12 o'clock; it replaces the times and keeps the date of 9
    // May.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect(1).center());
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 9, 8, 0), local(2024, 5, 9, 12, 0)));
    ASSERT_NE(dialog->timeRanges(), row) << "a preset rebuilds the tab";
    EXPECT_TRUE(dialog->timeRanges()->isHighlighted(1));
    EXPECT_EQ(dialog->wheels().at(0)->picker()->selecteds(), (QList<int>{8, 0}));
    // One minute more on the end: no chip matches.
    turnWheel(dialog->wheels().at(1)->picker(), 1, 1);
    EXPECT_EQ(dialog->selectedTimeRange().value(), DurationRange(8h, 12h + 1min));
    EXPECT_FALSE(dialog->timeRanges()->isHighlighted(1));

    // The earlier row belonged to the tab before it was rebuilt, so the pointer is fetched again
    // before the next click.
    row = dialog->timeRanges();
    QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect(4).center());
    // The last preset ends at 24 hours, which is 10 May 00:00. The time tab keeps its range on
    // confirming, so the submitted end is the same and is not moved on by another day.
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 9, 18, 0), local(2024, 5, 10)));
    dialog->confirm();
    EXPECT_EQ(submitted().end(), local(2024, 5, 10));
}

TEST_F(DateDialogTest, CalendarTapsInTheDialog) {
    open({.range = DateTimeSelectRange(local(2024, 5, 20), local(2024, 5, 20)), .showTime = true});
    dialog->selectTab(1);
    DateCalendarView* calendar = dialog->calendar();
    ASSERT_NE(calendar, nullptr);
    // The first tap begins a new range in place of 20 May, the second one completes it.
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(QDate(2024, 5, 3)).center());
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(QDate(2024, 5, 9)).center());
    // The held range still ends on 9 May; the shift to the exclusive end happens on confirming.
    EXPECT_EQ(dialog->range(), DateTimeSelectRange(local(2024, 5, 3), local(2024, 5, 9)));
    dialog->confirm();
    const DataSelectResult result = submitted();
    EXPECT_EQ(result.tab(), Tab::calendar);
    EXPECT_EQ(result.start(), local(2024, 5, 3));
    EXPECT_EQ(result.end(), local(2024, 5, 10)) << "with times shown the end is exclusive";
}

TEST_F(DateDialogTest, RangeDialogInBothLanguagesAndThemes) {
    struct Shot {
        const char* name;
        int tab;
    };
    // These are positions in the tab bar with times shown, where the time tab stands between the
    // calendar and the week.
    const Shot shots[] = {{"day", 0}, {"calendar", 1}, {"time", 2}, {"week", 3}};
    for (const char* language : {"zh", "en"}) {
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            // The scope lives for one pass of the loop, so the language is set back before the
            // next one begins.
            LanguageScope scope(QString::fromLatin1(language));
            theme->changeThemeMode(mode);
            for (const Shot& shot : shots) {
                // Each picture gets a new dialog, built after the language and the theme have been
                // set.
                open({.range = DateTimeSelectRange(local(2024, 5, 3, 8, 0), local(2024, 5, 9, 12, 0)), .showTime = true});
                dialog->resize(460, 570);
                dialog->selectTab(shot.tab);
                if (shot.tab == 2) {
                    // The presets below the time wheels, one of them chosen.
                    TimeRangesRow* row = dialog->timeRanges();
                    QTest::mouseClick(row, Qt::LeftButton, {}, row->chipRect(1).center());
                    flushEvents();
                    auto* scroll = dialog->findChild<QScrollArea*>();
                    // Scrolls to the bottom so that the chips are in the picture; their pixels are
                    // read further down.
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                }
                clock.advance(1000);
                const QImage image = dialog->grab().toImage();
                const QString file = QStringLiteral("date_range_dialog_%1_%2_%3.png")
                                         .arg(QString::fromLatin1(shot.name), QString::fromLatin1(language),
                                              themeModeName(mode));
                ASSERT_TRUE(savePickerShot(image, file)) << file.toStdString();
                // A point at the middle of the top edge shows the background, which has to be the
                // current theme's.
                EXPECT_EQ(image.pixelColor(image.width() / 2, 2), theme->c_white()) << file.toStdString();
                if (shot.tab == 2) {
                    // The chosen preset's label keeps the 14-point c_black60 style on the yellow: in
                    // the dark theme its ink is lighter than the chip.
                    TimeRangesRow* row = dialog->timeRanges();
                    const QRect chip(row->mapTo(dialog.get(), row->chipRect(1).topLeft()), row->chipRect(1).size());
                    const int ground = theme->c_gd1_yellow2().lightness();
                    // The starting values are the opposite extremes, so the first pixel read
                    // replaces both.
                    int lightest = 0;
                    int darkest = 255;
                    // The bounds stay a few pixels inside the chip on each side, so that its edges
                    // and what lies behind them do not count as ink.
                    for (int y = chip.top() + 2; y < chip.bottom() - 1; ++y) {
                        for (int x = chip.left() + 6; x < chip.right() - 5; ++x) {
                            // The grabbed image is in device pixels while the chip's rectangle is
                            // in logical ones, so the point is scaled first.
                            const int l = image.pixelColor(QPoint(x, y) * image.devicePixelRatio()).lightness();
                            lightest = std::max(lightest, l);
                            darkest = std::min(darkest, l);
                        }
                    }
                    // The ink has to stand out from the chip's ground in a different direction in
                    // each theme: lighter by more than 20 in the dark one, darker by more than 40
                    // in the light one.
                    if (mode == ThemeMode::dark) {
                        EXPECT_GT(lightest, ground + 20) << file.toStdString();
                    } else {
                        EXPECT_LT(darkest, ground - 40) << file.toStdString();
                    }
                }
            }
        }
    }
}

}  // namespace
