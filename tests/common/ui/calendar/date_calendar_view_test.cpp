/*
 * Exercises the calendar view by clicking day cells and the month title, then reading the range
 * and the focused day that the view shares with the fixture by pointer. Expected dates are worked
 * out around May 2024, with the fake clock and the focused day both starting on the 20th at 9:15.
 * Other tests grab the view as an image, after setting language, theme, range or focused day, and
 * look for colours at places derived from the view's own rectangles.
 */
#include "common/ui/calendar/date_calendar_view.h"
#include "common/utils/lunar/date_chinese_util.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/ui/wheel_picker/wheel_test_support.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/task_runner.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Left out, the time is midnight, which is also what a tap on a day writes into the range.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// Views get the addresses of the range and the focused day, so both must outlive them; each test
// keeps its views as locals, which go first.
class CalendarTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
    }

    // The width of 420 gives each of the seven columns 60 pixels, and the height is the one the
    // view asks for. Without a picker argument the view gets an empty function, so a test that
    // opens the month picker has to pass one.
    std::unique_ptr<DateCalendarView> make(bool rangeMode, DateCalendarView::MonthPicker picker = {}) {
        auto view = std::make_unique<DateCalendarView>(
            &range, DateTimeSelectRange(at(1930, 1, 1), at(2030, 12, 31)), rangeMode, &focused, std::move(picker));
        view->resize(420, view->sizeHint().height());
        view->show();
        return view;
    }

    // Sends a real click to the middle of the cell, so the view's own hit testing is covered. A
    // day outside the shown grid has no valid cell; the assertion then leaves this helper only,
    // and the test itself runs on.
    void tap(DateCalendarView& view, const QDate& day) {
        const QRect cell = view.dayRect(day);
        ASSERT_TRUE(cell.isValid()) << day.toString().toStdString();
        QTest::mouseClick(&view, Qt::LeftButton, {}, cell.center());
    }

    FakeClock clock{at(2024, 5, 20, 9, 15)};
    std::shared_ptr<AppTheme> theme;
    DateTimeSelectRange range;
    Rx<QDateTime> focused{at(2024, 5, 20, 9, 15)};
};

TEST_F(CalendarTest, MondayFirstSixRowsOf52Pixels) {
    auto view = make(true);
    EXPECT_EQ(view->shownMonth(), QDate(2024, 5, 1));
    // Wednesday is two days after Monday, so the grid starts two days earlier, on 29 April.
    EXPECT_EQ(view->gridStart(), QDate(2024, 4, 29)) << "1 May 2024 is a Wednesday";
    EXPECT_EQ(view->dayRect(QDate(2024, 4, 29)).left(), 0);
    // QRect::right() is left plus width minus one, hence the -1 here and the +1 on bottom()
    // further down.
    EXPECT_EQ(view->dayRect(QDate(2024, 5, 5)).right(), view->width() - 1) << "Sunday is the last column";
    EXPECT_EQ(view->dayRect(QDate(2024, 5, 1)).height(), 52);
    // Six rows always: the grid runs to 9 June.
    EXPECT_TRUE(view->dayRect(QDate(2024, 6, 9)).isValid());
    // Six rows make 42 days: 2 in April, 31 in May and 9 in June, so the 10th is the first day
    // without a cell.
    EXPECT_FALSE(view->dayRect(QDate(2024, 6, 10)).isValid());
    EXPECT_EQ(view->dayRect(QDate(2024, 6, 9)).bottom() + 1, view->height());
    EXPECT_EQ(view->chevronRect().size(), QSize(16, 16));
    EXPECT_EQ(view->chevronRect().top(), 24);
}

