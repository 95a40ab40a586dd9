// The statistics screen on the paths a user takes to it and in it, against the loopback server: a
// value tapped on a charge's detail lists exactly its charges in the list sheet; an open list follows
// what another member changes or deletes, as the server pushes it on Alice's own event stream; a
// pull with the mouse (drag or wheel at the top) and F5 reload it.

#include "tests/support/registry_context.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"

#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/screen/statistics_collapsing_box.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/runtime/guarded_task.h"
#include "tests/app/core/controller/chat/chat_peer.h"
#include "tests/app/page/chat_statistics/screen/path_world.h"
#include "tests/support/stack_window.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace screen_test {
namespace {

// The list sheet as the application registers it: the statistics screen in its sheet mode.
struct ScreenSheets : StatisticsSheets {
    QCoro::Task<std::optional<OperationValue<bool>>> showChargeAddDialog(std::optional<ChatMessageChargeItem>, qint64,
                                                                         QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<void> showChargeListDialog(StatisticsListSheetRequest request) override {
        return ChatroomStatisticsPage::showChargeListDialog(registryContext().families, registryContext().chat, std::move(request));
    }
};

// The detail is opened as the chat room opens it (its route with the server id); a tap on its
// category opens the list sheet, which lists the charges of that category and no other.
TEST_F(PathTest, ACategoryTappedOnAChargesDetailListsExactlyItsChargesInTheListSheet) {
    const Stored breakfast = charge(world.aliceMember, 1250, utcNoon(2024, 3, 4), "expense_food_breakfast");
    const Stored second = charge(world.aliceMember, 800, utcNoon(2024, 3, 6), "expense_food_breakfast");
    charge(world.aliceMember, 3000, utcNoon(2024, 3, 8), "expense_fun_movie");
    charge(world.aliceMember, 990, utcNoon(2024, 3, 9), "expense_food_lunch");
    ScopedService<StatisticsSheets> screenSheets{std::make_shared<ScreenSheets>()};
    StackWindow window(QSize(1280, 900));

    const QString name = QStringLiteral("/chatroom/charge/detail?familyId=%1&id=%2&guid=&canGoFilter=1")
                             .arg(world.home)
                             .arg(breakfast.dbId);
    window.stack()->push(new PageRoute(RouteKind::page, name, QVariant(), [] { return new ChargeDetailsPage(registryContext().chat, registryContext().user); }, true));
    flushEvents();
    auto* detail = window.shown<ChargeDetailsPage>();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->status().value() == RefreshResult::success; }));
    ASSERT_FALSE(detail->rows().isEmpty());
    QLabel* category = nullptr;
    for (QLabel* label : detail->rows().first().value->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            category = label;
        }
    }
    ASSERT_NE(category, nullptr);
    QTest::mouseClick(category, Qt::LeftButton);
    flushEvents();

    ChatroomStatisticsPage* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = window.shown<ChatroomStatisticsPage>();
        return sheet != nullptr && sheet->controller()->chargeList.has_value() &&
               sheet->controller()->refreshResult() == RefreshResult::success;
    }));
    EXPECT_NE(window.stack()->top()->kind(), RouteKind::page) << "a sheet over the detail";
    EXPECT_EQ(sheet->statisticsTabBars().size(), 2) << "the sheet mode";
    ASSERT_TRUE(sheet->controller()->filter());
    EXPECT_EQ(sheet->controller()->filter()->categoryKey(), QStringLiteral("expense_food_breakfast"));
    QStringList expected{breakfast.guid, second.guid};
    QStringList shown = listedGuids(*sheet);
    expected.sort();
    shown.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(sheet->list()->model()->rowCount(), 2);
    // Shown, not only held: the list takes the sheet's free height, its day and both rows in sight.
    flushEvents();
    EXPECT_GT(sheet->list()->height(), 150);
}

