// The charge panel's category grid and the bar of groups below it: cells, box, selection, when
// the bar is needed and how it follows the scroll.

#include "tests/app/page/chat_room/input/chat_input_bar_fixture.h"
#include "tests/support/language_scope.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QWheelEvent>

using namespace input_test;

TEST_F(ChatInputBarTest, CategoryCellsShareTheGridsWidthInWholePixels) {
    struct Case {
        double width;
        double scale;
        CategoryCellLayout layout;
    };
    const std::vector<Case> cases = {
        {300, 1.0, {32, 50}}, {80, 1.0, {32, 48}}, {20, 1.0, {20, 20}}, {60, 1.0, {32, 32}}, {300, 1.5, {48, 75}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CategoryCellLayout::of(c.width, c.scale), c.layout) << c.width << " x" << c.scale;
    }
}

// The grid's box has corners of 4, the top ones only while the bar below it (rounded at the bottom)
// is shown; the names are in the room's category style; the selection is scrolled to the bottom.
TEST_F(ChatInputBarTest, TheGridAndTheBarShareOneRoundedBoxAndTheSelectionSitsAtTheBottom) {
    const QRectF box(0, 0, 100, 50);
    struct Case {
        QPointF point;
        bool gridAlone, gridOverBar, bar;
    };
    const std::vector<Case> cases = {
        {{0.3, 0.3}, false, false, true},     // top left
        {{99.7, 0.3}, false, false, true},    // top right
        {{0.3, 49.7}, false, true, false},    // bottom left
        {{99.7, 49.7}, false, true, false},   // bottom right
        {{50, 25}, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatKeyboardCategory::boxPath(box, false).contains(c.point), c.gridAlone) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(ChatKeyboardCategory::boxPath(box, true).contains(c.point), c.gridOverBar) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(ChatChargeCategoryBar::boxPath(box).contains(c.point), c.bar) << c.point.x() << "," << c.point.y();
    }

    open(working(ChatInputBarWorkingKind::charge));
    ChatKeyboardCategory* grid = bar->panel()->categoryGrid();
    ASSERT_TRUE(bar->panel()->isCategoryBarShown());
    EXPECT_TRUE(grid->isBarShown());
    ASSERT_FALSE(grid->cells().empty());
    const QLabel* name = grid->cells().front()->nameLabel();
    EXPECT_EQ(name->font().pixelSize(), 12);
    EXPECT_EQ(name->palette().color(QPalette::WindowText), getAppThemeExt().gray5A);

    // The selected cell in view near the viewport's top is brought down to its bottom.
    CategoryCell* selected = grid->selectedCell();
    ASSERT_NE(selected, nullptr);
    const QRect cell(selected->mapTo(grid->widget(), QPoint(0, 0)), selected->size());
    const int height = grid->viewport()->height();
    ASSERT_GT(cell.top(), 0);
    grid->verticalScrollBar()->setValue(cell.top());
    ASSERT_EQ(grid->verticalScrollBar()->value(), cell.top());
    EXPECT_TRUE(grid->jumpToSelected());
    EXPECT_EQ(grid->verticalScrollBar()->value(), std::max(0, cell.bottom() + 1 - height));
}