TEST_F(CalendarTest, RangeTapsSetStartThenEndWithOrdinals) {
    auto view = make(true);
    int changes = 0;
    QObject::connect(view.get(), &DateCalendarView::rangeChanged, [&] { ++changes; });

    tap(*view, QDate(2024, 5, 3));
    // The first tap already writes a full range, with start and end on the same day, so the end is
    // never empty while the second tap is awaited.
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 3), at(2024, 5, 3)));
    EXPECT_FALSE(DateCalendarView::ordinalOf(range, QDate(2024, 5, 3))) << "a single day shows no ordinal";
    tap(*view, QDate(2024, 5, 9));
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 3), at(2024, 5, 9)));
    EXPECT_EQ(focused.value(), at(2024, 5, 9));
    // One signal for each of the two taps.
    EXPECT_EQ(changes, 2);
    for (int day = 2; day <= 10; ++day) {
        const std::optional<int> ordinal = DateCalendarView::ordinalOf(range, QDate(2024, 5, day));
        if (day < 3 || day > 9) {
            EXPECT_FALSE(ordinal) << day;
        } else {
            // Counting starts at 1 on the first day: the 3rd gives 1 and the 9th gives 7. An empty
            // optional never equals a number, so a missing ordinal fails here too.
            EXPECT_EQ(ordinal, day - 2) << day;
        }
    }

    // A new first tap starts again; a second tap before it makes it the end.
    tap(*view, QDate(2024, 5, 20));
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 20), at(2024, 5, 20)));
    tap(*view, QDate(2024, 5, 20));
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 20), at(2024, 5, 20))) << "the same day again waits";
    // The waiting day is the 20th and this tap is earlier, so the two swap roles: the 14th becomes
    // the start and the 20th the end.
    tap(*view, QDate(2024, 5, 14));
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 14), at(2024, 5, 20)));
    // A first tap on the range's own start keeps the range; the next tap ends a new one from it.
    tap(*view, QDate(2024, 5, 14));
    // The value looks untouched, but the view now waits for an end. That is why the next tap, on
    // the 25th, gives 14 to 25 and not a fresh range on the 25th alone.
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 14), at(2024, 5, 20)));
    tap(*view, QDate(2024, 5, 25));
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 14), at(2024, 5, 25)));
    // A tap on a day of the next month shown in the grid moves the page there.
    tap(*view, QDate(2024, 6, 2));
    // 2 June is the Sunday of the fifth row, so it can be tapped while May is shown.
    EXPECT_EQ(view->shownMonth(), QDate(2024, 6, 1));
}

TEST_F(CalendarTest, OrdinalsCompareToTheSecond) {
    // A start later in the day than midnight leaves its own date without an ordinal.
    const DateTimeSelectRange timed(at(2024, 5, 3, 10, 0), at(2024, 5, 5, 23, 0));
    // Each day is judged by its midnight. Midnight on the 3rd comes before the start at 10:00 and
    // gets nothing, while midnight on the 5th comes before the end at 23:00 and still counts.
    EXPECT_FALSE(DateCalendarView::ordinalOf(timed, QDate(2024, 5, 3)));
    // Numbers run by date from the start's date, so the 4th is 2 even though the 3rd shows no 1.
    EXPECT_EQ(DateCalendarView::ordinalOf(timed, QDate(2024, 5, 4)), 2);
    EXPECT_EQ(DateCalendarView::ordinalOf(timed, QDate(2024, 5, 5)), 3);
    // A range without an end has no ordinals, not even on its first day.
    EXPECT_FALSE(DateCalendarView::ordinalOf(DateTimeSelectRange(at(2024, 5, 3), QDateTime()), QDate(2024, 5, 3)));
}

TEST_F(CalendarTest, SingleModeTapOnTheStartChangesNothing) {
    range = DateTimeSelectRange(at(2024, 5, 7, 10, 30), at(2024, 5, 7, 10, 30));
    auto view = make(false);
    // Were the tap written as usual, the start would fall back to midnight and lose its 10:30.
    tap(*view, QDate(2024, 5, 7));
    EXPECT_EQ(range.begin, at(2024, 5, 7, 10, 30)) << "the time of day stays";
    tap(*view, QDate(2024, 5, 8));
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 8), at(2024, 5, 8)));
    // Days outside the limits cannot be chosen.
    auto limited = std::make_unique<DateCalendarView>(&range, DateTimeSelectRange(at(2024, 5, 5), at(2024, 5, 25)),
                                                      false, &focused);
    limited->resize(420, limited->sizeHint().height());
    // Called directly, since this view is never shown. It shares the fixture's range, so a choice
    // wrongly accepted would show up there; the 4th is one day before its lower limit.
    limited->tapDay(QDate(2024, 5, 4));
    EXPECT_EQ(range.begin, at(2024, 5, 8));
}