// Bob's charges of February are listed; Alice's room has not loaded them. Bob changes one's memo
// (the totals stay) and deletes the other: Alice's list shows both at once.
TEST_F(PathTest, AnotherMembersEditAndDeleteOfListedChargesReachTheOpenList) {
    const Stored edited = charge(world.bobMember, 1250, utcNoon(2024, 2, 5), "expense_food_breakfast");
    const Stored deleted = charge(world.bobMember, 700, utcNoon(2024, 2, 6), "expense_food_lunch");
    // A page of newer messages: the room loads those, not Bob's charges.
    world.server.edit([&](qbtest::ServerState& s) {
        for (int i = 0; i < 25; ++i) {
            s.addText(world.home, world.aliceMember, "hello", utcNoon(2024, 3, 1).addSecs(60 * i));
        }
        return 0;
    });
    // Alice's event stream, connected after the rooms' load as the application does it.
    StreamWiring stream(*client);
    // The clock stands still meanwhile: the chat's timer connects nothing before the load does.
    auto loading = StartedTask<ChatSyncResult<>>::start(client->chat->sync().loadRemote(true));
    ASSERT_TRUE(waitUntil([&] { return loading.done(); }, kPeerCapMs));
    ASSERT_TRUE(waitUntil([&] { return streamConnected(*stream.sse); }, kPeerCapMs));
    ChatroomStatisticsPage::Args args;
    args.familyId = world.home;
    args.currentDate = QDateTime(QDate(2024, 2, 10), QTime(12, 0));
    args.dateRangeType = StatisticsRangeType::month;
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, args);
    S::provide(&page, S::current());
    settle(page);
    ASSERT_EQ(page.list()->model()->rowCount(), 2);
    ASSERT_FALSE(client->message(world.home, edited.guid)) << "the room has not loaded it";

    const std::optional<ChatMessageItem> before = listed(page, edited.guid);
    ASSERT_TRUE(before && before->chargeItem());
    const ChatMessageChargeItem changed = before->chargeItem()->rebuild(
        [](ChatMessageChargeItemBuilder& b) { b.chargeDesc() = QStringLiteral("路边摊"); });
    const auto updated = asBob([&] {
        return runTask(ChatApi().messageUpdate(changed, edited.dbId, world.home, edited.guid, world.bobMember,
                                               before->msgId()));
    });
    ASSERT_TRUE(updated.status()) << updated.errorMessage().toStdString();
    EXPECT_TRUE(waitUntil([&] {
        const auto now = listed(page, edited.guid);
        return now && now->chargeItem() && now->chargeItem()->chargeDesc() == QStringLiteral("路边摊");
    })) << client->neighbours->streamEvents.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(page.list()->model()->rowCount(), 2);

    const auto removed = asBob([&] { return runTask(ChatApi().messageDelete({deleted.dbId}, world.bobMember)); });
    ASSERT_TRUE(removed.status()) << removed.errorMessage().toStdString();
    EXPECT_TRUE(waitUntil([&] { return page.list()->model()->rowCount() == 1; }));
    EXPECT_EQ(listedGuids(page), QStringList{edited.guid});
}

