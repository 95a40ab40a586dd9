#include "common/ui/style/focus_ring.h"
#include "common/ui/wheel_picker/date_time_picker_adapter.h"
#include "common/ui/wheel_picker/date_time_week_picker_adapter.h"
#include "common/ui/wheel_picker/tree_data_picker_adapter.h"
#include "common/ui/wheel_picker/wheel_picker.h"
#include "common/ui/wheel_picker/wrapped_picker.h"
#include "tests/support/fake_clock.h"
#include "tests/support/os_scope.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
}

// A date wheel of month, day and year over 1930..2030, 280 pixels wide, on screen.
struct MdyPicker {
    explicit MdyPicker(QDateTime value, bool wrapped = true) {
        adapter = std::make_shared<DateTimePickerAdapter>(DateTimeType::kMDY, std::move(value), at(1930, 1, 1),
                                                          at(2030, 12, 31));
        if (wrapped) {
            wrapper = new WrappedPicker(adapter, PaletteColor::c_white, PaletteColor::c_white, PaletteColor::c_white,
                                        200, false, [this](int column, const QList<int>&) { reported << column; });
            picker = wrapper->makePicker();
        } else {
            picker = new WheelPicker(adapter);
            picker->setFixedHeight(200);
            QObject::connect(picker, &WheelPicker::selectionChanged,
                             [this](int column, const QList<int>&) { reported << column; });
        }
        picker->setFixedWidth(280);
        picker->show();
    }
    ~MdyPicker() { delete picker; }

