// The chat room screen's message menu: its actions on the server, refusals, its fade and where it
// opens.

#include "tests/app/page/chat_room/chat_room_page_fixture.h"

using namespace chat_room_page_test;

namespace {

class MemoryClipboard : public SystemClipboard {
public:
    void setText(const QString& value) override { text_ = value; }
    QString text() const override { return text_; }
    QString text_;
};

}  // namespace

TEST_F(ChatRoomPageTest, MenuActionsActOnTheServer) {
    RoomLanguage english(QStringLiteral("en"));
    ScopedService<SystemClipboard> clipboard(std::make_shared<MemoryClipboard>());
    auto page = makePage(world.home);
    ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, QStringLiteral("lunch together"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    ASSERT_EQ(page->listView()->rowCount(), 2);

    page->openMessageMenu(1);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    QStringList titles;
    for (const auto& item : panel->items()) {
        titles << item.text;
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Copy"), QStringLiteral("Delete"), QStringLiteral("Recall"),
                                   QStringLiteral("Charge")}));
    // The window is the panel's shape: without a compositor its rounded corners and the band beside
    // its nip would show black.
    const QRegion shape = panel->mask();
    EXPECT_TRUE(shape.contains(panel->cellRect(0).center()));
    for (const QPoint corner : {QPoint(0, 0), QPoint(panel->width() - 1, 0), QPoint(0, panel->height() - 1),
                                QPoint(panel->width() - 1, panel->height() - 1)}) {
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    }
    // The release of the press that opened the menu (a long press, or the right button) lands on the
    // panel: it chooses nothing and the menu stays; a click on an item chooses it.
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->cellRect(0).center());
    flushEvents();
    ASSERT_EQ(currentMessageMenuPanel(), panel);
    EXPECT_NE(ClipboardUtil::clipboard()->text(), QStringLiteral("lunch together"));
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->cellRect(0).center());
    EXPECT_TRUE(waitUntil([&] { return ClipboardUtil::clipboard()->text() == QStringLiteral("lunch together"); }));
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));

    page->openMessageMenu(1);
    ASSERT_NE(currentMessageMenuPanel(), nullptr);
    currentMessageMenuPanel()->choose(OperationEnum::delete_);
    ASSERT_TRUE(waitUntil([&] { return !world.server.http().requestsTo("/api/chat/message/delete").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return page->listView()->rowCount() == 1; }));
    EXPECT_TRUE(world.server.messagesOf(world.home).empty() ||
                world.server.messagesOf(world.home).front().value("status", 1) != 1);
}

