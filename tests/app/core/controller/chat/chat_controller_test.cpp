// The chat controller's own state: the charge options per user, the walk through unread ledgers and
// what a ledger's room holds.

#include "tests/app/core/controller/chat/chat_world.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

struct ChatControllerTest : ::testing::Test {
    QTemporaryDir dir;
    ChatServer world;
};

TEST_F(ChatControllerTest, ChargeOptionsAreStoredPerUserAndTheRangeStoresOnlyANewChoice) {
    ChatClient client(world, dir.path());
    EXPECT_EQ(client.chat->chargeOption(), defaultChargeGlobalOption());
    const QString key = QString::number(world.alice) + QStringLiteral("_chargeOption");
    EXPECT_FALSE(StorageUtil::commonBox()->read(key).isNull());

    struct Case {
        std::optional<qint64> stored;
        qint64 chosen;
        std::string answer;  // the range stored, or why nothing changed
        qint64 after;
    };
    const Case cases[] = {
        {std::nullopt, 2, "unchanged", 2},  // unset reads as month; choosing it again changes nothing
        {3, -1, "-1", -1},                  // from a range the choice does not offer
        {-5, 1, "1", 1},
        {1, 1, "unchanged", 1},
    };
    for (const Case& c : cases) {
        client.chat->rebuildChargeOption([&](ChargeGlobalOptionBuilder& b) { b.globalStatisticsRange() = c.stored; });
        EXPECT_EQ(answer(client.chat->changeGlobalStatisticsRangeType(c.chosen)), c.answer);
        EXPECT_EQ(ChargeGlobalOptionExtension::getGlobalStatisticsRange(client.chat->chargeOption()), c.after);
    }
}

TEST_F(ChatControllerTest, ScrollToNextUnreadLedgerGoesRoundTheListFromTheLastOne) {
    ChatClient client(world, dir.path());
    const auto scroller = std::make_shared<RecordingFamilyScroller>();
    client.chat->setFamilyListScroller(scroller);
    std::vector<qint64> ids;
    world.server.edit([&](qbtest::ServerState& s) {
        for (int i = 0; i < 4; ++i) {
            ids.push_back(s.addLedger("L" + std::to_string(i), "CNY", world.alice, "Alice"));
        }
    });
    client.loadRooms();
    const auto rooms = client.chat->rooms();
    ASSERT_EQ(rooms.size(), 5U);
    rooms[2]->setCounter(ChatRoomCounter([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 3; }));
    client.chat->scrollToNextUnreadFamily();
    client.chat->scrollToNextUnreadFamily();
    rooms[2]->setCounter(ChatRoomCounter());
    client.chat->scrollToNextUnreadFamily();
    EXPECT_EQ(scroller->indices, std::vector<int>({2, 2, 0}));
}

// A ledger is one object: its room holds its message list and owns its room controller, also once
// the ledger is no longer listed; whoever holds the controller holds the room; after sign-out nothing
// of the ledger stays.
TEST_F(ChatControllerTest, TheRoomHoldsItsLedgersMessagesAndControllerUntilSignOut) {
    ChatClient client(world, dir.path());
    client.loadRooms();
    std::shared_ptr<ChatRoom> room = client.chat->roomData().find(world.home);
    ASSERT_NE(room, nullptr);
    std::shared_ptr<ChatRoomController> controller = client.chat->getChatRoomController(world.home);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(room->controller(), controller.get());
    EXPECT_EQ(controller->room(), room);
    EXPECT_EQ(controller->messages(), room->messages());
    EXPECT_EQ(client.chat->getChatRoomController(world.home), controller);

    client.chat->roomData().unfollowFamily(world.home);
    EXPECT_EQ(listedOnly(client.chat->roomData().find(world.home)), nullptr);
    EXPECT_FALSE(room->listed());
    EXPECT_EQ(client.chat->roomData().find(world.home), room);
    EXPECT_EQ(client.chat->getChatRoomController(world.home, false), controller);

    // The controller keeps the room it refers to; the room and its controller hold no link to each
    // other that would keep them after both are let go.
    const std::weak_ptr<ChatRoom> roomLeft = room;
    const std::weak_ptr<ChatRoomController> controllerLeft = controller;
    room.reset();
    EXPECT_FALSE(roomLeft.expired());
    client.chat->doLogout();
    EXPECT_TRUE(waitUntil([&] { return client.chat->getChatRoomController(world.home, false) == nullptr; }));
    EXPECT_EQ(controller->room(), roomLeft.lock());
    controller.reset();
    EXPECT_TRUE(waitUntil([&] { return roomLeft.expired() && controllerLeft.expired(); }));
}

}  // namespace