    void drag(QPoint from, QPoint to, int stepsOnTheWay = 6) {
        QTest::mousePress(picker, Qt::LeftButton, {}, from);
        for (int i = 1; i <= stepsOnTheWay; ++i) {
            const QPoint p = from + (to - from) * i / stepsOnTheWay;
            QMouseEvent move(QEvent::MouseMove, p, picker->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(picker, &move);
        }
        QTest::mouseRelease(picker, Qt::LeftButton, {}, to);
    }

    void wheel(QPoint at, int angle, QPoint pixels = {}) {
        QWheelEvent event(at, picker->mapToGlobal(at), pixels, QPoint(0, angle), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(picker, &event);
    }

    std::shared_ptr<DateTimePickerAdapter> adapter;
    WrappedPicker* wrapper = nullptr;
    WheelPicker* picker = nullptr;
    QList<int> reported;
};

}  // namespace

TEST(WrappedPickerRule, ColumnBoundariesFollowTheWeights) {
    // Month and day weigh 2, the year 3: in 280 pixels the edges lie at 80, 160 and 280.
    const QList<double> weights{2, 2, 3};
    const struct {
        double x;
        int column;
    } cases[] = {{0, 0}, {79.9, 0}, {80, 0}, {80.1, 1}, {160, 1}, {160.1, 2}, {200, 2}, {280, 2}, {280.1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(WheelPicker::columnAt(c.x, 280, weights), c.column) << c.x;
    }
    EXPECT_EQ(WheelPicker::columnAt(10, 280, {}), -1);
    // The week and tree adapters weigh every column alike.
    EXPECT_EQ(WheelPicker::columnAt(140, 280, {1, 1}), 0);
    EXPECT_EQ(WheelPicker::columnAt(141, 280, {1, 1}), 1);
}

TEST(WrappedPickerRule, StepsAreOneRowPerTwentyPixelsRoundedDown) {
    const struct {
        double dragged;  // upward positive
        int steps;
    } cases[] = {{45, 2}, {40, 2}, {39, 1}, {20, 1}, {19, 0}, {0, 0}, {-1, -1}, {-20, -1}, {-21, -2}, {-45, -3}};
    for (const auto& c : cases) {
        EXPECT_EQ(WrappedPicker::dragSteps(300, 300 - c.dragged), c.steps) << c.dragged;
    }
}

TEST(WrappedPickerRule, MouseDragMovesTheHitWheelByWholeSteps) {
    FakeClock clock;
    MdyPicker p(at(2024, 5, 9));
    ASSERT_EQ(p.picker->selecteds(), (QList<int>{4, 8, 94}));
    // Starting at x = 200 the drag moves the year wheel; 45 pixels up are two years on.
    p.drag({200, 100}, {200, 55});
    EXPECT_EQ(p.wrapper->hitColumn(), 2);
    EXPECT_EQ(p.picker->selected(2), 96);
    EXPECT_EQ(p.adapter->value().date(), QDate(2026, 5, 9));
    EXPECT_EQ(p.reported, (QList<int>{2, 2})) << "each step of the drag is reported";

    // 19 pixels change nothing; a single pixel down is already a step back, 21 pixels two.
    p.reported.clear();
    p.drag({40, 100}, {40, 81});
    EXPECT_EQ(p.picker->selected(0), 4);
    EXPECT_TRUE(p.reported.isEmpty());
    p.drag({40, 100}, {40, 101}, 1);
    EXPECT_EQ(p.picker->selected(0), 3);
    p.drag({120, 100}, {120, 121}, 1);
    EXPECT_EQ(p.picker->selected(1), 6);
    EXPECT_EQ(p.adapter->value().date(), QDate(2026, 4, 7));

    // Past the last year the wheel stays at the last index it reached.
    p.drag({200, 180}, {200, 0}, 12);
    EXPECT_EQ(p.picker->selected(2), 100);
    EXPECT_EQ(p.adapter->value().date().year(), 2030);
    // The wheel comes to rest on the chosen row.
    clock.advance(1000);
    EXPECT_TRUE(p.picker->isSettled());
    EXPECT_DOUBLE_EQ(p.picker->position(2), 100);
}

TEST(WrappedPickerRule, DragRightOfTheLastBoundaryChangesNothing) {
    FakeClock clock;
    MdyPicker p(at(2024, 5, 9));
    p.wrapper->dragStart(285, 100);
    EXPECT_EQ(p.wrapper->hitColumn(), -1);
    p.wrapper->dragUpdate(20);
    EXPECT_EQ(p.picker->selecteds(), (QList<int>{4, 8, 94}));
    EXPECT_TRUE(p.reported.isEmpty());
}

TEST(WrappedPickerRule, OffTheDesktopTheWheelKeepsItsOwnDrag) {
    FakeClock clock;
    OsScope android(QStringLiteral("android"));
    MdyPicker p(at(2024, 5, 9));
    // 45 pixels are a little over one row of the wheel itself, not two steps of the rule.
    p.drag({200, 100}, {200, 55});
    EXPECT_EQ(p.picker->selected(2), 95);
}

TEST(WheelPickerMotion, MouseWheelMovesOneRowPerNotchAndSettles) {
    FakeClock clock;
    MdyPicker p(at(2024, 5, 9), false);
    p.wheel({120, 100}, -120);  // towards the user: the next day
    EXPECT_EQ(p.picker->selected(1), 9);
    EXPECT_EQ(p.adapter->value().date(), QDate(2024, 5, 10));
    EXPECT_FALSE(p.picker->isSettled());
    clock.advance(16);
    EXPECT_GT(p.picker->position(1), 8.0);
    EXPECT_LT(p.picker->position(1), 9.0);
    clock.advance(1000);
    EXPECT_TRUE(p.picker->isSettled());
    EXPECT_DOUBLE_EQ(p.picker->position(1), 9);

    // Half notches add up; two notches away from the user go back two rows.
    p.wheel({120, 100}, 60);
    EXPECT_EQ(p.picker->selected(1), 9);
    p.wheel({120, 100}, 60);
    EXPECT_EQ(p.picker->selected(1), 8);
    p.wheel({120, 100}, 240);
    EXPECT_EQ(p.picker->selected(1), 6);
    // A touchpad's pixels: 40 to a row.
    p.wheel({120, 100}, 0, {0, -85});
    EXPECT_EQ(p.picker->selected(1), 8);
    // The first row is as far as it goes.
    p.wheel({40, 100}, 120 * 20);
    EXPECT_EQ(p.picker->selected(0), 0);
    EXPECT_EQ(p.reported, (QList<int>{1, 1, 1, 1, 0}));
}

TEST(WheelPickerMotion, DragFollowsThePointerAndFlingsOnAfterAQuickRelease) {
    FakeClock clock;
    MdyPicker p(at(2024, 5, 9), false);
    // A slow drag (no time passes between the samples of the fake clock): it rests on the nearest row.
    p.drag({120, 150}, {120, 65});
    EXPECT_EQ(p.picker->selected(1), 10);  // 85 pixels are 2.1 rows
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(p.picker->position(1), 10);

    // While the pointer is down the wheel is where the pointer puts it.
    QTest::mousePress(p.picker, Qt::LeftButton, {}, {120, 100});
    QMouseEvent move(QEvent::MouseMove, QPointF(120, 80), p.picker->mapToGlobal(QPointF(120, 80)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(p.picker, &move);
    EXPECT_DOUBLE_EQ(p.picker->position(1), 10.5);
    // Quickly on: 80 pixels in 20 ms since the press is 100 rows a second, which carries the wheel on.
    clock.advance(20);
    QMouseEvent fast(QEvent::MouseMove, QPointF(120, 20), p.picker->mapToGlobal(QPointF(120, 20)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(p.picker, &fast);
    QTest::mouseRelease(p.picker, Qt::LeftButton, {}, {120, 20});
    EXPECT_GT(p.picker->selected(1), 14);
    EXPECT_EQ(p.picker->selected(1), 30) << "the fling ends on the last day of May";
    clock.advance(3000);
    EXPECT_TRUE(p.picker->isSettled());
    EXPECT_DOUBLE_EQ(p.picker->position(1), 30);
}

TEST(WheelPickerMotion, LoopingWheelsRunOnFromTheLastRowToTheFirst) {
    FakeClock clock;
    auto adapter = std::make_shared<DateTimePickerAdapter>(DateTimeType::kHM, at(2024, 5, 9, 23, 58));
    WrappedPicker* wrapped = new WrappedPicker(adapter, PaletteColor::c_white, PaletteColor::c_white,
                                               PaletteColor::c_white, 200, true, {});
    std::unique_ptr<WheelPicker> picker(wrapped->makePicker());
    picker->setFixedWidth(200);
    picker->show();
    QWheelEvent event(QPointF(50, 100), picker->mapToGlobal(QPointF(50, 100)), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(picker.get(), &event);
    EXPECT_EQ(picker->selected(0), 0);
    EXPECT_EQ(adapter->value(), at(2024, 5, 9, 0, 58)) << "the date under a time wheel stays";
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(picker->position(0), 24) << "the wheel turned on, not back over 23 rows";
    // The rule's drag keeps to the column's rows even on a looping wheel.
    wrapped->dragStart(150, 100);
    wrapped->dragUpdate(100 - 20);
    EXPECT_EQ(picker->selected(1), 59);
    wrapped->dragUpdate(100 - 45);
    EXPECT_EQ(picker->selected(1), 59) << "row 60 is past the end; the last index reached stays";
}

// By the keys the picker is one stop: the arrows up and down turn the wheel the keys are on, left and
// right move between the wheels (a wheel without rows is passed), the page keys go five rows, Home and
// End to the ends; the ring shows round the band of the wheel the keys turn.
TEST(WheelPickerKeys, TheArrowsTurnTheWheelTheKeysAreOnAndTheRingShowsItsBand) {
    FakeClock clock;
    FocusRing::install();
    QWidget window;
    MdyPicker p(at(2024, 5, 9), false);
    p.picker->setParent(&window);
    p.picker->show();
    window.resize(300, 220);
    window.show();
    QApplication::setActiveWindow(&window);
    p.picker->setFocus(Qt::TabFocusReason);
    QTest::keyClick(p.picker, Qt::Key_Tab);  // the keyboard moves the focus: the ring shows
    QCoreApplication::processEvents();
    ASSERT_TRUE(p.picker->hasFocus());
    EXPECT_EQ(p.picker->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    struct Step {
        int key;
        int column;
        QDate date;
    };
    const Step steps[] = {
        {Qt::Key_Down, 0, QDate(2024, 6, 9)},     {Qt::Key_Up, 0, QDate(2024, 5, 9)},
        {Qt::Key_Right, 1, QDate(2024, 5, 9)},    {Qt::Key_Down, 1, QDate(2024, 5, 10)},
        {Qt::Key_PageDown, 1, QDate(2024, 5, 15)}, {Qt::Key_End, 1, QDate(2024, 5, 31)},
        {Qt::Key_Home, 1, QDate(2024, 5, 1)},     {Qt::Key_Right, 2, QDate(2024, 5, 1)},
        {Qt::Key_Right, 2, QDate(2024, 5, 1)},    {Qt::Key_PageUp, 2, QDate(2019, 5, 1)},
        {Qt::Key_Left, 1, QDate(2019, 5, 1)},     {Qt::Key_Up, 1, QDate(2019, 5, 1)},
    };
    for (const Step& step : steps) {
        QTest::keyClick(p.picker, Qt::Key(step.key));
        clock.advance(1000);
        EXPECT_EQ(p.picker->keyColumn(), step.column) << step.key;
        EXPECT_EQ(p.adapter->value().date(), step.date) << step.key;
    }
    EXPECT_EQ(FocusRing::shownOn(), p.picker);
    // The ring lies round the middle wheel's band, not the whole picker.
    const QMargins inset = FocusRing::shapeOf(p.picker).inset;
    const QRectF band = p.picker->columnRect(1);
    EXPECT_NEAR(inset.left(), band.left(), 3);
    EXPECT_NEAR(p.picker->width() - inset.right(), band.right(), 3);
    EXPECT_NEAR(inset.top(), (p.picker->height() - WheelPicker::kItemHeight) / 2, 1);
}

TEST(DateTimePickerAdapter, BoundsMonthLengthsAndSuffixes) {
    FakeClock clock;
    DateTimeSuffixes suffixes{{DateTimeColumn::year, QStringLiteral("年")},
                              {DateTimeColumn::month, QStringLiteral("月")},
                              {DateTimeColumn::day, QStringLiteral("日")}};
    auto adapter = std::make_shared<DateTimePickerAdapter>(DateTimeType::kYMD, at(2024, 1, 31, 9, 30),
                                                           at(1930, 1, 1), at(2030, 12, 31), suffixes);
    WheelPicker picker(adapter);
    EXPECT_EQ(picker.length(0), 101);
    EXPECT_EQ(picker.selecteds(), (QList<int>{94, 0, 30}));
    adapter->setColumn(-1);
    EXPECT_EQ(adapter->itemText(0), QStringLiteral("1930年"));
    EXPECT_EQ(adapter->buildItem(94).selected, true);
    adapter->setColumn(1);
    EXPECT_EQ(adapter->itemText(8), QStringLiteral("09日"));
    EXPECT_EQ(adapter->columnWeight(0), 3);
    EXPECT_EQ(adapter->columnWeight(1), 2);

    // 31 January to February: the 29th of a leap year, keeping the time of day.
    picker.select(1, 1);
    EXPECT_EQ(adapter->value(), at(2024, 2, 29, 9, 30));
    EXPECT_EQ(picker.length(2), 29);
    EXPECT_EQ(picker.selected(2), 28);
    // The last year with a month past the end: the end.
    picker.select(0, 100);
    picker.select(1, 11);
    EXPECT_EQ(adapter->value(), at(2030, 12, 28, 9, 30));
    picker.select(2, 30);
    EXPECT_EQ(adapter->value(), at(2030, 12, 31)) << "09:30 on the last day is past the end";
}

TEST(DateTimeWeekPickerAdapter, RowsLabelsAndChoices) {
    FakeClock clock;
    auto adapter = std::make_shared<DateTimeWeekPickerAdapter>(at(2024, 5, 15), at(2020, 3, 1), at(2030, 12, 31),
                                                               QStringLiteral("年"), QStringLiteral("周"));
    WheelPicker picker(adapter);
    EXPECT_EQ(picker.length(0), 11) << "2020 to 2030";
    EXPECT_EQ(picker.length(1), 53) << "1 January 2024 is a Monday and 31 December falls in week 53";
    EXPECT_EQ(picker.selecteds(), (QList<int>{4, 19}));
    adapter->setColumn(0);
    EXPECT_EQ(adapter->itemText(0), QStringLiteral("1周 1/1-1/7"));
    EXPECT_EQ(adapter->itemText(52), QStringLiteral("53周 12/30-1/5"));

    QList<int> changes;
    QObject::connect(adapter.get(), &WheelPickerAdapter::dataChanged, [&] { changes << 1; });
    picker.select(1, 9);
    EXPECT_EQ(adapter->value(), at(2024, 3, 4));
    EXPECT_TRUE(changes.isEmpty()) << "an in-range week needs no redraw";
    // Another year keeps month and day, and has its own weeks: 2025 starts on a Wednesday.
    picker.select(0, 5);
    EXPECT_EQ(adapter->value(), at(2025, 3, 4));
    EXPECT_EQ(picker.length(1), 52);
    adapter->setColumn(0);
    EXPECT_EQ(adapter->itemText(0), QStringLiteral("1周 1/6-1/12"));
    EXPECT_EQ(changes.size(), 1);
}

TEST(DateTimeWeekPickerAdapter, DaysBeforeTheFirstMondayShowTheFirstRow) {
    FakeClock clock;
    const struct {
        QDate date;
        int row;
    } cases[] = {{QDate(2025, 1, 3), 0}, {QDate(2025, 1, 1), 0}, {QDate(2025, 1, 6), 0},
                 {QDate(2025, 1, 13), 1}, {QDate(2024, 1, 1), 0}, {QDate(2024, 12, 31), 52}};
    for (const auto& c : cases) {
        EXPECT_EQ(DateTimeWeekPickerAdapter::weekRowOf(QDateTime(c.date, QTime(10, 0))), c.row) << c.date.toString().toStdString();
    }
    // 29 February has no day in 2025: it runs on to 1 March.
    auto leap = std::make_shared<DateTimeWeekPickerAdapter>(at(2024, 2, 29), QDateTime(), QDateTime(),
                                                            QStringLiteral("yr"), QStringLiteral("wk"));
    WheelPicker leapPicker(leap);
    leapPicker.select(0, 125);
    EXPECT_EQ(leap->value(), at(2025, 3, 1));

    auto adapter = std::make_shared<DateTimeWeekPickerAdapter>(at(2025, 1, 3), QDateTime(), QDateTime(),
                                                               QStringLiteral("yr"), QStringLiteral("wk"));
    WheelPicker picker(adapter);
    EXPECT_EQ(picker.selecteds(), (QList<int>{125, 0}));
    EXPECT_EQ(picker.length(0), 201) << "1900 to 2100 without bounds";
}

TEST(DateTimeWeekPickerAdapter, AValueOutsideTheBoundsIsClampedAndRedrawn) {
    FakeClock clock;
    auto adapter = std::make_shared<DateTimeWeekPickerAdapter>(at(2035, 6, 1), at(2020, 3, 1), at(2030, 12, 31),
                                                               QStringLiteral("年"), QStringLiteral("周"));
    EXPECT_EQ(adapter->value(), at(2030, 12, 31));
    WheelPicker picker(adapter);
    int changes = 0;
    QObject::connect(adapter.get(), &WheelPickerAdapter::dataChanged, [&] { ++changes; });
    picker.select(0, 0);
    EXPECT_EQ(adapter->value(), at(2020, 12, 31));
    picker.select(1, 1);
    EXPECT_EQ(adapter->value(), at(2020, 3, 1)) << "week 2 of 2020 (from 13 January) is before the minimum";
    EXPECT_EQ(picker.selecteds(), (QList<int>{0, 7})) << "1 March 2020 is the Sunday of week 8";
    EXPECT_GE(changes, 2);
}

TEST(TreeDataPickerAdapter, ColumnsFollowTheChosenParent) {
    FakeClock clock;
    QList<PickerTreeItem> tree{
        {QStringLiteral("add"), QStringLiteral("add"),
         {{QStringLiteral("more"), QStringLiteral("more"), {}},
          {QStringLiteral("menu"), QStringLiteral("menu"),
           {{QStringLiteral("account_box"), QStringLiteral("account_box"), {}},
            {QStringLiteral("analytics"), QStringLiteral("analytics"), {}}}}}},
        {QStringLiteral("close"), QStringLiteral("close"), {}}};
    auto adapter = std::make_shared<TreeDataPickerAdapter>(tree);
    WheelPicker picker(adapter);
    EXPECT_EQ(picker.columnCount(), 3);
    EXPECT_EQ(picker.length(1), 2);
    EXPECT_EQ(picker.length(2), 0);
    picker.select(1, 1);
    EXPECT_EQ(picker.length(2), 2);
    picker.select(2, 1);
    EXPECT_EQ(adapter->selectedValues(), (QList<QVariant>{QStringLiteral("add"), QStringLiteral("menu"),
                                                           QStringLiteral("analytics")}));
    // Another parent starts its children again at the first.
    picker.select(0, 1);
    EXPECT_EQ(picker.selecteds(), (QList<int>{1, 0, 0}));
    EXPECT_EQ(picker.length(1), 0);
    EXPECT_EQ(adapter->selectedValues(), (QList<QVariant>{QStringLiteral("close")}));
}
