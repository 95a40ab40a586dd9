// The room controller: opening and closing a room, paging, scrolling the reversed list, the
// unread marker and the forwarded actions.

#include "tests/app/core/controller/chat/chat_world.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

struct RoomControllerTest : ::testing::Test {
    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    std::shared_ptr<RecordingScroller> scroller = std::make_shared<RecordingScroller>();

    void SetUp() override { client->loadRooms(); }

    std::vector<Json> listBodies() {
        std::vector<Json> out;
        for (const auto& request : world.server.http().requestsTo("/api/chat/message/list")) {
            out.push_back(request.json()["familyList"][0]);
        }
        return out;
    }
    void seedTexts(int count) {
        world.server.edit([&](qbtest::ServerState& s) {
            for (int i = 0; i < count; ++i) {
                s.addText(world.home, world.bobMember, "msg " + std::to_string(i),
                          QDateTime::currentDateTimeUtc().addSecs(i - count));
            }
        });
    }
};

TEST_F(RoomControllerTest, OpeningAnEmptyRoomSendsNoReceiptAndAsksForTheNewestPage) {
    auto room = client->chat->openFamily(world.home, scroller);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(client->chat->activeFamilyId(), world.home);
    ASSERT_TRUE(waitUntil([&] { return listBodies().size() == 1; }));
    const Json entry = listBodies().front();
    EXPECT_EQ(entry["msgId"], -1);
    EXPECT_EQ(entry["direction"], int(MessageDirection::recent));
    spinMs(50);
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/read").empty());
    EXPECT_TRUE(room->isOpen());

    client->chat->closeFamily(world.home);
    EXPECT_FALSE(room->isOpen());
    EXPECT_EQ(client->chat->activeFamilyId(), std::nullopt);
}

TEST_F(RoomControllerTest, OlderPagesStopAfterAnEmptyOneAndABusyLoadIsRefused) {
    seedTexts(45);
    auto room = client->chat->openFamily(world.home, scroller);
    ASSERT_TRUE(waitUntil([&] { return client->list(world.home).length() > 0; }));
    flushEvents();
    int pages = 0;
    ChatLoadResult result = 1;
    while (result && *result > 0 && pages < 10) {
        result = runTask(room->loadPrePage());
        ++pages;
    }
    EXPECT_EQ(answer(result), "0");
    EXPECT_TRUE(room->room()->reachedFirstPage);
    EXPECT_EQ(client->list(world.home).length(), 45);
    const size_t sent = listBodies().size();
    EXPECT_EQ(answer(runTask(room->loadPrePage())), "0");
    EXPECT_EQ(listBodies().size(), sent);  // not sent once the first page was reached
    EXPECT_EQ(listBodies().back()["direction"], int(MessageDirection::prev));

    // One older-page load at a time.
    room->room()->reachedFirstPage = false;
    world.server.delayAnswers("/chat/message/list", std::chrono::milliseconds(200), 1);
    auto first = StartedTask<ChatLoadResult>::start(room->loadPrePage());
    EXPECT_TRUE(room->loading.value());
    EXPECT_EQ(answer(runTask(room->loadPrePage())), "busy");
    ASSERT_TRUE(waitUntil([&] { return first.done(); }));
    EXPECT_FALSE(room->loading.value());

    // The newest page (after the ledger's zone changed) shows the room loading too.
    world.server.delayAnswers("/chat/message/list", std::chrono::milliseconds(200), 1);
    auto newest = StartedTask<ChatLoadResult>::start(room->loadNewestPage());
    EXPECT_TRUE(room->loading.value());
    ASSERT_TRUE(waitUntil([&] { return newest.done(); }));
    EXPECT_TRUE(newest.value());
    EXPECT_FALSE(room->loading.value());
}

TEST_F(RoomControllerTest, ScrollingTakesViewIndicesOfTheReversedList) {
    seedTexts(5);
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto room = client->chat->openFamily(world.home, scroller);
    const int n = int(client->list(world.home).length());
    ASSERT_GE(n, 5);
    struct Case {
        int index;
        QString move;
    };
    const Case cases[] = {{0, "offset:0"}, {n, "offset:0"}, {-1, "oldest"}, {n - 1, "oldest"}, {2, "index:2"},
                          {n + 2, "index:2"}};
    for (const Case& c : cases) {
        scroller->moves.clear();
        room->scrollToIndex(c.index);
        EXPECT_EQ(scroller->moves, QStringList({c.move})) << c.index;
    }
    scroller->moves.clear();
    room->scrollToBottom(true);
    EXPECT_EQ(scroller->moves, QStringList({"jump:0"}));
    scroller->attached = false;
    scroller->moves.clear();
    room->scrollToIndex(2);
    room->scrollToBottom();
    EXPECT_TRUE(scroller->moves.isEmpty());
}

