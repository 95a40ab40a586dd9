// The building blocks of the chart sections: the bar chart's axis, labels and slots, the pie's
// shares and legend, the table's cells, the frame's switch and the kind selectors.

#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/data_bar_chart_view.h"
#include "app/page/chat_statistics/charts/data_chart_pie_view.h"
#include "app/page/chat_statistics/charts/data_table_view.h"

#include "app/generated/l10n.h"
#include "common/ui/views/empty_view.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>


namespace {

// Holds the language at Chinese, since the tests compare literal texts such as the empty
// placeholder and the kind names.
class ChartViewsTest : public ::testing::Test {
protected:
    // The language scope is a member, so it already applies when the strings are loaded here.
    void SetUp() override { S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt}); }
    LanguageScope _zh{QStringLiteral("zh")};
};

// The interval is the smallest of 1, 2 or 5 times a power of ten that is not below the input, and
// at least 1: 34 gives 50, 101 gives 200, 12345 gives 20000. Zero and negative input give 1, so
// the axis never gets an empty step.
TEST_F(ChartViewsTest, IntervalIsOneTwoOrFiveTimesAPowerOfTen) {
    const std::pair<double, double> cases[] = {{-3, 1}, {0, 1},     {0.5, 1},     {1, 1},      {1.5, 2},   {2, 2},
                                               {3, 5},  {5, 5},     {6, 10},      {10, 10},    {34, 50},   {100, 100},
                                               {101, 200}, {340, 500}, {12345, 20000}};
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(DataBarChartView::roundYScale(x), expected) << x;
    }
    DataBarChartInput input;
    input.seriesCount = 2;
    // The second group has fewer values than there are series, which the axis must accept. With
    // only zeros the range is empty, yet the interval stays 1.
    input.groups = {{QStringLiteral("a"), {0.0, 0.0}}, {QStringLiteral("b"), {0.0}}};
    DataBarChartAxis axis = DataBarChartView::prepareAxis(input);
    EXPECT_EQ(axis.minY, 0);
    EXPECT_EQ(axis.maxY, 0);
    EXPECT_EQ(axis.interval, 1);
    EXPECT_EQ(axis.xLabels, QStringList({"a", "b"}));

    // A missing value takes no part in the range: the limits come from 340 and -1200 alone.
    input.groups = {{QStringLiteral("a"), {340.0, -1200.0}}, {QStringLiteral("b"), {std::nullopt, 20.0}}};
    axis = DataBarChartView::prepareAxis(input);
    EXPECT_EQ(axis.maxY, 340);
    EXPECT_EQ(axis.minY, -1200);
    EXPECT_EQ(axis.interval, 200);  // a tenth of the larger magnitude, 120, rounded up
}

// Labels stand at steps of n / 3 and at the last group. With 12 groups the step is 4, giving 0, 4,
// 8 and then 11. With 5 the step is 1, but index 3 is left out because it would crowd the last
// one.
TEST_F(ChartViewsTest, BottomLabelsForEveryCountOfGroups) {
    // Asks for every index in turn, so the expected lists show the labels left out as well as
    // those drawn.
    const auto labelled = [](int n) {
        QList<int> out;
        for (int i = 0; i < n; ++i) {
            if (DataBarChartView::showsBottomTitle(i, n)) {
                out << i;
            }
        }
        return out;
    };
    EXPECT_EQ(labelled(0), QList<int>());
    EXPECT_EQ(labelled(1), QList<int>({0}));
    EXPECT_EQ(labelled(2), QList<int>({0, 1}));  // n / 3 is 0: never a division by it
    EXPECT_EQ(labelled(3), QList<int>({0, 2}));
    EXPECT_EQ(labelled(4), QList<int>({0, 1, 3}));
    EXPECT_EQ(labelled(5), QList<int>({0, 1, 2, 4}));
    EXPECT_EQ(labelled(12), QList<int>({0, 4, 8, 11}));
    EXPECT_EQ(labelled(31), QList<int>({0, 10, 20, 30}));
    // Indexes outside the groups get no label, even the one directly after the last.
    EXPECT_FALSE(DataBarChartView::showsBottomTitle(-1, 3));
    EXPECT_FALSE(DataBarChartView::showsBottomTitle(3, 3));
}

