// The detail page of a charge against the loopback server: opened by its route with the server id
// its helper sends, it loads the charge and its history, and deletes it.

#include "app/page/charge/change_log/charge_change_log_view.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "tests/support/stack_window.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

TEST(ChargeDetailServerTest, ADemoChargeOpensByItsRouteShowsItsRowsAndHistoryAndIsDeleted) {
    ChatServer world;
    QTemporaryDir folder;
    ChatClient alice(world, folder.path());
    alice.loadRooms();
    // The page and the delete find the chat controller the way the application registers it.
    ScopedService<ChatController> chat{std::shared_ptr<ChatController>(alice.chat.get(), [](ChatController*) {})};
    ScopedService<ChatRoomDirectory> rooms{
        std::shared_ptr<ChatRoomDirectory>(&alice.chat->roomData(), [](ChatRoomDirectory*) {})};

    auto room = alice.chat->getChatRoomController(world.home);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(runTask(room->doSendCharge(testCharge(1250), QStringLiteral("早餐"))));
    const QString guid = alice.list(world.home)[alice.list(world.home).length() - 1].guid();
    ASSERT_TRUE(waitUntil([&] { return alice.statusOf(world.home, guid) == ChatSendStatus::success; }));
    // A change of the amount gives the charge a history.
    const ChatMessageItem sent = *alice.message(world.home, guid);
    ASSERT_TRUE(sent.dbId().has_value());
    const ChatMessageItem changed = sent.rebuild([](ChatMessageItemBuilder& b) {
        b.chargeItem() = testCharge(1300);
    });
    ASSERT_TRUE(runTask(alice.chat->updateChargeToServer(changed, false)));

    // Opened as the chat room opens it: the server id under "id", the message in the arguments.
    StackWindow window(QSize(1280, 900));
    const QString name = QStringLiteral("/chatroom/charge/detail?familyId=%1&id=%2&guid=&canGoFilter=1")
                             .arg(world.home)
                             .arg(*sent.dbId());
    window.stack()->push(new PageRoute(RouteKind::page, name, QVariant(), [] { return new ChargeDetailsPage; }, true));
    flushEvents();
    auto* page = window.shown<ChargeDetailsPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dbId(), *sent.dbId());
    ASSERT_TRUE(waitUntil([&] { return page->status().value() == RefreshResult::success; }));
    EXPECT_EQ(page->amountText(), QStringLiteral("¥ -13.00"));
    EXPECT_EQ(page->rowText(QStringLiteral("账本")), QStringLiteral("我们家"));
    EXPECT_EQ(page->rowText(QStringLiteral("记账人")), QStringLiteral("Alice"));
    EXPECT_EQ(page->changeLog()->titleCount(), int(page->message()->changeLogs()->size()));
    EXPECT_GE(page->changeLog()->titleCount(), 1);

    // Delete: the server no longer holds it, and the ledger's list drops it.
    runTask(page->gotoDelete());
    EXPECT_TRUE(waitUntil([&] { return !alice.message(world.home, guid).has_value(); }));
    bool stored = false;
    for (const Json& message : world.server.messagesOf(world.home)) {
        stored = stored || (message.value("guid", std::string()) == guid.toStdString() &&
                            message.value("status", 0) != 99);
    }
    EXPECT_FALSE(stored);
    EXPECT_TRUE(alice.toasts->texts().empty());
}

}  // namespace
