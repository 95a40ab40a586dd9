// The send queue and the room controller's send path against the loopback server.

#include "tests/app/core/controller/chat/chat_world.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

struct SendQueueTest : ::testing::Test {
    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    std::shared_ptr<RecordingScroller> scroller = std::make_shared<RecordingScroller>();
    std::shared_ptr<ChatRoomController> room;

    void SetUp() override {
        ASSERT_TRUE(runTask(client->chat->init()));
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
        room = client->chat->openFamily(world.home, scroller);
        ASSERT_NE(room, nullptr);
        flushEvents();
    }

    ChatController& chat() { return *client->chat; }
    ChatMessageList& list() { return client->list(world.home); }

    // Sends a charge through the room controller; its guid.
    QString sendCharge(qint64 cents) {
        const qsizetype before = list().length();
        EXPECT_TRUE(runTask(room->doSendCharge(testCharge(cents), QStringLiteral("午饭"))));
        EXPECT_GT(list().length(), before);
        return list().last().guid();
    }
    bool settled(const QString& guid) {
        return waitUntil([&] {
            const auto status = client->statusOf(world.home, guid);
            return status && *status != ChatSendStatus::sending && !chat().sendingGuids().contains(guid);
        });
    }
};

TEST_F(SendQueueTest, ChargeShowsAtOnceThenTakesTheServersIdsAndReachesCacheLastMessageAndRoomEvents) {
    RoomEvents events(*room);
    world.server.delayAnswers("/chat/message/send", std::chrono::milliseconds(200), 1);

    auto sent = StartedTask<ChatSendResult>::start(room->doSendCharge(testCharge(1550), QStringLiteral("午饭")));
    const ChatMessageItem shown = list().last();
    EXPECT_EQ(shown.sendStatus(), ChatSendStatus::sending);
    EXPECT_EQ(shown.messageType(), ChatMessageType::charge);
    EXPECT_FALSE(shown.dbId());
    const QString guid = shown.guid();

    ASSERT_TRUE(settled(guid));
    ASSERT_TRUE(sent.done());
    EXPECT_TRUE(sent.value());
    const ChatMessageItem stored = *client->message(world.home, guid);
    EXPECT_EQ(stored.sendStatus(), ChatSendStatus::success);
    ASSERT_TRUE(stored.msgId());
    EXPECT_GT(*stored.msgId(), 0);
    ASSERT_TRUE(stored.dbId());
    EXPECT_FALSE(stored.dbId()->isEmpty());
    EXPECT_EQ(world.storedOf(guid), 1);

    const auto lastMessage = room->room()->lastMessage();
    ASSERT_TRUE(lastMessage);
    EXPECT_EQ(lastMessage->guid(), guid);
    EXPECT_EQ(lastMessage->msgId(), stored.msgId());

    waitUntil([&] { return events.events.contains(RoomEvent{RoomEventKind::notify, guid}); });
    EXPECT_TRUE(events.events.contains(RoomEvent{RoomEventKind::notify, guid}));
    EXPECT_TRUE(events.events.contains(RoomEvent{RoomEventKind::update}));

    runTask(StorageUtil::flushAll());
    bool inCache = false;
    for (const ChatMessageItem& m : client->cached(world.alice, world.home)) {
        if (m.guid() == guid) {
            inCache = m.sendStatus() == ChatSendStatus::success && m.msgId() == stored.msgId();
        }
    }
    EXPECT_TRUE(inCache);
}