// The slot is the narrower of the two widths less 100, divided by the groups, capped at 50, then
// divided by the series and kept at 1 or more. The cap comes before the split: 600 with 5 groups
// and 2 series gives 100, then 50, then 25.
TEST_F(ChartViewsTest, SlotsStayPositiveAndAtMostFifty) {
    struct Case {
        double offered, screen;
        int groups, series;
        double slot;
    };
    const Case cases[] = {
        {600, 1920, 5, 1, 50},    // (600 - 100) / 5 = 100, capped at 50
        {600, 1920, 5, 2, 25},    // split between two series
        {1920, 400, 10, 1, 30},   // the screen is the narrower: (400 - 100) / 10
        {90, 1920, 3, 1, 1},      // no room left: a pixel
        {100, 1920, 1, 2, 1},
        {600, 1920, 365, 2, 1},   // a year of days on a small view
        {600, 1920, 0, 1, 50},    // no groups: nothing to divide
        {600, 1920, 5, 0, 50},    // no series: the whole slot
    };
    // The failure text leaves out the screen width, so two cases that differ only there are told
    // apart by their expected slot.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(DataBarChartView::slotWidth(c.offered, c.screen, c.groups, c.series), c.slot)
            << c.offered << " " << c.groups << " " << c.series;
    }
}

// One group with two values, one colour and two names is laid out for three series, so each kind
// of gap occurs once: a missing value, a short list, a missing colour and a missing name.
TEST_F(ChartViewsTest, GroupsFillMissingValuesAndColours) {
    DataBarChartInput input;
    input.seriesCount = 3;
    input.colors = {QColor(Qt::red)};
    input.xTitle = QStringLiteral("日期");
    input.seriesNames = {QStringLiteral("收入"), QStringLiteral("支出")};
    input.groups = {{QStringLiteral("2024-05-01"), {1234.5, std::nullopt}}};
    // From a slot of 10 a rod takes 6 and the space between rods 3, that is 0.6 and 0.3 of the
    // slot.
    const auto groups = DataBarChartView::makeGroups(input, 10);
    // The sizes are asserted because the lines below index into both lists.
    ASSERT_EQ(groups.size(), 1u);
    ASSERT_EQ(groups[0].rods.size(), 3u);
    EXPECT_EQ(groups[0].rods[0].value, 1234.5);
    EXPECT_EQ(groups[0].rods[1].value, 0);  // a missing value
    EXPECT_EQ(groups[0].rods[2].value, 0);  // a short list
    EXPECT_EQ(groups[0].rods[0].colour, QColor(Qt::red));
    // Only the first series was given a colour; the ones after it fall back to gray.
    EXPECT_EQ(groups[0].rods[1].colour, QColor(Qt::gray));
    EXPECT_DOUBLE_EQ(groups[0].rods[0].width, 6);
    EXPECT_DOUBLE_EQ(groups[0].space, 3);

    // A value that is missing is drawn as 0 but written as "-", so the tip still tells it from a
    // real zero. The third series has no name, which leaves its line starting with the colon.
    EXPECT_EQ(DataBarChartView::groupTips(input, 0), QStringLiteral("日期: 2024-05-01\r\n收入: 1,234.50\r\n支出: -\r\n: -"));
    // An index outside the groups gives an empty text, on either side.
    EXPECT_EQ(DataBarChartView::groupTips(input, 1), QString());
    EXPECT_EQ(DataBarChartView::groupTips(input, -1), QString());

    // Without groups the builder returns a placeholder instead of a chart. It has no parent, so
    // the test deletes it.
    QWidget* empty = buildDataBarChart({});
    EXPECT_NE(dynamic_cast<EmptyView*>(empty), nullptr);
    delete empty;
}