TEST_F(ChatInputBarTest, TheGridSelectsOnATapAndOffersAddAndEditOnlyWhereMembersMayEditSettings) {
    open(working(ChatInputBarWorkingKind::charge));
    ChatKeyboardCategory* grid = bar->panel()->categoryGrid();
    ASSERT_FALSE(grid->cells().empty());
    // Eight big categories of at most six cells in a 400-pixel panel run to eight rows: the bar shows.
    EXPECT_TRUE(bar->panel()->isCategoryBarShown());
    EXPECT_TRUE(bar->panel()->categoryBar()->isVisible());
    EXPECT_EQ(bar->panel()->categoryBar()->items().size(), grid->headers().size());
    EXPECT_EQ(grid->selectedCell()->category().categoryName(), QStringLiteral("早餐"));
    EXPECT_EQ(grid->headers().size(), grid->addCells().size());
    for (CategoryCell* cell : grid->cells()) {
        if (cell->category().categoryName() == QStringLiteral("打车")) {
            cell->tap();
        }
    }
    EXPECT_EQ(controller->selectedCategoryName(), QStringLiteral("打车"));
    EXPECT_EQ(grid->selectedCell()->category().categoryName(), QStringLiteral("打车"));
    EXPECT_TRUE(grid->cells().front()->hasLongPress());
    controller->setChargeKind(ChargeKind::income);
    EXPECT_EQ(grid->selectedCell()->category().categoryName(), QStringLiteral("月薪"));

    // A ledger that forbids members to edit settings: no add cells, no hold, a fixed bar.
    room()->setFamilyDetail(room()->familyDetail()->rebuild([](auto& b) { b.forbidMemberSetting() = 1; }));
    grid->rebuild();
    EXPECT_TRUE(grid->addCells().empty());
    EXPECT_FALSE(grid->cells().front()->hasLongPress());
    EXPECT_FALSE(bar->panel()->categoryBar()->isReorderable());
    EXPECT_FALSE(bar->panel()->categoryBar()->onReorder(2, 0));

    // Another ledger's category event leaves the grid as it is; this ledger's rebuilds it.
    CategoryCell* before = grid->cells().front();
    eventBus().fireMessage<XEvent::addCategory>(world.home + 1000);
    flushEvents();
    EXPECT_EQ(grid->cells().front(), before);
    eventBus().fireMessage<XEvent::addCategory>(world.home);
    flushEvents();
    EXPECT_NE(grid->cells().front(), before);
}

TEST_F(ChatInputBarTest, TheBarIsNeededOnceOneKindsGridRunsToSixRows) {
    // Big categories of 5 and 2 small ones in 3 columns with an add cell need 2 + 1 rows.
    const auto tree = [](std::vector<int> sizes) {
        std::vector<ChargeResponseCategoryItem> bigs;
        int id = 100;
        for (int size : sizes) {
            std::vector<ChargeResponseCategoryItem> smalls;
            for (int i = 0; i < size; ++i) {
                smalls.push_back(ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& b) {
                    b.categoryKey() = QStringLiteral("expense_x_%1").arg(++id);
                    b.type() = 2;
                }));
            }
            bigs.push_back(ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& b) {
                b.categoryKey() = QStringLiteral("expense_x%1").arg(++id);
                b.type() = 2;
                b.children() = ImmutableList<ChargeResponseCategoryItem>(smalls);
            }));
        }
        return ChargeResponseCategoryList([&](ChargeResponseCategoryListBuilder& b) {
            b.list() = ImmutableList<ChargeResponseCategoryItem>{ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& r) {
                r.type() = 2;
                r.categoryKey() = QStringLiteral("expense");
                r.children() = ImmutableList<ChargeResponseCategoryItem>(bigs);
            })};
        });
    };
    auto subject = make();
    struct Case {
        std::vector<int> sizes;
        int columns;
        bool bar;
    };
    const std::vector<Case> cases = {
        {{5, 2}, 3, false}, {{5, 2, 5}, 3, false}, {{5, 2, 5, 2}, 3, true}, {{14}, 3, false}, {{15}, 3, true}};
    for (const Case& c : cases) {
        room()->setCategories(tree(c.sizes));
        EXPECT_EQ(subject->checkNeedShowCategoryBar(c.columns), c.bar) << c.sizes.size();
    }
    client->chat->rebuildChargeOption([](auto& b) { b.hideCategoryQuickBar() = true; });
    EXPECT_FALSE(subject->checkNeedShowCategoryBar(3));
}

