// The statistics list against the loopback server: rows grouped by day with the day's sums, the
// placeholders, the menu's rights, the sheet-mode view, and a deletion from the menu that takes
// the row away and puts the charge on the deleted list.

#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "common/ui/views/tap_area.h"
#include "tests/support/language_scope.h"

#include <QGuiApplication>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTest>
#include <QListView>
#include <QScrollBar>

namespace screen_test {
namespace {

struct ListTest : ScreenWorld {
    std::vector<std::pair<QString, OperationEnum>> actions;
    ChatRoomStatisticsList::Action recording() {
        return [this](const ChatMessageItem& m, OperationEnum op) { actions.emplace_back(m.guid(), op); };
    }
};

TEST_F(ListTest, RowsGroupByDayWithTheDaysSums) {
    addCharge(2, 1250, utcNoon(2024, 3, 4));   // Monday
    addCharge(1, 50000, utcNoon(2024, 3, 4));
    addCharge(2, 730, QDateTime(QDate(2024, 3, 4), QTime(7, 0), QTimeZone::utc()));
    addCharge(1, 2000, utcNoon(2024, 3, 6));   // income only
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    EXPECT_EQ(list.shownPage(), 0);  // loading
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.shownPage(), 2);
    const StatisticsListModel& rows = *list.model();
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_TRUE(rows.isFirstOfDay(0));   // the 6th, newest first
    EXPECT_TRUE(rows.isFirstOfDay(1));   // the 4th
    EXPECT_FALSE(rows.isFirstOfDay(2));
    EXPECT_FALSE(rows.isFirstOfDay(3));
    EXPECT_TRUE(rows.daySums(2).empty());
    EXPECT_EQ(StatisticalListItemCard::daySumsText(rows.daySums(0)), QStringLiteral("收入: 20  支出: 0"));
    EXPECT_EQ(StatisticalListItemCard::daySumsText(rows.daySums(1)), QStringLiteral("收入: 500  支出: 19.80"));
    // Only the first row of a day is tall enough for its header.
    EXPECT_GT(list.card()->headerHeight(1), 0);
    EXPECT_EQ(list.card()->headerHeight(2), 0);

    const QDateTime monday(QDate(2024, 3, 4), QTime(9, 0));
    const QDateTime tuesday(QDate(2024, 3, 5), QTime(9, 0));
    EXPECT_EQ(StatisticalListItemCard::dayTitle(monday), QStringLiteral("2024-03-04 星期一 第10周"));
    EXPECT_EQ(StatisticalListItemCard::dayTitle(tuesday), QStringLiteral("2024-03-05 星期二"));
    {
        LanguageScope english(QStringLiteral("en"));
        EXPECT_EQ(StatisticalListItemCard::dayTitle(monday), QStringLiteral("2024-03-04 Monday 10 wk"));
    }
}

// A list long enough to scroll: every row, day header and sums included, lies left of the scroll
// bar, at any width the list is given.
TEST_F(ListTest, RowsStayWithinTheViewBesideItsScrollBar) {
    for (int day = 1; day <= 12; ++day) {
        addCharge(2, 9875, utcNoon(2024, 3, day));
        addCharge(2, 100, utcNoon(2024, 3, day));
    }
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    list.resize(420, 600);
    list.show();
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.shownPage(), 2);
    for (const int width : {420, 360, 500}) {
        SCOPED_TRACE(width);
        list.resize(width, 600);
        overviewSettle([] { return true; });
        QListView* view = list.view();
        ASSERT_TRUE(view->verticalScrollBar()->isVisible());
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const QRect rect = view->visualRect(list.model()->index(row));
            EXPECT_LE(rect.right(), view->viewport()->rect().right()) << row;
        }
    }
}