// Moves the pointer into the third of four equal groups and expects index 2; the corner of the
// view belongs to no group.
TEST_F(ChartViewsTest, BarChartShowsTipsOfTheGroupUnderThePointer) {
    DataBarChartInput input;
    input.seriesCount = 1;
    input.xTitle = QStringLiteral("日期");
    input.seriesNames = {QStringLiteral("支出")};
    for (int i = 0; i < 4; ++i) {
        input.groups.push_back({QString::number(i), {double(i)}});
    }
    DataBarChartView view(input);
    view.resize(466, DataBarChartView::kMaxHeight);
    const QRectF plot = view.plotRect();
    // Each group takes a quarter of the plot, so 2.5 quarters from the left is the middle of the
    // third one, well away from its borders.
    const QPoint third(static_cast<int>(plot.left() + plot.width() * 2.5 / 4), static_cast<int>(plot.center().y()));
    QTest::mouseMove(&view, third);
    // The view is not shown, so the test does not rely on the cursor movement above and also sends
    // the event itself. No button is held: resting the pointer is enough.
    QMouseEvent move(QEvent::MouseMove, third, view.mapToGlobal(third), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.touchedGroup(), 2);
    EXPECT_EQ(view.groupAt(QPoint(2, 2)), -1);
}

// The money follows the position, 100 for the first item, 200 for the second and so on, so a
// legend that shows 400 can only have taken it from the fourth.
QList<DataChartPieItem> pieItems(std::initializer_list<double> shares) {
    QList<DataChartPieItem> items;
    int i = 0;
    for (const double share : shares) {
        items.append({QStringLiteral("item%1").arg(i), share, 100.0 * (i + 1), QString(), QColor(Qt::blue)});
        ++i;
    }
    return items;
}

