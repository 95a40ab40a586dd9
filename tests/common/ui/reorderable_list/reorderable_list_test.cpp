#include "common/ui/reorderable_list/reorderable_list.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int kRowHeight = 40;

// Four rows A..D of 40 pixels, shown.
struct Fixture {
    ReorderableList list;
    Fixture() {
        QList<ReorderableList::Row> rows;
        for (const char* key : {"A", "B", "C", "D"}) {
            auto* row = new QLabel(QString::fromLatin1(key));
            row->setFixedHeight(kRowHeight);
            rows.append({QString::fromLatin1(key), row});
        }
        list.setRows(rows);
        list.resize(200, 5 * kRowHeight);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // Presses the middle of row `from`, moves the pointer in steps to `toY` and lets go.
    void drag(int from, int toY) {
        const QPoint start(50, from * kRowHeight + kRowHeight / 2);
        QTest::mousePress(&list, Qt::LeftButton, {}, start);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(&list, QPoint(50, start.y() + (toY - start.y()) * i / steps));
        }
        QTest::mouseRelease(&list, Qt::LeftButton, {}, QPoint(50, toY));
    }
};

TEST(ReorderableList, LandingIndexCountsTheGapBeforeTheRowIsTakenOut) {
    EXPECT_EQ(ReorderableList::landingIndex(0, 4), 3);
    EXPECT_EQ(ReorderableList::landingIndex(3, 0), 0);
    EXPECT_EQ(ReorderableList::landingIndex(0, 3), 2);
    EXPECT_EQ(ReorderableList::landingIndex(2, 2), 2);
}

TEST(ReorderableList, MouseDragsReorderFromAPressAnywhereAndReportTheMove) {
    struct Case {
        int from;
        int toY;
        QStringList order;
        int reportedTo;
    };
    const Case cases[] = {
        {0, 4 * kRowHeight + 10, {"B", "C", "D", "A"}, 4},  // first to the end
        {3, 2, {"D", "A", "B", "C"}, 0},                     // last to the top
        {0, 110, {"B", "C", "A", "D"}, 3},                   // first below the third
    };
    for (const Case& c : cases) {
        Fixture f;
        QSignalSpy moved(&f.list, &ReorderableList::moved);
        f.drag(c.from, c.toY);
        EXPECT_EQ(f.list.keys(), c.order) << c.from << " to y " << c.toY;
        ASSERT_EQ(moved.size(), 1);
        EXPECT_EQ(moved.at(0).at(0).toInt(), c.from);
        EXPECT_EQ(moved.at(0).at(1).toInt(), c.reportedTo);
        EXPECT_EQ(f.list.draggedIndex(), -1);
    }
}

TEST(ReorderableList, APressWithoutMovingChangesNothing) {
    Fixture f;
    QSignalSpy moved(&f.list, &ReorderableList::moved);
    f.drag(1, kRowHeight + kRowHeight / 2);
    EXPECT_EQ(f.list.keys(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_TRUE(f.list.rowAt(1)->isVisible());
}

TEST(ReorderableList, KeyboardPicksARowAndMovesItWithControl) {
    Fixture f;
    f.list.setFocus();
    QSignalSpy moved(&f.list, &ReorderableList::moved);
    f.list.setCurrentIndex(0);
    QTest::keyClick(&f.list, Qt::Key_Down, Qt::ControlModifier);  // A below B
    QTest::keyClick(&f.list, Qt::Key_Down, Qt::ControlModifier);  // A below C
    EXPECT_EQ(f.list.keys(), (QStringList{"B", "C", "A", "D"}));
    EXPECT_EQ(f.list.currentIndex(), 2);
    QTest::keyClick(&f.list, Qt::Key_Down);  // picks D, moves nothing
    QTest::keyClick(&f.list, Qt::Key_Up, Qt::ControlModifier);  // D above A
    EXPECT_EQ(f.list.keys(), (QStringList{"B", "C", "D", "A"}));
    QTest::keyClick(&f.list, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&f.list, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(&f.list, Qt::Key_Up, Qt::ControlModifier);  // already at the top: nothing
    EXPECT_EQ(f.list.keys(), (QStringList{"D", "B", "C", "A"}));
    ASSERT_EQ(moved.size(), 5);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 0);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 2);
    EXPECT_EQ(moved.at(2).at(0).toInt(), 3);
    EXPECT_EQ(moved.at(2).at(1).toInt(), 2);
}

TEST(ReorderableList, NewRowsReplaceTheOldOnesAndMovesOutOfRangeDoNothing) {
    Fixture f;
    QSignalSpy moved(&f.list, &ReorderableList::moved);
    f.list.moveRow(-1, 2);
    f.list.moveRow(0, 5);
    f.list.moveRow(1, 1);
    f.list.moveRow(1, 2);  // lands where it is
    EXPECT_TRUE(moved.isEmpty());
    auto* only = new QLabel(QStringLiteral("X"));
    f.list.setRows({{QStringLiteral("X"), only}});
    EXPECT_EQ(f.list.keys(), QStringList{QStringLiteral("X")});
    EXPECT_EQ(f.list.count(), 1);
}

}  // namespace

namespace {

// A pointer held still near the edge of the scroll area holding the list scrolls it, for as long as it
// stays there, with the dragged row under the pointer: a row is carried past what the area shows.
TEST(ReorderableList, APointerHeldAtTheScrollAreasEdgeScrollsTheListUnderIt) {
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* list = new ReorderableList(Qt::Horizontal);
    QList<ReorderableList::Row> rows;
    QStringList keys;
    for (int i = 0; i < 12; ++i) {
        const QString key = QString(QChar('A' + i));
        auto* row = new QLabel(key);
        row->setFixedSize(70, kRowHeight);
        rows.append({key, row});
        keys << key;
    }
    list->setRows(rows);
    area.setWidget(list);
    area.resize(300, kRowHeight + 30);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QScrollBar* bar = area.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);

    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(35, kRowHeight / 2));
    // To a few pixels inside the area's right edge, then held there.
    const QPoint nearEdge = list->mapFrom(area.viewport(), QPoint(area.viewport()->width() - 6, kRowHeight / 2));
    QTest::mouseMove(list, nearEdge);
    QElapsedTimer waited;
    waited.start();
    while (bar->value() < bar->maximum() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(bar->value(), bar->maximum()) << "held at the edge, the list scrolls to its end";
    // Dropped where the pointer is now: at the end of the list.
    const QPoint pointer = list->mapFrom(area.viewport(), QPoint(area.viewport()->width() - 6, kRowHeight / 2));
    QTest::mouseRelease(list, Qt::LeftButton, {}, pointer);
    keys.removeFirst();
    keys.append(QStringLiteral("A"));
    EXPECT_EQ(list->keys(), keys);
    // Away from the edges nothing scrolls.
    const int end = bar->value();
    QTest::mousePress(list, Qt::LeftButton, {}, list->mapFrom(area.viewport(), QPoint(150, kRowHeight / 2)));
    QTest::mouseMove(list, list->mapFrom(area.viewport(), QPoint(140, kRowHeight / 2)));
    QTest::qWait(3 * ReorderableList::kAutoScrollMs);
    EXPECT_EQ(bar->value(), end);
    QTest::mouseRelease(list, Qt::LeftButton, {}, list->mapFrom(area.viewport(), QPoint(140, kRowHeight / 2)));
}

}  // namespace