TEST_F(ListTest, AnEmptyRangeShowsTheEmptyViewAndSheetModeViewsInASheet) {
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {true, false, recording()});
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    EXPECT_EQ(list.shownPage(), 1);

    const QString guid = addCharge(2, 100, utcNoon(2024, 3, 8));
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.shownPage(), 2);
    list.onItemAction(*list.model()->messageAt(0), OperationEnum::view);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(guid, OperationEnum::viewBottom));
}

// A card opens the room's message menu on a long press and on a right click, beside its charge, with
// the charge entries and their icons; a tap views, and the release of a long press taps nothing.
TEST_F(ListTest, ACardOpensTheMessageMenuOnALongPressAndARightClick) {
    addCharge(2, 300, utcNoon(2024, 3, 3));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    list.resize(420, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.model()->rowCount(), 1);
    QWidget* rows = list.view()->viewport();
    const QRect row = list.view()->visualRect(list.model()->index(0));
    const QPoint at(row.left() + 60, row.bottom() - 20);  // on the charge, below the day header

    const auto expectPanel = [&](const char* how) {
        MessageMenuPanel* panel = currentMessageMenuPanel();
        ASSERT_NE(panel, nullptr) << how;
        QStringList titles;
        for (const PopupMenuItemModel& item : panel->items()) {
            titles << item.text;
            EXPECT_TRUE(item.icon.has_value()) << how;
        }
        EXPECT_EQ(titles, (QStringList{QStringLiteral("复制"), QStringLiteral("编辑"), QStringLiteral("删除")})) << how;
        EXPECT_EQ(panel->findChildren<QWidget*>(QStringLiteral("menuIcon")).size(), 3) << how;
        panel->choose(OperationEnum::copy);
        overviewSettle([] { return currentMessageMenuPanel() == nullptr; });
    };

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, rows->mapToGlobal(at));
    QApplication::sendEvent(rows, &rightClick);
    expectPanel("right click");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions.back().second, OperationEnum::copy);

    QTest::mousePress(rows, Qt::LeftButton, {}, at);
    clock.advance(TapArea::longPressMs);
    QApplication::processEvents();
    expectPanel("long press");
    QTest::mouseRelease(rows, Qt::LeftButton, {}, at);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions.back().second, OperationEnum::copy);

    QTest::mouseClick(rows, Qt::LeftButton, {}, at);
    clock.advance(TapArea::longPressMs);
    QApplication::processEvents();
    EXPECT_EQ(currentMessageMenuPanel(), nullptr);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions.back().second, OperationEnum::view);
}

TEST_F(ListTest, MenuDeleteRemovesTheRowAndTheDeletedListShowsIt) {
    addCharge(2, 300, utcNoon(2024, 3, 3));
    const QString doomed = addCharge(2, 999, utcNoon(2024, 3, 9));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {});
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.model()->rowCount(), 2);
    const ChatMessageItem message = *list.model()->messageAt(0);
    ASSERT_EQ(message.guid(), doomed);
    QList<OperationEnum> offered;
    for (const PopupMenuItemModel& item : list.menuItems(message)) {
        offered << item.operation;
    }
    EXPECT_EQ(offered, (QList<OperationEnum>{OperationEnum::copy, OperationEnum::edit, OperationEnum::delete_}));

    list.onItemAction(message, OperationEnum::copy);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("9.99")));

    list.onItemAction(message, OperationEnum::delete_);
    overviewSettle([&] { return list.model()->rowCount() == 1; });
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_NE(list.model()->messageAt(0)->guid(), doomed);

    ChargeOverviewController::Options deletedOnly;
    deletedOnly.status = 99;
    auto deleted = make(deletedOnly);
    deleted->rangeType = StatisticsRangeType::all;
    ChatRoomStatisticsList deletedList(deleted.get(), {true, false, {}});
    runTask(deleted->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(deletedList.model()->rowCount(), 1);
    EXPECT_EQ(deletedList.model()->messageAt(0)->guid(), doomed);
}

}  // namespace
}  // namespace screen_test