// A slice's title is its own share, to a tenth of a percent: what the server answered, whether or
// not the shares add up to one.
TEST_F(ChartViewsTest, PieTitlesAreEachSharesOwnPercent) {
    // Shares go in as fractions and come out as whole tenths of a percent, so 333 stands for 33.3
    // %.
    struct Case {
        std::initializer_list<double> shares;
        QList<int> tenths;
    };
    const Case cases[] = {
        {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {333, 333, 333}},
        {{0.25, 0.25, 0.5}, {250, 250, 500}},
        {{0.1234, 0.8766}, {123, 877}},
        {{0.3, 0.3, 0.3}, {300, 300, 300}},              // a server's shares that miss 100 % stay as given
        {{0.12345, 0.00049}, {123, 0}},                  // less than half a tenth gives nothing
        {{0.5, 0, -0.2, 0.5}, {500, 0, 0, 500}},         // zero and negative shares get nothing
        {{0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // Each share is rounded by itself: a third is 333.3 tenths and gives 333, so three of them
        // make 999 and nobody receives the missing tenth. 0.00049 is 0.49 tenths and gives 0.
        EXPECT_EQ(DataChartPieView::percentTenths(pieItems(c.shares)), c.tenths);
    }
    // The number passed in is in tenths, so 334 becomes 33.4 and the decimal is written even when
    // it is zero.
    EXPECT_EQ(DataChartPieView::percentText(334), QStringLiteral("33.4%"));
    EXPECT_EQ(DataChartPieView::percentText(1000), QStringLiteral("100.0%"));
    EXPECT_EQ(DataChartPieView::percentText(0), QStringLiteral("0.0%"));
}

// Slices, legend and callbacks all speak of an item by its index in the full list, although slices
// and legend rows leave some items out. The four shares cover both ways of being left out.
TEST_F(ChartViewsTest, PieSlicesAndLegendRows) {
    const QList<DataChartPieItem> items = pieItems({0.5, 0, -0.2, 0.5});
    const QList<DataChartPieSection> sections = DataChartPieView::sections(items);
    ASSERT_EQ(sections.size(), 2);  // share 0 and below draw no slice
    EXPECT_EQ(sections[0].item, 0);
    // The second slice belongs to item 3, as the two items between have no slice. Taking the
    // slice's position for the item's index would pick the wrong one.
    EXPECT_EQ(sections[1].item, 3);
    // The first slice takes 0.5 of 360 degrees, so the second starts at 180 and has the other 180.
    EXPECT_DOUBLE_EQ(sections[1].startAngle, 180);
    EXPECT_DOUBLE_EQ(sections[1].sweep, 180);
    // The negative share at index 2 loses its legend row too, unlike the zero at index 1.
    EXPECT_EQ(DataChartPieView::legendRows(items), QList<int>({0, 1, 3}));  // share 0 keeps its row

    QList<int> tapped;
    DataChartPieView view(items, {QColor(Qt::green), QColor(Qt::green), QColor(Qt::white),
                                  [&](int index, const DataChartPieItem&) { tapped << index; }});
    view.resize(700, view.sizeHint().height());
    EXPECT_EQ(view.legendValue(0), QStringLiteral("50.0%"));
    EXPECT_EQ(view.legendValue(1), QStringLiteral("0.0%"));
    // The slice right of the centre is the first; resting on it shows the money in the legend.
    const QPointF centre = view.pieRect().center();
    // The points are off both axes through the centre, so neither lies on the border between the
    // two halves.
    EXPECT_EQ(view.itemAtPie(centre + QPointF(50, 10)), 0);
    EXPECT_EQ(view.itemAtPie(centre + QPointF(-50, -10)), 3);
    // The pie's side is at most 300, its radius at most 150, so a point 200 from the centre is off
    // it.
    EXPECT_EQ(view.itemAtPie(centre + QPointF(200, 0)), -1);
    // Touching changes only the legend row of that item: it shows its money, 100 times 4, while
    // the first keeps its percentage.
    view.touchSection(3);
    EXPECT_EQ(view.legendValue(3), QStringLiteral("400"));
    EXPECT_EQ(view.legendValue(0), QStringLiteral("50.0%"));

    // A tap on the second legend row's name calls back with the item's index.
    const QRectF legend = view.legendRect();
    // One and a half rows down is the middle of the second row, and half the legend's width lies
    // in its middle column, the names.
    const QPoint name(static_cast<int>(legend.left() + legend.width() / 2),
                      static_cast<int>(legend.top() + DataChartPieView::kLegendRowHeight * 1.5));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, name);
    // The second row is item 1, whose share is zero: it has no slice to tap, but its name still
    // answers.
    EXPECT_EQ(tapped, QList<int>({1}));

    QWidget* empty = buildDataChartPie({}, {});
    EXPECT_NE(dynamic_cast<EmptyView*>(empty), nullptr);
    delete empty;
}

// The pie's side is the smaller of half the window's width and 300: its height follows the window
// as the window is resized.
TEST_F(ChartViewsTest, ThePieFollowsTheWindowsWidth) {
    // The window is on the stack and owns the layout and the view, so both go with it at the end
    // of the test.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new DataChartPieView(pieItems({0.5, 0.25, 0.25}), {QColor(Qt::green), QColor(Qt::green), QColor(Qt::white), {}});
    column->addWidget(view);
    // The stretch takes up the spare height of the window, which leaves the view at the height it
    // asks for.
    column->addStretch(1);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    // Half of 1280 is 640, more than the limit, so the side is 300. At a width of 420 the half,
    // 210, is the smaller.
    EXPECT_DOUBLE_EQ(view->pieRect().width(), 300);
    const int wide = view->height();
    window.resize(420, 800);
    // The new size reaches the view through the layout, so the events must be handled before it is
    // measured.
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(view->pieRect().width(), 210);
    EXPECT_LT(view->height(), wide);
    // A height that stayed behind the pie's new size would cut off its lower edge.
    EXPECT_GE(view->height(), int(view->pieRect().bottom()));
    window.resize(1280, 800);
    QCoreApplication::processEvents();
    // Widening the window again restores the very same height, so nothing of the narrow layout is
    // left over.
    EXPECT_EQ(view->height(), wide);
}

// A badge grows from 30 to 55 when its slice is touched, and the one touched before shrinks back,
// both over 150 ms.
TEST_F(ChartViewsTest, TouchedBadgesGrowAndShrinkOver150Ms) {
    // Time advances only by the calls below, so the sizes between start and end can be checked
    // without waiting. The clock is made first and outlives the view that is animated by it.
    FakeClock clock;
    DataChartPieView view(pieItems({0.5, 0.25, 0.25}), {QColor(Qt::green), QColor(Qt::green), QColor(Qt::white), {}});
    view.resize(700, view.sizeHint().height());
    for (const int i : {0, 1, 2}) {
        EXPECT_DOUBLE_EQ(view.badgeSize(i), 30);
    }
    view.touchSection(1);
    // Without any time passed the size has not jumped; the growth starts from 30.
    EXPECT_DOUBLE_EQ(view.badgeSize(1), 30);
    clock.advance(DataChartPieView::kBadgeGrowMs / 2);
    EXPECT_GT(view.badgeSize(1), 30);
    EXPECT_LT(view.badgeSize(1), 55);
    // One and a half durations have now passed in all: the size stops at 55 and does not grow
    // beyond it.
    clock.advance(DataChartPieView::kBadgeGrowMs);
    EXPECT_DOUBLE_EQ(view.badgeSize(1), 55);
    EXPECT_DOUBLE_EQ(view.badgeSize(0), 30);

    // Touching another slice also releases the one before, so two badges move at the same time
    // from here on.
    view.touchSection(2);
    clock.advance(DataChartPieView::kBadgeGrowMs / 2);
    EXPECT_GT(view.badgeSize(1), 30);
    EXPECT_LT(view.badgeSize(1), 55);
    // Both run over the same time between the same two sizes, so what one loses the other gains,
    // and the sum stays 30 + 55 = 85.
    EXPECT_DOUBLE_EQ(view.badgeSize(1) + view.badgeSize(2), 85);
    clock.advance(DataChartPieView::kBadgeGrowMs);
    EXPECT_DOUBLE_EQ(view.badgeSize(1), 30);
    EXPECT_DOUBLE_EQ(view.badgeSize(2), 55);
}

// A slice too thin for its title shows none (its share stays in the legend): no title lies over
// another or outside its own slice; and a near-white legend swatch keeps an edge on the white page.
TEST_F(ChartViewsTest, ThinSlicesLeaveTheirTitleToTheLegendAndSwatchesKeepAnEdge) {
    // The shares of each case add up to one, so they are the true parts of the circle, and the
    // flags are listed in the order of the slices.
    struct Case {
        const char* what;
        std::initializer_list<double> shares;
        QList<bool> titled;
    };
    const Case cases[] = {
        {"one big, four thin", {0.9, 0.03, 0.03, 0.02, 0.02}, {true, false, false, false, false}},
        {"quarters", {0.25, 0.25, 0.25, 0.25}, {true, true, true, true}},
        {"the whole pie", {1.0}, {true}},
        {"two thin between big ones", {0.45, 0.01, 0.45, 0.01, 0.08}, {true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataChartPieView view(pieItems(c.shares), {QColor(Qt::green), QColor(Qt::green), QColor(Qt::white), {}});
        view.resize(700, view.sizeHint().height());
        QList<bool> titled;
        QList<QRectF> placed;
        for (const DataChartPieSection& section : view.shownSections()) {
            // An empty result means that the slice is too thin for its title.
            const std::optional<QRectF> title = view.titleRect(section);
            titled << title.has_value();
            if (title) {
                // Each title is compared with the ones placed before it, which covers every pair
                // once.
                for (const QRectF& other : placed) {
                    EXPECT_FALSE(title->intersects(other));
                }
                placed << *title;
            }
        }
        // The last case shows how far down titles go: a share of 0.08 still has one, while 0.03 in
        // the first case does not.
        EXPECT_EQ(titled, c.titled);
    }

    // Floral white, the table's colour of the third row, on the light page.
    QList<DataChartPieItem> items = pieItems({0.5, 0.5});
    items[1].colour = QColor(0xff, 0xfa, 0xf0);
    DataChartPieView view(items, {QColor(Qt::green), QColor(Qt::green), QColor(Qt::white), {}});
    view.resize(700, view.sizeHint().height());
    QImage shot(view.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled first, and with white, the page on
    // which a near-white swatch would vanish.
    shot.fill(Qt::white);
    view.render(&shot);
    const QRectF legend = view.legendRect();
    // At this width the legend's three columns are equal, so the colour column is a third of it.
    const double column = legend.width() / 3;
    // The swatch is a square of 20 centred in its cell: half the rest of the column lies to its
    // left, and its top is 10 above the middle of the second row.
    const QPointF swatchCorner(legend.left() + (column - 20) / 2, legend.top() + DataChartPieView::kLegendRowHeight * 1.5 - 10);
    // Five pixels below the corner the sample lies on the left side of the square, clear of the
    // corner itself.
    const QColor edge = shot.pixelColor(swatchCorner.toPoint() + QPoint(0, 5));
    // Floral white has a lightness of about 247 and the page 255, so a value below 230 can come
    // only from a darker edge.
    EXPECT_LT(edge.lightness(), 230) << edge.name().toStdString();
}

// In a phone-wide window the pie is measured against the window, and the legend beside it shows every
// name and every share (or a touched slice's money) whole: its colour column takes only its square.
TEST_F(ChartViewsTest, OnAPhoneWideWindowTheLegendShowsEveryNameAndShareWhole) {
    QWidget window;
    window.resize(420, 800);
    // The last share is zero, so it draws no slice, but it keeps a legend row whose texts must fit
    // as well.
    QList<DataChartPieItem> items = pieItems({0.965, 0.035, 0});
    items[0].name = QStringLiteral("housing");
    items[1].name = QStringLiteral("transport");
    items[2].name = QStringLiteral("food");
    // An amount with a decimal part, so that the touched row has a longer number to fit than the
    // round sums of pieItems.
    items[0].money = 6500.5;
    // The window is the view's parent from the start, so it owns the view and is there to be
    // measured when the size hint is asked for.
    auto* view = new DataChartPieView(items, {QColor(Qt::green), QColor(Qt::green), QColor(Qt::white), {}}, &window);
    view->setGeometry(20, 0, 380, view->sizeHint().height());
    window.show();
    QCoreApplication::processEvents();
    EXPECT_LE(view->pieRect().width(), 210) << "half the window, not half the screen";
    const QRectF legend = view->legendRect();
    // The legend begins where the pie ends and stays within the view, so neither covers the other
    // and nothing is cut at the right.
    EXPECT_GE(legend.left(), view->pieRect().right());
    EXPECT_LE(legend.right(), view->width());
    const DataChartPieView::LegendColumns columns = view->legendColumns();
    // The three columns share out the legend's width completely; half a pixel is allowed for
    // rounding.
    EXPECT_NEAR(columns.colour + columns.name + columns.value, legend.width(), 0.5);
    // The swatch is 20 wide, so a narrower column would cut it.
    EXPECT_GE(columns.colour, 20);
    QFont font = view->font();
    // The texts are measured at 14 pixels. The checks below hold only as long as the legend draws
    // its rows at this size, so the two must change together.
    font.setPixelSize(14);
    const QFontMetricsF metrics(font);
    // First nothing is touched and all values are percentages; then the first item is, and its row
    // must have room for the money instead.
    for (const int touched : {-1, 0}) {
        view->touchSection(touched);
        for (int i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            // A name has to stay within the cap as well as within its column, so the smaller of
            // the two counts.
            EXPECT_LE(metrics.horizontalAdvance(items[i].name), std::min(columns.name, view->legendNameCap()));
            EXPECT_LE(metrics.horizontalAdvance(view->legendValue(i)), columns.value);
        }
    }
    // Wide, the three columns are equal again.
    view->setGeometry(0, 0, 1000, view->height());
    const DataChartPieView::LegendColumns wide = view->legendColumns();
    EXPECT_DOUBLE_EQ(wide.colour, wide.name);
    EXPECT_DOUBLE_EQ(wide.name, wide.value);
}

// The formatter may answer for a cell or decline with an empty optional, and then the plain value
// is shown. The second row lacks two of its three fields, which tries both ways with a missing
// value.
TEST_F(ChartViewsTest, TableCellsFromTheFormatterElseThePlainValue) {
    std::vector<ChartRowMap> rows{ChartRowMap::parse(R"({"name":"早餐","rowCount":3,"ratio":0.25})"),
                                  ChartRowMap::parse(R"({"rowCount":1})")};
    QList<int> tapped;
    // Alignments and flexes are shorter than the list of columns; only the first column is given
    // either.
    DataTableColumns columns{{QStringLiteral("名称"), QStringLiteral("次数"), QStringLiteral("比例")},
                             {QStringLiteral("name"), QStringLiteral("rowCount"), QStringLiteral("ratio")},
                             {Qt::AlignHCenter},
                             {2}};
    DataTableView table(columns, rows,
                        [](const ChartRowMap&, const QString& field, const ChartRowMap& value) -> std::optional<QString> {
                            if (field == QLatin1String("ratio")) {
                                // The second row has no ratio, so the formatter is also called
                                // with a value that is not a number, and get<double> on that would
                                // throw. It writes "-" there, and 0.25 becomes "25%".
                                return value.is_number() ? QString::number(value.get<double>() * 100) + QLatin1Char('%')
                                                         : QStringLiteral("-");
                            }
                            return std::nullopt;
                        },
                        [&](int row) { tapped << row; });
    table.resize(404, table.sizeHint().height());
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cells(0), QStringList({"早餐", "3", "25%"}));
    // The missing name is left to the plain value and gives an empty text, while the missing ratio
    // gets the formatter's "-".
    EXPECT_EQ(table.cells(1), QStringList({"", "1", "-"}));
    // The header counts as a row of its own above the two data rows; one more pixel is added to
    // the three.
    EXPECT_EQ(table.height(), 3 * DataTableView::kRowHeight + 1);
    // Widths follow the flexes 2, 1, 1 (missing ones count 1) over the width less the right margin.
    EXPECT_DOUBLE_EQ(table.cellRect(0, 0).width(), 200);
    // The flexes add up to 4 over a usable width of 400, so one part is 100, and the third column
    // starts after 200 + 100.
    EXPECT_DOUBLE_EQ(table.cellRect(0, 2).left(), 300);
    // Only the first cell of a row is a link.
    QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, table.cellRect(1, 0).center().toPoint());
    QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, table.cellRect(1, 1).center().toPoint());
    // Row -1 is the header. Its first cell lies in the link column, but a tap there must not call
    // back.
    QTest::mouseClick(&table, Qt::LeftButton, Qt::NoModifier, table.cellRect(-1, 0).center().toPoint());
    EXPECT_EQ(tapped, QList<int>({1}));

    // A list that is absent and a list that is empty both lead to the same placeholder.
    for (const auto& none : {std::optional<std::vector<ChartRowMap>>(), std::optional(std::vector<ChartRowMap>())}) {
        QWidget* empty = buildDataTableView(columns, none, {});
        auto* placeholder = dynamic_cast<EmptyView*>(empty);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->text(), QStringLiteral("暂无内容"));
        delete empty;
    }
}