TEST_F(CalendarTest, MonthTitleOpensThePickerCancelMeansToday) {
    QList<QDateTime> asked;
    // Captured by reference, so giving it a value later changes what the same picker returns the
    // next time. Empty stands for a cancelled picker.
    std::optional<QDateTime> answer;
    auto view = make(true, [&](QDateTime focusedDay, DateTimeSelectRange limits) -> QCoro::Task<std::optional<QDateTime>> {
        asked << focusedDay << limits.begin << limits.end;
        co_return answer;
    });
    range = DateTimeSelectRange(at(2024, 5, 3), at(2024, 5, 9));
    runTask(view->openMonthPicker());
    // The picker receives the focused day with its time of day, followed by the view's two limits
    // unchanged.
    EXPECT_EQ(asked, (QList<QDateTime>{at(2024, 5, 20, 9, 15), at(1930, 1, 1), at(2030, 12, 31)}));
    // Cancelling doesn't keep the old range: 3 to 9 May is replaced by the present moment, with
    // its 9:15 and not midnight.
    EXPECT_EQ(range, DateTimeSelectRange(at(2024, 5, 20, 9, 15), at(2024, 5, 20, 9, 15)));
    EXPECT_FALSE(view->isMonthPickerOpen());

    answer = at(2023, 2, 1);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, view->titleRect().center());
    // The click only starts the picker's task, so pending events are run to let it finish before
    // the result is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->shownMonth(), QDate(2023, 2, 1));
    EXPECT_EQ(range, DateTimeSelectRange(at(2023, 2, 1), at(2023, 2, 1)));
}

// The month picker's chevron stands clear after the month's title, the longest English name too
// (September's title reaches past half the width + 60).
TEST_F(CalendarTest, TheMonthsChevronStandsClearOfItsTitle) {
    for (const char* language : {"zh", "en"}) {
        for (const int month : {9, 12}) {
            // Has to live until the grab is done, and puts the language back at the end of each
            // round.
            LanguageScope scope(QString::fromLatin1(language));
            // Set before the view is made, because the view opens on the month of the focused day.
            focused.set(at(2026, month, 17, 9, 15));
            auto view = make(false);
            SCOPED_TRACE(std::string(language) + " " + std::to_string(month));
            const QImage image = view->grab().toImage();
            const QString file = QStringLiteral("calendar_%1_2026_%2.png").arg(month).arg(QString::fromLatin1(language));
            ASSERT_TRUE(savePickerShot(image, file)) << file.toStdString();
            const QRect chevron = view->chevronRect();
            // Ink in a column of the header's title band, left of the chevron's box.
            const auto inked = [&](int x) {
                // Rows 18 to 45 take in the whole chevron, whose box runs from 24 to 39, so one
                // test serves both the title and the chevron.
                for (int y = 18; y < 46; ++y) {
                    if (qGray(image.pixel(x, y)) < 160) {
                        return true;
                    }
                }
                return false;
            };
            // Keeps the last inked column instead of stopping at the first blank one, so gaps
            // between letters don't end the title early.
            int lastTitleInk = -1;
            for (int x = view->width() / 2; x < chevron.left(); ++x) {
                lastTitleInk = inked(x) ? x : lastTitleInk;
            }
            // Without this, a title that wasn't found would leave -1 and make the gap look wide
            // enough.
            ASSERT_GT(lastTitleInk, view->width() / 2);
            int firstChevronInk = -1;
            for (int x = chevron.left(); x <= chevron.right() && firstChevronInk < 0; ++x) {
                firstChevronInk = inked(x) ? x : -1;
            }
            ASSERT_GT(firstChevronInk, 0);
            // Measured from ink to ink, not between boxes: a title ending at column 275 and a
            // chevron starting at 281 are 6 apart and pass.
            EXPECT_GE(firstChevronInk - lastTitleInk, 5);
            // The area that opens the picker includes the chevron and reaches at least 90 pixels
            // left of the middle, so at a width of 420 it starts at 120 or before.
            EXPECT_TRUE(view->titleRect().contains(chevron));
            EXPECT_LE(view->titleRect().left(), view->width() / 2 - 90);
            if (QByteArrayView(language) == "en" && month == 9) {
                // Confirms that this case really is the long one: the title must pass column 270
                // of 420.
                EXPECT_GT(lastTitleInk, view->width() / 2 + 60);
            }
        }
    }
}