// Three pages of "all" loaded and the list scrolled into the second: Bob posts a charge, changes the
// memo of one above the place read and deletes another, and Alice sends one in the room beside it.
// Each change takes its place in the rows as in the totals; the pages stay loaded and the row read
// stays where it was on the screen.
TEST_F(PathTest, TheListKeepsItsPagesAndPlaceWhileChargesChangeElsewhere) {
    std::vector<Stored> charges;
    for (int i = 0; i < 130; ++i) {
        charges.push_back(charge(world.aliceMember, 100 + i, utcNoon(2024, 1, 1).addSecs(8 * 3600 * i),
                                 "expense_food_breakfast"));
    }
    StreamWiring stream(*client);
    auto loading = StartedTask<ChatSyncResult<>>::start(client->chat->sync().loadRemote(true));
    ASSERT_TRUE(waitUntil([&] { return loading.done(); }, kPeerCapMs));
    ASSERT_TRUE(waitUntil([&] { return streamConnected(*stream.sse); }, kPeerCapMs));
    ChatroomStatisticsPage::Args args;
    args.familyId = world.home;
    args.dateRangeType = StatisticsRangeType::all;
    ChatroomStatisticsPage page(registryContext().families, registryContext().chat, args);
    S::provide(&page, S::current());
    page.resize(420, 800);
    page.show();
    settle(page);
    ChargeOverviewController& controller = *page.controller();
    QListView* list = page.list()->view();
    QScrollBar* bar = list->verticalScrollBar();
    int shownEnd = 0;
    for (qint64 next = 2; next <= 3; ++next) {
        // The page before laid out: its end lies further down than the last one.
        ASSERT_TRUE(waitUntil([&] { return bar->maximum() > shownEnd; }));
        shownEnd = bar->maximum();
        bar->setValue(bar->maximum());
        ASSERT_TRUE(waitUntil([&] {
            return controller.currentPage == next && controller.refreshResult() != RefreshResult::loading;
        })) << "page " << next;
    }
    ASSERT_EQ(controller.chargeList->size(), 130u);
    // Read in the second page: the row at the top of the list and where it is.
    bar->setValue(list->visualRect(page.list()->model()->index(70)).top() + bar->value() - 10);
    flushEvents();
    const auto topRow = [&] { return list->indexAt(QPoint(20, 2)).row(); };
    const int readRow = topRow();
    ASSERT_GE(readRow, 50);
    const QString read = listedGuids(page).at(readRow);
    const int readTop = list->visualRect(page.list()->model()->index(readRow)).top();
    const auto placeKept = [&](const char* after) {
        SCOPED_TRACE(after);
        flushEvents();
        EXPECT_EQ(controller.currentPage, 3);
        const int row = int(listedGuids(page).indexOf(read));
        ASSERT_GE(row, 0);
        EXPECT_EQ(topRow(), row);
        EXPECT_EQ(list->visualRect(page.list()->model()->index(row)).top(), readTop);
    };
    const std::size_t pagesAsked = sent("/accounting/item/list");

    // Bob's new charge: counted by the totals and listed among the pages loaded (the last of them).
    const auto totalBefore = controller.statistics()->outTotalMoney();
    const ChatMessageItem model = *listed(page, charges[0].guid);
    const ChatMessageItem bobs = model.rebuild([&](ChatMessageItemBuilder& b) {
        b.guid() = newMessageGuid();
        b.msgId() = std::nullopt;
        b.dbId() = std::nullopt;
        b.creator() = ChatMember([&](ChatMemberBuilder& m) { m.memberId() = world.bobMember; });
    });
    ASSERT_TRUE(asBob([&] { return runTask(ChatApi().sendMessage(bobs)); }).status());
    ASSERT_TRUE(waitUntil([&] { return client->message(world.home, bobs.guid()).has_value(); }, kPeerCapMs));
    ASSERT_TRUE(waitUntil([&] { return controller.statistics()->outTotalMoney() != totalBefore; }));
    EXPECT_EQ(controller.chargeList->size(), 131u);
    EXPECT_TRUE(listed(page, bobs.guid()).has_value());
    placeKept("Bob's new charge");

    // Bob's memo on a charge above the row read, then his deletion of another one above it.
    const Stored& edited = charges[129];
    const std::optional<ChatMessageItem> before = listed(page, edited.guid);
    ASSERT_TRUE(before && before->chargeItem());
    const ChatMessageChargeItem memo = before->chargeItem()->rebuild(
        [](ChatMessageChargeItemBuilder& b) { b.chargeDesc() = QStringLiteral("路边摊"); });
    ASSERT_TRUE(asBob([&] {
        return runTask(ChatApi().messageUpdate(memo, edited.dbId, world.home, edited.guid, world.bobMember,
                                               before->msgId()));
    }).status());
    ASSERT_TRUE(waitUntil([&] {
        const auto now = listed(page, edited.guid);
        return now && now->chargeItem() && now->chargeItem()->chargeDesc() == QStringLiteral("路边摊");
    }, kPeerCapMs));
    placeKept("Bob's memo");
    const Stored& deleted = charges[120];
    ASSERT_TRUE(asBob([&] { return runTask(ChatApi().messageDelete({deleted.dbId}, world.bobMember)); }).status());
    ASSERT_TRUE(waitUntil([&] { return !listed(page, deleted.guid).has_value(); }, kPeerCapMs));
    EXPECT_EQ(controller.chargeList->size(), 130u);
    placeKept("Bob's deletion");

    // Alice's charge sent in the room beside the statistics.
    ChatMessageChargeItem own = *model.chargeItem();
    ASSERT_TRUE(runTask(registryContext().chat->getChatRoomController(world.home)->doSendMessage(own, QString())));
    ASSERT_TRUE(waitUntil([&] { return controller.chargeList->size() == 131u; }, kPeerCapMs));
    placeKept("Alice's charge in the room");
    EXPECT_EQ(sent("/accounting/item/list"), pagesAsked) << "no page loaded again";
}