// The frame makes its body through the two callbacks, and the counters show when: the chart once
// on construction, the table on the first switch, the chart again on the way back.
TEST_F(ChartViewsTest, FrameSwitchesBetweenChartAndTable) {
    int charts = 0;
    int tables = 0;
    ChartSectionFrame frame(
        QStringLiteral("大类统计"),
        [&] {
            ++charts;
            return new QWidget;
        },
        [&] {
            ++tables;
            return new QWidget;
        });
    EXPECT_EQ(frame.mode(), StatisticsDataViewMode::chart);
    // The switch is labelled with the view it leads to, so it reads as the table while the chart
    // is shown.
    EXPECT_EQ(frame.modeSwitch()->text(), QStringLiteral("表"));
    QTest::mouseClick(frame.modeSwitch(), Qt::LeftButton);
    EXPECT_EQ(frame.mode(), StatisticsDataViewMode::table);
    EXPECT_EQ(frame.modeSwitch()->text(), QStringLiteral("图"));
    QTest::mouseClick(frame.modeSwitch(), Qt::LeftButton);
    EXPECT_EQ(frame.mode(), StatisticsDataViewMode::chart);
    // Two charts for one return: the body is built anew at each switch and not kept, so a builder
    // must be able to run more than once.
    EXPECT_EQ(charts, 2);
    EXPECT_EQ(tables, 1);
}