TEST_F(ChatInputBarTest, TheCurrentGroupFollowsTheScrollDirectionAndTheBarMovesGroupsAsDropped) {
    auto subject = make();
    struct Case {
        int selected;
        std::vector<std::pair<int, double>> visibility;
        std::optional<bool> backward;
        std::optional<int> first;
    };
    const std::vector<Case> cases = {
        {1, {{0, 0.5}, {1, 1.0}, {2, 1.0}}, true, 1},     // a fully visible selected group stays
        {0, {{0, 0.0}, {1, 0.6}, {2, 1.0}}, true, 2},     // scrolling back: the later, fuller one
        {3, {{2, 1.0}, {1, 1.0}, {0, 0.2}}, false, 1},    // scrolling on: the earlier one at least as full
        {0, {{0, 0.0}, {1, 0.4}, {2, 1.0}}, std::nullopt, 1},  // no direction yet: the first seen
        {0, {{0, 0.0}, {1, 0.0}}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        subject->categoryBigIndex.set(c.selected);
        subject->categoryBigVisibility.set(c.visibility);
        subject->categoryScrollBackward = c.backward;
        EXPECT_EQ(subject->calcFirstVisibleCategory(), c.first) << c.selected;
    }
    const QList<qint64> ids{11, 12, 13, 14};
    EXPECT_EQ(ChatChargeCategoryBar::reorderedIds(ids, 2, 0), (QList<qint64>{13, 11, 12, 14}));
    EXPECT_EQ(ChatChargeCategoryBar::reorderedIds(ids, 0, 3), (QList<qint64>{12, 13, 11, 14}));
    EXPECT_EQ(ChatChargeCategoryBar::reorderedIds(ids, 1, 1), ids);
}

// A small category's name stays on one line and is never cut: a name wider than its cell overflows
// it, centred under the icon (moved inwards only at the grid's edges), in the room's category style.
// Scrolling the grid by the wheel writes each group's new visibility to the debug log.
TEST_F(ChatInputBarTest, ScrollingTheGridLogsTheVisibilityOfItsGroups) {
    open(working(ChatInputBarWorkingKind::charge));
    ChatKeyboardCategory* grid = bar->panel()->categoryGrid();
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0);
    LogScope logs;
    const QPointF at(10, 10);
    QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    flushEvents();
    ASSERT_GT(grid->verticalScrollBar()->value(), 0);
    const QRegularExpression line(
        QStringLiteral(R"(d: visible-category-\d+: reversed=(true|false|null) -> first =\d+ \{\d+: [\d.]+(, \d+: [\d.]+)*\}$)"));
    const QStringList lines = LogScope::lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return line.match(l).hasMatch(); }))
        << lines.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ChatInputBarTest, GridNamesOverflowTheirCellsWhole) {
    LanguageScope english(QStringLiteral("en"));
    // A 600 px panel: a grid of cells about 50 px wide.
    open(working(ChatInputBarWorkingKind::charge), 600);
    ChatKeyboardCategory* grid = bar->panel()->categoryGrid();
    ASSERT_FALSE(grid->cells().empty());
    int overflowing = 0;
    for (const CategoryCell* cell : grid->cells()) {
        const QLabel* name = cell->nameLabel();
        const QString full = ChargeResponseCategoryItemExtension::getCategoryName(cell->category());
        EXPECT_EQ(name->text(), full);
        EXPECT_FALSE(name->text().contains(QChar(0x2026))) << full.toStdString();
        EXPECT_TRUE(name->isVisible()) << full.toStdString();
        // Its whole width, on one line.
        EXPECT_GE(name->width(), QFontMetrics(name->font()).horizontalAdvance(full)) << full.toStdString();
        EXPECT_EQ(name->font().pixelSize(), 12);
        const QWidget* holder = name->parentWidget();
        EXPECT_GE(name->x(), 0) << full.toStdString();
        EXPECT_LE(name->geometry().right(), holder->width() - 1) << full.toStdString();
        const int centre = cell->geometry().center().x();
        if (name->x() > 0 && name->geometry().right() < holder->width() - 1) {
            EXPECT_LE(std::abs(name->geometry().center().x() - centre), 1) << full.toStdString();
        }
        EXPECT_EQ(name->y(), cell->y() + cell->layoutOfCell().iconSize + 4) << full.toStdString();
        overflowing += name->width() > cell->width();
    }
    // Names such as "redpacket" are wider than such a cell at the normal font scale.
    EXPECT_LT(grid->cells().front()->width(), 56);
    EXPECT_GT(overflowing, 0);
}