// At the top of the list a wheel turn up or a drag down pulls the page and reloads it with the
// header; so does F5.
TEST_F(PathTest, AWheelTurnOrADragAtTheTopOfTheListAndF5Reload) {
    auto shown = threeChargesShown();
    ChatroomStatisticsPage& page = *shown;
    QListView* list = page.list()->view();
    ASSERT_NE(list, nullptr);
    const auto reloaded = [&](std::size_t before) {
        overviewSettle([&] { return sent("/accounting/item/stats") > before; }, 3000);
        page.refresher()->finishRefresh(IndicatorResult::none);  // as the load's end would
        return sent("/accounting/item/stats") > before;
    };

    std::size_t before = sent("/accounting/item/stats");
    const QPoint at(100, 40);
    for (int notch = 0; notch < 4; ++notch) {
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &wheel);
    }
    EXPECT_GT(page.refresher()->pullDistance(), 0) << "the wheel pulls the page";
    clock.advance(PullToRefresh::kWheelSettleMs + 10);
    EXPECT_TRUE(reloaded(before)) << "a wheel pull reloads";
    overviewSettle([&] { return page.refresher()->pullDistance() == 0; }, 500);

    before = sent("/accounting/item/stats");
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, 200)), list->viewport()->mapToGlobal(QPointF(at + QPoint(0, 200))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at + QPoint(0, 200));
    EXPECT_TRUE(reloaded(before)) << "a drag down at the top reloads";

    before = sent("/accounting/item/stats");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_TRUE(reloaded(before)) << "F5 reloads";
}

// A pull with the mouse that starts on the first row and is held past the long-press time is a pull
// all the same: the row's menu stays shut (the pointer moved), and the release reloads and gives the
// header back.
TEST_F(PathTest, AHeldPullOnTheFirstRowOpensNoMenuAndReloads) {
    auto shown = threeChargesShown();
    ChatroomStatisticsPage& page = *shown;
    QListView* list = page.list()->view();
    ASSERT_GT(page.list()->model()->rowCount(), 0);
    QWidget* rows = list->viewport();
    const QRect first = list->visualRect(page.list()->model()->index(0));
    const QPoint at(first.left() + 100, first.bottom() - 10);
    const auto send = [&](QEvent::Type type, QPoint where) {
        QMouseEvent event(type, QPointF(where), QPointF(rows->mapToGlobal(where)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &event);
    };

    const std::size_t before = sent("/accounting/item/stats");
    send(QEvent::MouseButtonPress, at);
    for (int step = 1; step <= 4; ++step) {
        send(QEvent::MouseMove, at + QPoint(0, 50 * step));
    }
    EXPECT_GT(page.refresher()->pullDistance(), 0) << "the drag pulls the page";
    clock.advance(TapArea::longPressMs + 100);
    QApplication::processEvents();
    EXPECT_EQ(currentMessageMenuPanel(), nullptr) << "a press that moved is no long press";
    send(QEvent::MouseButtonRelease, at + QPoint(0, 200));
    overviewSettle([&] { return sent("/accounting/item/stats") > before; }, 3000);
    EXPECT_GT(sent("/accounting/item/stats"), before) << "the release past the trigger reloads";
    overviewSettle(
        [&] {
            clock.advance(200);  // past the reload's result on the header
            return page.refresher()->pullDistance() == 0;
        },
        3000);
    EXPECT_EQ(page.refresher()->pullDistance(), 0) << "the header goes back once the reload is done";
    EXPECT_EQ(currentMessageMenuPanel(), nullptr);
}

}  // namespace
}  // namespace screen_test