// A chart built in place of one of its kind moves from the earlier values to its own over 150 ms,
// linearly: bars by group and series, slices by name.
TEST_F(ChartViewsTest, AChartInPlaceOfAnEarlierOneMovesFromItsValues) {
    // The clock is replaced before the frame builds any chart, so that the movement runs on the
    // time the test sets.
    FakeClock clock;
    DataBarChartInput before;
    before.groups = {{QStringLiteral("1"), {10.0}}, {QStringLiteral("2"), {20.0}}};
    before.colors = {QColor(Qt::green)};
    before.seriesNames = {QStringLiteral("支出")};
    before.seriesCount = 1;
    DataBarChartInput after = before;
    // The first group changes, the second keeps its value, and the third is new and has nothing
    // earlier to move from.
    after.groups = {{QStringLiteral("1"), {30.0}}, {QStringLiteral("2"), {20.0}}, {QStringLiteral("3"), {8.0}}};
    QList<QList<DataChartPieItem>> pies{pieItems({0.25, 0.75}), pieItems({0.5, 0.5})};
    // The first build, made by the frame's constructor, gets the earlier data; every later one
    // gets the new data.
    int builds = 0;
    ChartSectionFrame frame(
        QStringLiteral("大类统计"),
        [&]() -> QWidget* {
            // The charts are wrapped in a plain box, so the earlier ones have to be found further
            // down in the body, not only as the body itself.
            auto* box = new QWidget;
            auto* column = new QVBoxLayout(box);
            column->addWidget(new DataBarChartView(builds == 0 ? before : after));
            column->addWidget(new DataChartPieView(pies[builds == 0 ? 0 : 1], {}));
            ++builds;
            return box;
        },
        [] { return new QWidget; });
    frame.rebuildBody();
    // The charts are looked up after the rebuild, so these are the new ones that took over the
    // earlier values.
    auto* bars = frame.body()->findChild<DataBarChartView*>();
    auto* pie = frame.body()->findChild<DataChartPieView*>();
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(pie, nullptr);
    // The last argument is the value the bar is heading for, 30; with no time passed it is still
    // drawn at the earlier 10. A group with no predecessor starts from 0.
    EXPECT_DOUBLE_EQ(bars->drawnValue(0, 0, 30), 10);
    EXPECT_DOUBLE_EQ(bars->drawnValue(2, 0, 8), 0);
    // The earlier share of 0.25 is 90 degrees, and the new one of 0.5 is 180.
    EXPECT_DOUBLE_EQ(pie->drawnSections()[0].sweep, 90);
    clock.advance(DataBarChartView::kChangeMs / 2);
    // Halfway from 10 to 30 is 20, and from 90 to 180 degrees it is 135. The tolerance leaves room
    // for the step at which the movement is sampled.
    EXPECT_NEAR(bars->drawnValue(0, 0, 30), 20, 2);
    EXPECT_NEAR(pie->drawnSections()[0].sweep, 135, 10);
    // This goes past the end, after which the values are exactly the chart's own.
    clock.advance(DataBarChartView::kChangeMs);
    EXPECT_DOUBLE_EQ(bars->drawnValue(0, 0, 30), 30);
    EXPECT_DOUBLE_EQ(bars->drawnValue(2, 0, 8), 8);
    EXPECT_DOUBLE_EQ(pie->drawnSections()[0].sweep, 180);
}