TEST_F(SendQueueTest, RefusedSendFailsAndALaterSuccessDrainsTheFailedOnesInOrder) {
    // Nobody awaits the queue's sends: each refusal is announced once, with the server's words, for
    // the home screen to tell; the queue shows nothing itself.
    std::vector<ChatSendFailure> announced;
    QObject::connect(client->chat.get(), &ChatController::sendFailed,
                     [&announced](const ChatSendFailure& failure) { announced.push_back(failure); });
    world.server.failWithEnvelope("/chat/message/send", 40000, "refused", 2);
    const QString first = sendCharge(100);
    ASSERT_TRUE(settled(first));
    const QString second = sendCharge(200);
    ASSERT_TRUE(settled(second));
    EXPECT_EQ(client->statusOf(world.home, first), ChatSendStatus::error);
    EXPECT_EQ(client->statusOf(world.home, second), ChatSendStatus::error);
    ASSERT_EQ(announced.size(), 2U);
    for (const ChatSendFailure& failure : announced) {
        EXPECT_EQ(failure.reason(), ChatSendError::requestFailed);
        ASSERT_TRUE(failure.call().has_value());
        EXPECT_EQ(failure.call()->errorMessage(), QStringLiteral("[40000]: refused"));
    }
    EXPECT_TRUE(client->toasts->shown.empty());

    const QString third = sendCharge(300);
    ASSERT_TRUE(waitUntil([&] {
        return client->statusOf(world.home, first) == ChatSendStatus::success &&
               client->statusOf(world.home, second) == ChatSendStatus::success &&
               client->statusOf(world.home, third) == ChatSendStatus::success && chat().sendingGuids().isEmpty();
    }));
    for (const QString& guid : {first, second, third}) {
        EXPECT_EQ(world.storedOf(guid), 1) << guid.toStdString();
    }
    // One at a time: the first failed one before the second.
    std::vector<std::string> order;
    for (const auto& request : world.server.http().requestsTo("/api/chat/message/send")) {
        order.push_back(request.json().value("guid", std::string()));
    }
    const auto at = [&](const QString& guid) {
        return std::find(order.rbegin(), order.rend(), guid.toStdString()) - order.rbegin();
    };
    EXPECT_GT(at(first), at(second));  // counted from the end: the first was posted earlier
}

TEST_F(SendQueueTest, AGuidInFlightIsNeverPostedTwiceEvenWithAResendFromTheMenuAndARetry) {
    world.server.delayAnswers("/chat/message/send", std::chrono::milliseconds(300), 1);
    const QString guid = sendCharge(990);
    const ChatMessageItem pending = *client->message(world.home, guid);
    room->doSend(pending);  // the menu's resend while the first send is in flight
    room->doSend(pending.rebuild([](ChatMessageItemBuilder& b) { b.sendStatus() = ChatSendStatus::error; }));
    EXPECT_EQ(client->statusOf(world.home, guid), ChatSendStatus::sending);
    ASSERT_TRUE(settled(guid));
    spinMs(100);
    EXPECT_EQ(world.sendsOf(guid), 1);
    EXPECT_EQ(world.storedOf(guid), 1);
    EXPECT_EQ(client->statusOf(world.home, guid), ChatSendStatus::success);
}

TEST_F(SendQueueTest, AnEditOfAFailedChargeIsPostedAtOnceAndAnEditInFlightGoesOutAsAnUpdateAfterTheAnswer) {
    // A failed charge, edited: posted now as a new message with its guid and the new content.
    world.server.failWithEnvelope("/chat/message/send", 40000, "refused", 1);
    const QString failed = sendCharge(100);
    ASSERT_TRUE(settled(failed));
    ASSERT_EQ(client->statusOf(world.home, failed), ChatSendStatus::error);
    EXPECT_TRUE(runTask(chat().queueUpdateCharge(testCharge(4200), QStringLiteral("改了"),
                                                 *client->message(world.home, failed))));
    ASSERT_TRUE(settled(failed));
    EXPECT_EQ(client->statusOf(world.home, failed), ChatSendStatus::success);
    EXPECT_EQ(client->message(world.home, failed)->text(), QStringLiteral("改了"));
    EXPECT_EQ(world.storedOf(failed), 1);

    // Edited while its first send is in flight: one send, then one update with the edit.
    world.server.delayAnswers("/chat/message/send", std::chrono::milliseconds(300), 1);
    const QString flying = sendCharge(500);
    EXPECT_TRUE(runTask(chat().queueUpdateCharge(testCharge(700), QStringLiteral("再改"),
                                                 *client->message(world.home, flying))));
    ASSERT_TRUE(waitUntil([&] {
        return world.server.http().requestsTo("/api/chat/message/updateAccountingItem").size() == 1 &&
               client->statusOf(world.home, flying) == ChatSendStatus::success && chat().sendingGuids().isEmpty();
    }));
    EXPECT_EQ(world.sendsOf(flying), 1);
    const auto update = world.server.http().requestsTo("/api/chat/message/updateAccountingItem").front().json();
    EXPECT_EQ(update.value("guid", std::string()), flying.toStdString());
    EXPECT_DOUBLE_EQ(update["accountingItem"].value("money", 0.0), 7.0);
}

