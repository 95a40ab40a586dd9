#include "common/ui/reorderable_list/reorderable_list.h"

#include <gtest/gtest.h>

#include <QLabel>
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