// The single selector replaces its choice with a tap; the set adds and removes kinds but keeps the
// last one. Neither can end up with nothing selected.
TEST_F(ChartViewsTest, KindSelectorsKeepOneOrAtLeastOneKind) {
    std::unique_ptr<ChargeKindSelector> one(ChargeKindSelector::single(ChargeKind::expense,
                                                                       {{ChargeKind::expense, QStringLiteral("付款人")}}));
    EXPECT_EQ(one->textOf(ChargeKind::expense), QStringLiteral("付款人"));
    // Only the expense was given a text of its own, so the income keeps the default one.
    EXPECT_EQ(one->textOf(ChargeKind::income), QStringLiteral("收入"));
    int changes = 0;
    QObject::connect(one.get(), &ChargeKindSelector::selectionChanged, [&] { ++changes; });
    // The selector is not shown or laid out by a parent, so it needs a size before a button's
    // place can be clicked.
    one->resize(one->sizeHint());
    QTest::mouseClick(one.get(), Qt::LeftButton, Qt::NoModifier, one->buttonRect(ChargeKind::income).center());
    EXPECT_EQ(one->selected(), QList<ChargeKind>({ChargeKind::income}));
    one->tap(ChargeKind::income);
    // The second tap was on the kind already chosen, so it sent no signal: one change in all.
    EXPECT_EQ(changes, 1);

    std::unique_ptr<ChargeKindSelector> set(ChargeKindSelector::set({ChargeKind::expense, ChargeKind::income}));
    set->tap(ChargeKind::expense);
    EXPECT_EQ(set->selected(), QList<ChargeKind>({ChargeKind::income}));
    set->tap(ChargeKind::income);  // the only one stays
    EXPECT_EQ(set->selected(), QList<ChargeKind>({ChargeKind::income}));
    set->tap(ChargeKind::expense);
    // A kind that is chosen again goes to the end, so the list follows the order of the taps and
    // not that of the buttons.
    EXPECT_EQ(set->selected(), QList<ChargeKind>({ChargeKind::income, ChargeKind::expense}));
}

}  // namespace