// A delete or recall the server refuses keeps the message; the menu tells the server's words, and a
// delete adds "Operator failed" after them.
TEST_F(ChatRoomPageTest, RefusedDeleteAndRecallFromTheMenuAreTold) {
    RoomLanguage english(QStringLiteral("en"));
    auto page = makePage(world.home);
    ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, QStringLiteral("keep me"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    ASSERT_EQ(page->listView()->rowCount(), 2);
    client->toasts->shown.clear();

    const auto choose = [&](OperationEnum action, const char* path) {
        const std::size_t asked = world.server.http().requestsTo(path).size();
        page->openMessageMenu(1);
        ASSERT_NE(currentMessageMenuPanel(), nullptr);
        currentMessageMenuPanel()->choose(action);
        ASSERT_TRUE(waitUntil([&] { return world.server.http().requestsTo(path).size() > asked; }));
        spinMs(100);
        flushEvents();
    };
    world.server.failWithEnvelope("/chat/message/delete", 40000, "refused", 1);
    choose(OperationEnum::delete_, "/api/chat/message/delete");
    EXPECT_EQ(client->toasts->texts(),
              (std::vector<QString>{QStringLiteral("[40000]: refused"), QStringLiteral("Operator failed")}));
    EXPECT_EQ(page->listView()->rowCount(), 2);

    client->toasts->shown.clear();
    world.server.failWithEnvelope("/chat/message/recall", 40001, "too late", 1);
    choose(OperationEnum::recall, "/api/chat/message/recall");
    EXPECT_EQ(client->toasts->texts(), std::vector<QString>{QStringLiteral("[40001]: too late")});
    EXPECT_EQ(page->listView()->rowCount(), 2);
}

// A delete or recall whose call fails without words of its own (an answer that is no envelope, as a
// connection timed out in a network cut) keeps the message and is told once all the same.
TEST_F(ChatRoomPageTest, DeleteAndRecallThatFailWithoutWordsAreToldOnce) {
    RoomLanguage english(QStringLiteral("en"));
    auto page = makePage(world.home);
    ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, QStringLiteral("keep me too"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    ASSERT_EQ(page->listView()->rowCount(), 2);
    const struct {
        OperationEnum action;
        const char* path;
    } cases[] = {{OperationEnum::delete_, "/chat/message/delete"}, {OperationEnum::recall, "/chat/message/recall"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        client->toasts->shown.clear();
        world.server.failWithStatus(c.path, 500, "down");
        const std::string asked = std::string("/api") + c.path;
        page->openMessageMenu(1);
        ASSERT_NE(currentMessageMenuPanel(), nullptr);
        currentMessageMenuPanel()->choose(c.action);
        ASSERT_TRUE(waitUntil([&] { return !client->toasts->texts().empty(); }));
        spinMs(100);
        flushEvents();
        EXPECT_FALSE(world.server.http().requestsTo(asked).empty());
        EXPECT_EQ(client->toasts->texts(), std::vector<QString>{S::current()->operationFailed()});
        EXPECT_EQ(page->listView()->rowCount(), 2);
    }
}

// The menu panel shows with a 100 ms fade.
TEST_F(ChatRoomPageTest, TheMenuPanelFadesIn) {
    seedTexts(1);
    auto page = makePage(world.home);
    page->openMessageMenu(1);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    auto* fade = panel->findChild<QPropertyAnimation*>(QStringLiteral("menuPanelFade"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 100);
    EXPECT_EQ(fade->propertyName(), QByteArrayLiteral("windowOpacity"));
    EXPECT_TRUE(waitUntil([&] { return panel->windowOpacity() == 1.0; }));
    panel->choose(std::nullopt);
    flushEvents();
}

// The ledger forbids touching other members' items: its manager is offered Delete on another
// member's text, but the delete refuses it as it does for everyone, with the error toast, and asks
// the server nothing.
TEST_F(ChatRoomPageTest, AManagerCannotDeleteAnotherMembersMessageWhereTheLedgerForbidsIt) {
    RoomLanguage english(QStringLiteral("en"));
    world.server.edit([&](qbtest::ServerState& s) {
        qbtest::LedgerRecord* ledger = s.ledger(world.home);
        ledger->forbidMemberEdite = 1;
        for (qbtest::MemberRecord& member : ledger->members) {
            if (member.memId == world.aliceMember) {
                member.manageFlag = 1;
            }
        }
    });
    client->loadRooms();
    seedTexts(1);
    auto page = makePage(world.home);
    ASSERT_TRUE(page->roomController()->room()->userIsAdmin());
    // Bob's text.
    int row = 1;
    const int rows = page->listView()->rowCount();
    while (row < rows && (page->listView()->messageAt(row)->messageType() != ChatMessageType::text ||
                          page->listView()->messageAt(row)->isSender().value_or(false))) {
        ++row;
    }
    ASSERT_LT(row, rows);
    client->toasts->shown.clear();

    page->openMessageMenu(row);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    QStringList titles;
    for (const auto& item : panel->items()) {
        titles << item.text;
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Delete"))) << titles.join(u',').toStdString();
    panel->choose(OperationEnum::delete_);
    spinMs(100);
    flushEvents();
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/delete").empty());
    EXPECT_EQ(page->listView()->rowCount(), rows);
    ASSERT_EQ(client->toasts->shown.size(), 1u);
    EXPECT_EQ(client->toasts->shown[0].text, QStringLiteral("不允许您删除本条记账"));
    EXPECT_EQ(client->toasts->shown[0].kind, ToastKind::error);
}

// The message menu opens below a message in the top 30 % of the room, its nip's tip 7/3 px under
// the message, and above one lower down, the tip 7/3 px over it.
TEST_F(ChatRoomPageTest, TheMenuPanelsNipPointsAtTheMessageFromJustBelowOrAbove) {
    seedTexts(1);
    auto page = makePage(world.home, std::nullopt, QSize(480, 800));
    const auto openedOn = [&](int index) {
        ChatMessageListView* list = page->listView();
        const QRectF row = list->rowRect(index);
        const QRectF content = list->rowLayout(index).content.translated(row.topLeft());
        page->openMessageMenu(index);
        return QRect(list->viewport()->mapToGlobal(content.topLeft().toPoint()), content.size().toSize());
    };
    // One message: at the top of the list.
    QRect message = openedOn(1);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->position(), ShowMenuPosition::bottom);
    EXPECT_EQ(panel->y(), message.top() + message.height() + 2);
    panel->choose(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));

    // Enough messages to fill the room: the newest one at the bottom.
    page.reset();
    seedTexts(30);
    page = makePage(world.home, std::nullopt, QSize(480, 800));
    message = openedOn(1);
    panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->position(), ShowMenuPosition::top);
    EXPECT_EQ(panel->y() + panel->height(), message.top() - 2);
    panel->choose(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));
}