TEST_F(RoomControllerTest, TheUnreadMarkerIsFoundAtEnterAndReachedByScrolling) {
    seedTexts(6);
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto roomState = client->chat->roomData().find(world.home);
    const qint64 third = client->list(world.home)[2].msgId().value();
    roomState->setCounter(roomState->counter().rebuild([&](ChatRoomCounterBuilder& b) {
        b.readMsgId() = third;
        b.newMsgCount() = 11;
    }));
    auto room = client->chat->openFamily(world.home, scroller);
    EXPECT_EQ(room->unreadIndex(), 3);
    ASSERT_TRUE(room->unreadGuid());
    EXPECT_TRUE(room->showScrollToUnread());
    roomState->setCounter(roomState->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 10; }));
    EXPECT_FALSE(room->showScrollToUnread());

    scroller->moves.clear();
    room->scrollToUnread();
    const int n = int(client->list(world.home).length());
    EXPECT_EQ(scroller->moves, QStringList({QStringLiteral("index:%1").arg(n - 3)}));
}

TEST_F(RoomControllerTest, DeletingAndRecallingAreAnnouncedByTheRoomsStore) {
    auto room = client->chat->openFamily(world.home, scroller);
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    ASSERT_TRUE(runTask(room->doSendMessage(std::nullopt, QStringLiteral("one"))));
    ASSERT_TRUE(runTask(room->doSendMessage(std::nullopt, QStringLiteral("two"))));
    ASSERT_TRUE(runTask(room->doSendMessage(std::nullopt, QStringLiteral("three"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    const ChatMessages mine = client->list(world.home).items();
    ASSERT_EQ(mine.size(), 3U);
    flushEvents();
    StoreEvents events(*room->messages());
    QList<int> withdrawn;
    QObject::connect(room.get(), &ChatRoomController::messagesWithdrawn, room.get(),
                     [&](const ChatMessages& messages) { withdrawn << int(messages.size()); });

    EXPECT_EQ(answer(runTask(room->doDelete({mine[0], mine[1]}))), "2");
    EXPECT_EQ(events.events.mid(0, 2), QStringList({"-1-1", "-0-0"}));
    // The server's notices of the two deletes come in their own time (a load brings them, or a push
    // under load before the recall): they are brought in now, so that only the recall's changes follow.
    qint64 lastId = 0;
    for (const Json& message : world.server.messagesOf(world.home)) {
        lastId = std::max(lastId, message.value("msgId", qint64(0)));
    }
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    ASSERT_TRUE(waitUntil([&] { return client->list(world.home).indexOfMsgId(lastId) >= 0; }));
    const qsizetype recalledRow = client->list(world.home).indexOfGuid(mine[2].guid());
    const qsizetype rows = client->list(world.home).length();
    events.events.clear();
    EXPECT_EQ(answer(runTask(room->doRecall(mine[2]))), "1");
    // The recalled message leaves its row and the notice comes in at the end.
    ASSERT_GE(events.events.size(), 2);
    EXPECT_EQ(events.events.mid(0, 2), QStringList({QStringLiteral("-%1-%1").arg(recalledRow),
                                                    QStringLiteral("+%1-%1").arg(rows - 1)}));

    // Unsent messages are removed locally only; an unsent one cannot be recalled.
    const ChatMessageItem local = ChatMessageItemExtension::create(world.home, newMessageGuid(), {});
    EXPECT_EQ(answer(runTask(room->doRecall(local))), "notSent");
    const size_t deletes = world.server.http().requestsTo("/api/chat/message/delete").size();
    EXPECT_TRUE(runTask(room->doDelete({local})));
    EXPECT_EQ(world.server.http().requestsTo("/api/chat/message/delete").size(), deletes);
    // What the server or the store withdrew is told, each once; a delete that removed nothing
    // anywhere tells nothing.
    EXPECT_EQ(withdrawn, QList<int>({2, 1}));
}

// The user's recall leaves a notice of this client's own; the room's next load brings the
// server's notice of that recall, which takes its row: the room holds the server's notice alone.
TEST_F(RoomControllerTest, ARecallEndsWithTheServersNoticeOnceTheRoomLoads) {
    auto room = client->chat->openFamily(world.home, scroller);
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    ASSERT_TRUE(runTask(room->doSendMessage(std::nullopt, QStringLiteral("one"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    const ChatMessages mine = client->list(world.home).items();
    ASSERT_EQ(mine.size(), 1U);
    // Recalled: the count of rows the client's own notice took, or none when the server's pushed
    // notice had taken the message's row already (a loaded machine).
    const std::string recalled = answer(runTask(room->doRecall(mine[0])));
    EXPECT_TRUE(recalled == "1" || recalled == "0") << recalled;
    // The client's own notice stands in its row (or, when the server's push came already, the
    // server's notice in its place).
    ASSERT_EQ(client->list(world.home).length(), 1);
    EXPECT_EQ(client->list(world.home)[0].messageType(), ChatMessageType::statusRecalled);

    qint64 noticeId = 0;
    std::string noticeGuid;
    for (const Json& message : world.server.messagesOf(world.home)) {
        if (message.value("loadDataType", 0) == int(ChatMessageType::statusRecalled)) {
            noticeId = message.value("msgId", qint64(0));
            noticeGuid = message.value("guid", std::string());
        }
    }
    ASSERT_GT(noticeId, 0);
    client->chat->closeFamily(world.home);
    room = client->chat->openFamily(world.home, scroller);
    EXPECT_TRUE(waitUntil([&] { return client->list(world.home).indexOfMsgId(noticeId) >= 0; }));
    flushEvents();
    // The unread marker may stand before it (the server's notice raised the room's last id before
    // it was read, depending on when its push came): only the messages count.
    std::vector<ChatMessageItem> list;
    for (const ChatMessageItem& message : client->list(world.home).items()) {
        if (message.messageType() != ChatMessageType::statusUnread) {
            list.push_back(message);
        }
    }
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].msgId(), noticeId);
    EXPECT_EQ(list[0].guid().toStdString(), noticeGuid);
    EXPECT_EQ(list[0].messageType(), ChatMessageType::statusRecalled);
}

TEST_F(RoomControllerTest, RefusedDeletesAndRecallsKeepTheMessageAndSayWhy) {
    auto room = client->chat->openFamily(world.home, scroller);
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    ASSERT_TRUE(runTask(room->doSendMessage(std::nullopt, QStringLiteral("kept"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    const ChatMessageItem sent = client->list(world.home).items().front();
    flushEvents();
    const qsizetype rows = client->list(world.home).length();

    world.server.failWithEnvelope("/chat/message/delete", 40000, "refused", 1);
    const MessageChangeResult deleted = runTask(room->doDelete({sent}));
    EXPECT_EQ(answer(deleted), "requestFailed");
    world.server.failWithEnvelope("/chat/message/recall", 40001, "too late", 1);
    const MessageChangeResult recalled = runTask(room->doRecall(sent));
    EXPECT_EQ(answer(recalled), "requestFailed");
    flushEvents();

    EXPECT_TRUE(client->message(world.home, sent.guid())) << "still in the list";
    EXPECT_EQ(client->list(world.home).length(), rows);
    // The failed calls go up to the screen that asked, which tells the user (the message menu's test).
    ASSERT_FALSE(deleted);
    ASSERT_TRUE(deleted.error().call());
    EXPECT_EQ(deleted.error().call()->code(), QStringLiteral("40000"));
    ASSERT_FALSE(recalled);
    ASSERT_TRUE(recalled.error().call());
    EXPECT_EQ(recalled.error().call()->code(), QStringLiteral("40001"));
    EXPECT_TRUE(client->toasts->shown.empty()) << "the controller shows nothing";
    // A message that never reached the server is not recalled, and the server is not asked.
    const ChatMessageItem unsent = sent.rebuild([](ChatMessageItemBuilder& b) { b.dbId() = std::nullopt; });
    const MessageChangeResult notSent = runTask(room->doRecall(unsent));
    EXPECT_EQ(answer(notSent), "notSent");
    EXPECT_FALSE(notSent.error().call());
}

TEST_F(RoomControllerTest, TextToChargeAsksTheParserOnlyForAText) {
    auto room = client->chat->getChatRoomController(world.home);
    EXPECT_FALSE(room->textToCharge(QString()));
    EXPECT_FALSE(room->textToCharge(std::nullopt));
    EXPECT_TRUE(client->neighbours->parsed.isEmpty());
    room->textToCharge(QStringLiteral("早餐 15"));
    EXPECT_EQ(client->neighbours->parsed, QStringList({"早餐 15"}));
}

TEST_F(RoomControllerTest, SendingFromALedgerThatDoesNotListTheUserIsRefused) {
    auto room = client->chat->getChatRoomController(world.home);
    client->signIn(4242, world.aliceToken);  // a user the ledger's stored detail does not list
    const ChatSendResult text = runTask(room->doSendMessage(std::nullopt, QStringLiteral("hi")));
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().reason(), ChatSendError::notMember);
    const ChatSendResult charge = runTask(room->doSendMessage(testCharge(100), QString()));
    ASSERT_FALSE(charge);
    EXPECT_EQ(charge.error().reason(), ChatSendError::notMember);
    EXPECT_EQ(client->list(world.home).length(), 0);
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/send").empty());
}

TEST_F(RoomControllerTest, ARefusalToSendIsToldToTheRoomsScreenNotShownByTheController) {
    auto room = client->chat->getChatRoomController(world.home);
    SendFailures told(*room);
    client->signIn(4242, world.aliceToken);  // a user the ledger's stored detail does not list
    EXPECT_FALSE(runTask(room->doSendMessage(std::nullopt, QStringLiteral("hi"))));
    ASSERT_EQ(told.failures.size(), 1U);
    EXPECT_EQ(told.failures[0].reason(), ChatSendError::notMember);
    EXPECT_EQ(told.failures[0].familyId(), world.home);
    EXPECT_TRUE(client->toasts->shown.empty());
}

}  // namespace