TEST_F(SendQueueTest, LocationAndWeatherAreFilledOnlyWhenEnabledAndMissing) {
    client->neighbours->location = LocationResult([](LocationResultBuilder& b) {
        b.latitude() = 31.23;
        b.longitude() = 121.47;
        b.city() = QStringLiteral("上海");
    });
    client->neighbours->weather = CommonResponseWeather([](CommonResponseWeatherBuilder& b) {
        b.text() = QStringLiteral("晴");
        b.temperature() = QStringLiteral("21");
    });
    struct Case {
        const char* name;
        bool enabled;
        bool hasLocation;
        int locates;
        int weathers;
    };
    const Case cases[] = {
        {"location off", false, false, 0, 0},
        {"located now", true, false, 1, 1},
        {"location given", true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client->neighbours->locateCalls = 0;
        client->neighbours->weatherCalls = 0;
        ChatMessageChargeItem charge = testCharge(100).rebuild([&](ChatMessageChargeItemBuilder& b) {
            b.chargeLocationEnabled() = c.enabled;
            if (c.hasLocation) {
                b.chargeLocation() = *client->neighbours->location;
            }
        });
        ASSERT_TRUE(runTask(room->doSendCharge(charge, QString())));
        const QString guid = list().last().guid();
        ASSERT_TRUE(settled(guid));
        EXPECT_EQ(client->neighbours->locateCalls, c.locates);
        EXPECT_EQ(client->neighbours->weatherCalls, c.weathers);
        const auto body = world.server.http().requestsTo("/api/chat/message/send").back().json();
        const Json& item = body["loadData"]["accountingItem"];
        EXPECT_EQ(item["weather"].is_null(), c.weathers == 0);
        EXPECT_EQ(item["location"].is_null(), !c.enabled && !c.hasLocation);
    }
}

TEST_F(SendQueueTest, FailedMessagesAreRetriedOnceTheNetworkIsReady) {
    world.server.failWithEnvelope("/chat/message/send", 40000, "refused", 1);
    const QString failed = sendCharge(100);
    ASSERT_TRUE(settled(failed));
    for (NetworkStatus status : {NetworkStatus::failed, NetworkStatus::connecting}) {
        AppGlobalVarsBase::setNetworkStatus(status);
        ASSERT_FALSE(AppGlobalVarsBase::isNetworkStatusReady());
        EXPECT_FALSE(chat().trySendFailedMessage(world.home));
    }
    EXPECT_EQ(world.sendsOf(failed), 1);
    // The stream delivering is what retries.
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    ASSERT_TRUE(settled(failed));
    EXPECT_EQ(client->statusOf(world.home, failed), ChatSendStatus::success);
    EXPECT_EQ(world.sendsOf(failed), 2);
}

TEST(SendQueueRestart, ACutOffSendShowsFailedInItsRoomAndGoesOutWhenTheStreamIsReady) {
    QTemporaryDir dir;
    ChatServer world;
    QString guid;
    {
        ChatClient first(world, dir.path());
        ASSERT_TRUE(runTask(first.chat->init()));
        auto room = first.chat->openFamily(world.home, nullptr);
        ASSERT_NE(room, nullptr);
        world.server.failWithEnvelope("/chat/message/send", 40000, "refused", 1);
        ASSERT_TRUE(runTask(room->doSendCharge(testCharge(100), QStringLiteral("午饭"))));
        guid = first.list(world.home).last().guid();
        ASSERT_TRUE(waitUntil([&] { return first.statusOf(world.home, guid) == ChatSendStatus::error; }));
        // What a run ended in mid-send leaves: the message sending in its room and its cache.
        const auto cut = first.message(world.home, guid)->rebuild(
            [](ChatMessageItemBuilder& b) { b.sendStatus() = ChatSendStatus::sending; });
        first.chat->_updateMessage(world.home, {cut}, false);
        flushEvents();
    }

    ChatClient client(world, dir.path());
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::connecting);  // the stream has not delivered yet
    ASSERT_TRUE(runTask(client.chat->init()));
    flushEvents();
    EXPECT_EQ(client.statusOf(world.home, guid), ChatSendStatus::error);
    const auto last = client.chat->findRoom(world.home)->lastMessage();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->guid(), guid);
    EXPECT_EQ(last->sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(client.cached(world.alice, world.home).back().sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(world.sendsOf(guid), 1);

    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    ASSERT_TRUE(waitUntil([&] { return client.statusOf(world.home, guid) == ChatSendStatus::success; }));
    EXPECT_EQ(world.storedOf(guid), 1);
}

}  // namespace