TEST_F(CalendarTest, LabelColoursByKind) {
    // One day for each kind of label, with the kind expected from the lunar lookup and the colour
    // expected from the view.
    const struct {
        QDate day;
        DateChineseKind kind;
        PaletteColor colour;
    } cases[] = {
        {QDate(2024, 5, 1), DateChineseKind::festival, PaletteColor::c_red},
        {QDate(2024, 5, 5), DateChineseKind::jieQi, PaletteColor::c_blue1},
        {QDate(2024, 5, 8), DateChineseKind::month, PaletteColor::c_blue1},
        {QDate(2024, 5, 9), DateChineseKind::day, PaletteColor::c_black40},
    };
    for (const auto& c : cases) {
        const DateChinese label = DateChineseUtil::get(c.day);
        // Checking the kind first tells a wrong lookup apart from a wrong colour.
        EXPECT_EQ(label.kind(), c.kind) << label.name().toStdString();
        EXPECT_EQ(DateCalendarView::labelColor(label.kind()), c.colour) << label.name().toStdString();
    }
    // A day without a label kind gets the same grey as a plain lunar day.
    EXPECT_EQ(DateCalendarView::labelColor(DateChineseKind::none), PaletteColor::c_black40);
}

// A chosen day's solar term and lunar month keep the style's blue on its yellow, in both themes.
TEST_F(CalendarTest, AChosenDaysLabelKeepsTheColourOfItsKind) {
    for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        theme->changeThemeMode(mode);
        for (const QDate day : {QDate(2024, 5, 5), QDate(2024, 5, 8)}) {
            SCOPED_TRACE(themeModeName(mode).toStdString() + " " + day.toString(Qt::ISODate).toStdString());
            // Start and end on the same day make the view draw it as chosen.
            range = DateTimeSelectRange(at(day.year(), day.month(), day.day()), at(day.year(), day.month(), day.day()));
            auto view = make(false);
            const QImage image = view->grab().toImage();
            const QString file = QStringLiteral("calendar_chosen_%1_%2.png").arg(day.day()).arg(themeModeName(mode));
            ASSERT_TRUE(savePickerShot(image, file)) << file.toStdString();
            // Read after the theme has switched, so it is the blue of the mode being drawn.
            const QColor ink = theme->c_blue1();
            // Pixels of the label (the lower part of the day's box) inked in the style's colour.
            const QRect cell = view->dayRect(day);
            int inked = 0;
            // Starting 28 pixels down a cell of 52 leaves its lower 24 rows.
            for (int y = cell.top() + 28; y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    const int distance = std::abs(pixel.red() - ink.red()) + std::abs(pixel.green() - ink.green()) +
                                         std::abs(pixel.blue() - ink.blue());
                    // Allows for softened glyph edges: a pixel 10 off in each channel sums to 30
                    // and counts, one 20 off sums to 60 and doesn't. Thin strokes have few pixels
                    // of full colour, so three are enough.
                    inked += distance < 45 ? 1 : 0;
                }
            }
            EXPECT_GE(inked, 3);
        }
    }
}

TEST_F(CalendarTest, MayWithLunarLabelsInBothLanguagesAndThemes) {
    // Set once for all four pictures, as drawing the view leaves the range alone.
    range = DateTimeSelectRange(at(2024, 5, 3), at(2024, 5, 9));
    for (const char* language : {"zh", "en"}) {
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            LanguageScope scope(QString::fromLatin1(language));
            theme->changeThemeMode(mode);
            auto view = make(true);
            const QImage image = view->grab().toImage();
            const QString file = QStringLiteral("calendar_may_2024_%1_%2.png")
                                     .arg(QString::fromLatin1(language), themeModeName(mode));
            // Saved before the colour checks, so the picture is there to look at when one of them
            // fails.
            ASSERT_TRUE(savePickerShot(image, file)) << file.toStdString();
            // The start of the range is filled with the theme's yellow.
            const QRect start = view->dayRect(QDate(2024, 5, 3));
            // In a cell 60 wide this is 10 pixels from its left edge and 8 below its top, to the
            // side of the centre.
            EXPECT_EQ(image.pixelColor(start.left() + start.width() / 2 - 20, start.top() + 8),
                      theme->c_gd1_yellow2())
                << file.toStdString();
            // The background follows the theme.
            EXPECT_EQ(image.pixelColor(2, 2), theme->c_white()) << file.toStdString();
        }
    }
}

}  // namespace
