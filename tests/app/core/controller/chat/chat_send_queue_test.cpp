// The send queue and the room controller's send path against the loopback server.

#include "tests/app/core/controller/chat/chat_world.h"
#include "common/utils/http/x_http.h"
#include "tests/support/fake_clock.h"

#ifdef Q_OS_LINUX
#include "tests/support/stalled_listener.h"
#endif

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
        ASSERT_TRUE(runTask(client->chat->sync().init()));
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
        EXPECT_TRUE(runTask(room->doSendMessage(testCharge(cents), QStringLiteral("午饭"))));
        EXPECT_GT(list().length(), before);
        return list().last().guid();
    }
    bool settled(const QString& guid) {
        return waitUntil([&] {
            const auto status = client->statusOf(world.home, guid);
            return status && *status != ChatSendStatus::sending && !chat().sendQueue().sendingGuids().contains(guid);
        });
    }
    // The order in which the server took the guids (each one's first successful send).
    std::vector<std::string> takenOrder() {
        std::vector<std::string> order;
        for (const Json& message : world.server.messagesOf(world.home)) {
            order.push_back(message.value("guid", std::string()));
        }
        return order;
    }
};

TEST_F(SendQueueTest, ChargeShowsAtOnceThenTakesTheServersIdsAndReachesCacheLastMessageAndTheStore) {
    StoreEvents events(list());
    // What a listener reads when it hears the charge was sent: the server's version in its row.
    std::optional<ChatMessageItem> readWhenSent;
    QObject::connect(&list(), &ChatMessageList::sent, [&](const QString& sentGuid) {
        readWhenSent = list()[list().indexOfGuid(sentGuid)];
    });
    world.server.delayAnswers("/chat/message/send", std::chrono::milliseconds(200), 1);

    auto sent = StartedTask<ChatSendResult>::start(room->doSendMessage(testCharge(1550), QStringLiteral("午饭")));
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

    // Appended as sending, then its row changed to the server's version, announced sent by guid.
    const int row = int(list().indexOfGuid(guid));
    EXPECT_EQ(events.events.first(), QStringLiteral("+%1-%1").arg(row));
    EXPECT_TRUE(events.events.contains(QStringLiteral("~%1-%1").arg(row)));
    EXPECT_EQ(events.events.filter(QStringLiteral("sent:")), QStringList({"sent:" + guid}));
    EXPECT_TRUE(events.events.filter(QStringLiteral("failed:")).isEmpty());
    ASSERT_TRUE(readWhenSent);
    EXPECT_EQ(readWhenSent->msgId(), stored.msgId());

    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    bool inCache = false;
    for (const ChatMessageItem& m : client->cached(world.alice, world.home)) {
        if (m.guid() == guid) {
            inCache = m.sendStatus() == ChatSendStatus::success && m.msgId() == stored.msgId();
        }
    }
    EXPECT_TRUE(inCache);
}

TEST_F(SendQueueTest, ASendLostOnTheWayFailsToldOnceAndTheNextSendTakesTheFailedOnesFirstInOrder) {
    SendFailures told(*room);
    // A lost send goes once more at once (the server takes a message twice as once); lost again, it
    // has failed.
    world.server.dropConnections("/chat/message/send", 4);
    const QString first = sendCharge(100);
    ASSERT_TRUE(settled(first));
    EXPECT_EQ(world.sendsOf(first), 2);
    // The second waits for the first, which goes again (twice) and is lost again: both failed, the
    // second never posted.
    const QString second = sendCharge(200);
    ASSERT_TRUE(settled(second));
    EXPECT_EQ(client->statusOf(world.home, first), ChatSendStatus::error);
    EXPECT_EQ(client->statusOf(world.home, second), ChatSendStatus::error);
    EXPECT_FALSE(client->message(world.home, first)->sendRefusal());
    EXPECT_FALSE(client->message(world.home, second)->sendRefusal());
    EXPECT_EQ(world.sendsOf(first), 4);
    EXPECT_EQ(world.sendsOf(second), 0);
    ASSERT_EQ(told.failures.size(), 2U);
    EXPECT_EQ(told.failures[0].guid(), first);
    EXPECT_EQ(told.failures[0].reason(), ChatSendError::notReached);
    EXPECT_TRUE(told.failures[0].call());
    EXPECT_EQ(told.failures[1].guid(), second);
    EXPECT_EQ(told.failures[1].reason(), ChatSendError::notReached);

    const QString third = sendCharge(300);
    ASSERT_TRUE(waitUntil([&] {
        return client->statusOf(world.home, first) == ChatSendStatus::success &&
               client->statusOf(world.home, second) == ChatSendStatus::success &&
               client->statusOf(world.home, third) == ChatSendStatus::success &&
               chat().sendQueue().sendingGuids().isEmpty();
    }));
    for (const QString& guid : {first, second, third}) {
        EXPECT_EQ(world.storedOf(guid), 1) << guid.toStdString();
    }
    // The queue's own resends fail quietly; none failed here, nothing more was told.
    EXPECT_EQ(told.failures.size(), 2U);
    // The failed ones first, oldest first, then the new one.
    EXPECT_EQ(takenOrder(),
              (std::vector<std::string>{first.toStdString(), second.toStdString(), third.toStdString()}));
}

// The connection of a send closes before any answer: the server closed it (kept alive) as the send
// arrived, or it stored the message and the answer was lost. The send goes again by itself, the
// server keeps the message once (by its guid), the user is told nothing, and the message after it
// does not overtake it.
TEST_F(SendQueueTest, ASendWhoseConnectionClosedBeforeAnyAnswerGoesAgainAndNoLaterMessageOvertakesIt) {
    const std::string path = "/api/chat/message/send";
    const std::chrono::milliseconds slow(200);
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"closed before the server read it",
         [&] { world.server.http().scriptOnce(path, qbtest::Reply::hungUp().withDelay(slow)); }},
        {"closed after the server stored it",
         [&] {
             world.server.http().delayAnswers(path, slow, 1);
             world.server.http().hangUpAfterHandling(path, 1);
         }},
    };
    SendFailures told(*room);
    world.server.http().setKeepAlive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = sendCharge(100);
        ASSERT_TRUE(settled(first));
        c.arrange();
        const QString second = sendCharge(200);
        const QString third = sendCharge(300);
        ASSERT_TRUE(waitUntil([&] {
            return client->statusOf(world.home, second) == ChatSendStatus::success &&
                   client->statusOf(world.home, third) == ChatSendStatus::success &&
                   chat().sendQueue().sendingGuids().isEmpty();
        }));
        EXPECT_TRUE(told.failures.empty());
        EXPECT_EQ(world.sendsOf(second), 2);
        std::vector<std::string> taken;
        for (const std::string& guid : takenOrder()) {
            if (guid == first.toStdString() || guid == second.toStdString() || guid == third.toStdString()) {
                taken.push_back(guid);
            }
        }
        EXPECT_EQ(taken, (std::vector<std::string>{first.toStdString(), second.toStdString(), third.toStdString()}));
    }
}

TEST_F(SendQueueTest, AChargeTheServerRefusesFailsOnceIsToldOnceAndWaitsForTheUsersResendEditOrDelete) {
    SendFailures told(*room);
    world.server.failWithEnvelope("/chat/message/send", 40000, "金额不正确", qbtest::LoopbackServer::kAlways);
    const QString refused = sendCharge(100);
    ASSERT_TRUE(settled(refused));
    EXPECT_EQ(client->statusOf(world.home, refused), ChatSendStatus::error);
    ASSERT_EQ(told.failures.size(), 1U);
    EXPECT_EQ(told.failures[0].reason(), ChatSendError::refused);
    EXPECT_EQ(told.failures[0].guid(), refused);
    ASSERT_TRUE(told.failures[0].call());
    const QString words = told.failures[0].call()->errorMessage();
    EXPECT_TRUE(words.contains(QStringLiteral("金额不正确"))) << words.toStdString();
    EXPECT_EQ(client->message(world.home, refused)->sendRefusal(), words);

    // Nothing sends it again by itself: not the network coming back, not a send that goes through,
    // not opening the room again.
    world.server.clearFailures();
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    client->neighbours->onStreamAlive(StreamAlive::answered);
    const QString other = sendCharge(250);
    ASSERT_TRUE(settled(other));
    client->chat->closeFamily(world.home, false);
    room = client->chat->openFamily(world.home, scroller);
    spinMs(200);
    EXPECT_EQ(world.sendsOf(refused), 1);
    EXPECT_EQ(client->statusOf(world.home, refused), ChatSendStatus::error);
    EXPECT_EQ(told.failures.size(), 1U);

    // The user resends it while the server still refuses: failed again, told again, once.
    world.server.failWithEnvelope("/chat/message/send", 40000, "金额不正确", qbtest::LoopbackServer::kAlways);
    startSend(room->operations().sending.send(room->room(), *client->message(world.home, refused)));
    ASSERT_TRUE(waitUntil([&] { return world.sendsOf(refused) == 2 && !chat().sendQueue().sendingGuids().contains(refused); }));
    ASSERT_TRUE(settled(refused));
    EXPECT_EQ(told.failures.size(), 2U);

    // The user edits it: the edit goes out (and is taken now).
    world.server.clearFailures();
    EXPECT_TRUE(runTask(chat().sendQueue().queueUpdateCharge(testCharge(4200), QStringLiteral("改了"),
                                                 *client->message(world.home, refused))));
    ASSERT_TRUE(settled(refused));
    EXPECT_EQ(client->statusOf(world.home, refused), ChatSendStatus::success);
    EXPECT_FALSE(client->message(world.home, refused)->sendRefusal());
    EXPECT_EQ(world.storedOf(refused), 1);

    // Another refused one is deleted: only here, nothing asked of the server.
    world.server.failWithEnvelope("/chat/message/send", 40000, "金额不正确", 1);
    const QString dropped = sendCharge(300);
    ASSERT_TRUE(settled(dropped));
    const auto removed = runTask(room->doDelete({*client->message(world.home, dropped)}));
    ASSERT_TRUE(removed) << answer(removed);
    EXPECT_EQ(*removed, 1);
    EXPECT_FALSE(client->message(world.home, dropped));
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/delete").empty());
}

// The keypad's largest amount (14 digits before the point) is one the server takes.
#ifdef Q_OS_LINUX
// In a network cut the event stream's reconnect hangs connecting, and a send made meanwhile waits in
// the HTTP client's pool behind that attempt. When the attempt runs out, the send still ends: it
// fails (red), the ledger's outbox is free again, and once the server is reachable the next send
// takes the failed one along, each stored once.
TEST_F(SendQueueTest, ASendQueuedBehindAHangingConnectionAttemptFailsAndTheOutboxSendsAgain) {
    SendFailures told(*room);
    FakeClock clock;
    StalledListener stalled;
    const QString reachable = q(world.server.rootUrl());
    const QString cut = QStringLiteral("http://127.0.0.1:%1").arg(stalled.port);
    client->env.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), cut, cut, cut}));
    // The clock moves on in small steps, each after the events it woke were handled.
    const auto runClock = [&](const std::function<bool()>& until) {
        for (int step = 0; step < 480 && !until(); ++step) {
            clock.advance(250);
            waitUntil([] { return false; }, 10);
        }
        return until();
    };

    Json ping{{"status", "online"}};
    auto ahead = StartedTask<ApiResponse<Json>>::start(XHttp::post<Json>(QStringLiteral("/chat/message/ping"), ping));
    ASSERT_TRUE(waitUntil([&] { return clock.activeTimers() >= 1; }));
    clock.advance(3000);
    auto sending = StartedTask<ChatSendResult>::start(room->doSendMessage(testCharge(100), QStringLiteral("午饭")));
    const QString first = list().last().guid();
    EXPECT_TRUE(runClock([&] {
        return sending.done() && ahead.done() && client->statusOf(world.home, first) != ChatSendStatus::sending &&
               chat().sendQueue().sendingGuids().isEmpty();
    })) << "the attempt ahead ended: " << ahead.done();
    EXPECT_EQ(client->statusOf(world.home, first), ChatSendStatus::error);
    ASSERT_EQ(told.failures.size(), 1U);
    EXPECT_EQ(told.failures[0].reason(), ChatSendError::notReached);
    EXPECT_TRUE(chat().sendQueue().sendingGuids().isEmpty());

    // The link is back.
    client->env.emplace(
        std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), reachable, reachable, reachable}));
    auto second = StartedTask<ChatSendResult>::start(room->doSendMessage(testCharge(200), QStringLiteral("晚饭")));
    const QString secondGuid = list().last().guid();
    EXPECT_TRUE(runClock([&] {
        return client->statusOf(world.home, first) == ChatSendStatus::success &&
               client->statusOf(world.home, secondGuid) == ChatSendStatus::success &&
               chat().sendQueue().sendingGuids().isEmpty();
    }));
    EXPECT_EQ(world.storedOf(first), 1);
    EXPECT_EQ(world.storedOf(secondGuid), 1);
    EXPECT_EQ(takenOrder(), (std::vector<std::string>{first.toStdString(), secondGuid.toStdString()}));
}
#endif

TEST_F(SendQueueTest, TheLargestAmountTheKeypadTakesIsTakenByTheServer) {
    const ChatMessageChargeItem largest = testCharge(0).rebuild([](ChatMessageChargeItemBuilder& b) {
        b.chargeMoney() = *Money::parse(std::string_view("99999999999999.99"));
    });
    ASSERT_TRUE(runTask(room->doSendMessage(largest, QString())));
    const QString guid = list().last().guid();
    ASSERT_TRUE(settled(guid));
    EXPECT_EQ(client->statusOf(world.home, guid), ChatSendStatus::success);
}

TEST_F(SendQueueTest, FailedAndCutOffSendsGoOutWhenTheServerAnswersAgainOnceEachInOrder) {
    world.server.dropConnections("/chat/message/send", qbtest::LoopbackServer::kAlways);
    const QString first = sendCharge(100);
    ASSERT_TRUE(settled(first));
    const QString second = sendCharge(200);
    ASSERT_TRUE(settled(second));
    const QString third = sendCharge(300);
    ASSERT_TRUE(settled(third));
    // Each new one waited for the oldest failed one, which went again first (twice each time: a lost
    // send goes once more at once) and was lost again.
    const std::size_t triedBefore = world.server.http().requestsTo("/api/chat/message/send").size();
    EXPECT_EQ(triedBefore, 6U);
    EXPECT_EQ(world.sendsOf(first), 6);
    const int sendsBefore[] = {world.sendsOf(first), world.sendsOf(second), world.sendsOf(third)};

    // The stream reconnects (or a ping's answer comes): every failed send goes out, without a click.
    world.server.clearFailures();
    client->neighbours->onStreamAlive(StreamAlive::answered);
    ASSERT_TRUE(waitUntil([&] {
        return client->statusOf(world.home, first) == ChatSendStatus::success &&
               client->statusOf(world.home, second) == ChatSendStatus::success &&
               client->statusOf(world.home, third) == ChatSendStatus::success &&
               chat().sendQueue().sendingGuids().isEmpty();
    }));
    // A second report while they went out changes nothing: each went once, in order.
    client->neighbours->onStreamAlive(StreamAlive::answered);
    spinMs(200);
    const QString guids[] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(world.sendsOf(guids[i]), sendsBefore[i] + 1) << guids[i].toStdString();
    }
    EXPECT_EQ(takenOrder(),
              (std::vector<std::string>{first.toStdString(), second.toStdString(), third.toStdString()}));
}

TEST_F(SendQueueTest, AGuidInFlightIsNeverPostedTwiceEvenWithAResendFromTheMenuAndARetry) {
    world.server.delayAnswers("/chat/message/send", std::chrono::milliseconds(300), 1);
    const QString guid = sendCharge(990);
    const ChatMessageItem pending = *client->message(world.home, guid);
    // The menu's resend while the first send is in flight, then a retry of it as failed.
    startSend(room->operations().sending.send(room->room(), pending));
    startSend(room->operations().sending.send(room->room(), pending.rebuild([](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::error;
    })));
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
    EXPECT_TRUE(runTask(chat().sendQueue().queueUpdateCharge(testCharge(4200), QStringLiteral("改了"),
                                                 *client->message(world.home, failed))));
    ASSERT_TRUE(settled(failed));
    EXPECT_EQ(client->statusOf(world.home, failed), ChatSendStatus::success);
    EXPECT_EQ(client->message(world.home, failed)->text(), QStringLiteral("改了"));
    EXPECT_EQ(world.storedOf(failed), 1);

    // Edited while its first send is in flight: one send, then one update with the edit.
    world.server.delayAnswers("/chat/message/send", std::chrono::milliseconds(300), 1);
    const QString flying = sendCharge(500);
    EXPECT_TRUE(runTask(chat().sendQueue().queueUpdateCharge(testCharge(700), QStringLiteral("再改"),
                                                 *client->message(world.home, flying))));
    ASSERT_TRUE(waitUntil([&] {
        return world.server.http().requestsTo("/api/chat/message/updateAccountingItem").size() == 1 &&
               client->statusOf(world.home, flying) == ChatSendStatus::success && chat().sendQueue().sendingGuids().isEmpty();
    }));
    EXPECT_EQ(world.sendsOf(flying), 1);
    const auto update = world.server.http().requestsTo("/api/chat/message/updateAccountingItem").front().json();
    EXPECT_EQ(update.value("guid", std::string()), flying.toStdString());
    EXPECT_DOUBLE_EQ(update["accountingItem"].value("money", 0.0), 7.0);
}

TEST_F(SendQueueTest, AChangeThatCannotGoOutAnswersWhyAndAsksNothingOfTheServer) {
    const auto message = [](std::optional<qint64> familyId, ChatMessageType type) {
        return ChatMessageItem([&](ChatMessageItemBuilder& b) {
            b.guid() = newMessageGuid();
            b.familyId() = familyId;
            b.messageType() = type;
            b.isSender() = true;
            if (type == ChatMessageType::charge) {
                b.chargeItem() = testCharge(100);
            }
        });
    };
    struct Case {
        const char* name;
        std::function<QCoro::Task<ChatSendResult>()> change;
        ChatSendError reason;
    };
    const qint64 unknownLedger = world.home + 1000;
    const Case cases[] = {
        {"a text is no charge to change",
         [&] { return chat().sendQueue().updateChargeToServer(message(world.home, ChatMessageType::text)); },
         ChatSendError::notACharge},
        {"a charge of a ledger the user does not have",
         [&] { return chat().sendQueue().updateChargeToServer(message(unknownLedger, ChatMessageType::charge)); },
         ChatSendError::noRoom},
        {"an edit of a charge of a ledger the user does not have",
         [&] { return chat().sendQueue().queueUpdateCharge(testCharge(300), QString(), message(unknownLedger, ChatMessageType::charge)); },
         ChatSendError::noRoom},
        {"an edit of a charge of no ledger",
         [&] { return chat().sendQueue().queueUpdateCharge(testCharge(200), QString(), message(std::nullopt, ChatMessageType::charge)); },
         ChatSendError::noRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChatSendResult result = runTask(c.change());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().reason(), c.reason);
        EXPECT_FALSE(result.error().call());
    }
    spinMs(50);
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/send").empty());
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/updateAccountingItem").empty());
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
        ASSERT_TRUE(runTask(room->doSendMessage(charge, QString())));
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
    // Lost, and lost again as it went once more at once.
    world.server.dropConnections("/chat/message/send", 2);
    const QString failed = sendCharge(100);
    ASSERT_TRUE(settled(failed));
    for (NetworkStatus status : {NetworkStatus::failed, NetworkStatus::connecting}) {
        AppGlobalVarsBase::setNetworkStatus(status);
        ASSERT_FALSE(AppGlobalVarsBase::isNetworkStatusReady());
        EXPECT_FALSE(chat().sendQueue().trySendFailedMessage(world.home));
    }
    EXPECT_EQ(world.sendsOf(failed), 2);
    // The stream delivering is what retries.
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    ASSERT_TRUE(settled(failed));
    EXPECT_EQ(client->statusOf(world.home, failed), ChatSendStatus::success);
    EXPECT_EQ(world.sendsOf(failed), 3);
}

TEST(SendQueueRestart, ACutOffSendShowsFailedInItsRoomAndGoesOutWhenTheStreamIsReady) {
    QTemporaryDir dir;
    ChatServer world;
    QString guid;
    {
        ChatClient first(world, dir.path());
        ASSERT_TRUE(runTask(first.chat->sync().init()));
        auto room = first.chat->openFamily(world.home, nullptr);
        ASSERT_NE(room, nullptr);
        world.server.dropConnections("/chat/message/send", 2);
        ASSERT_TRUE(runTask(room->doSendMessage(testCharge(100), QStringLiteral("午饭"))));
        guid = first.list(world.home).last().guid();
        ASSERT_TRUE(waitUntil([&] { return first.statusOf(world.home, guid) == ChatSendStatus::error; }));
        // What a run ended in mid-send leaves: the message sending in its room and its cache.
        const auto cut = first.message(world.home, guid)->rebuild(
            [](ChatMessageItemBuilder& b) { b.sendStatus() = ChatSendStatus::sending; });
        first.chat->merge().updateMessage(first.chat->roomData().find(world.home), {cut});
        flushEvents();
    }

    ChatClient client(world, dir.path());
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::connecting);  // the stream has not delivered yet
    ASSERT_TRUE(runTask(client.chat->sync().init()));
    flushEvents();
    EXPECT_EQ(client.statusOf(world.home, guid), ChatSendStatus::error);
    const auto last = client.chat->roomData().find(world.home)->lastMessage();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->guid(), guid);
    EXPECT_EQ(last->sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(client.cached(world.alice, world.home).back().sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(world.sendsOf(guid), 2);

    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    ASSERT_TRUE(waitUntil([&] { return client.statusOf(world.home, guid) == ChatSendStatus::success; }));
    EXPECT_EQ(world.storedOf(guid), 1);
}

}  // namespace

namespace {

// A charge of Alice's, sent from a clock ten minutes ahead of the server's or behind it and already
// loaded back, is changed by Bob while her application is closed: her next start shows his amount.
TEST(ChargeChangedElsewhereTest, TheNextStartTakesAnotherMembersChangeWhateverTheSendersClock) {
    for (const qint64 skew : {600, -600}) {
        SCOPED_TRACE(skew);
        ChatServer world;
        QTemporaryDir aliceDir;
        QTemporaryDir bobDir;
        QString guid;
        {
            FakeClock clock(QDateTime::currentDateTime().addSecs(skew));
            ChatClient alice(world, aliceDir.path());
            ASSERT_TRUE(runTask(alice.chat->sync().init()));
            auto room = alice.chat->openFamily(world.home, std::make_shared<RecordingScroller>());
            ASSERT_NE(room, nullptr);
            ASSERT_TRUE(runTask(room->doSendMessage(testCharge(2345), QStringLiteral("午饭"))));
            guid = alice.list(world.home).last().guid();
            ASSERT_TRUE(waitUntil([&] {
                return alice.statusOf(world.home, guid) == ChatSendStatus::success &&
                       !alice.chat->sendQueue().sendingGuids().contains(guid);
            }));
            // Loaded back: the room's position stands on the charge, so the next start asks above it.
            ASSERT_TRUE(runTask(alice.chat->sync().catchUp(false)).has_value());
            ASSERT_EQ(alice.list(world.home).syncedUpTo(), alice.message(world.home, guid)->msgId().value_or(0));
            runTask(alice.chat->messageData().saveCache());
        }
        {
            ChatClient bob(q(world.server.rootUrl()), bobDir.path(), world.bob, world.bobToken);
            ASSERT_TRUE(runTask(bob.chat->sync().init()));
            const auto held = bob.message(world.home, guid);
            ASSERT_TRUE(held);
            ASSERT_TRUE(runTask(bob.chat->sendQueue().queueUpdateCharge(testCharge(6789), QString(), *held)));
            ASSERT_TRUE(waitUntil([&] {
                return bob.statusOf(world.home, guid) == ChatSendStatus::success &&
                       !bob.chat->sendQueue().sendingGuids().contains(guid);
            }));
        }
        FakeClock clock(QDateTime::currentDateTime().addSecs(skew));
        ChatClient alice(world, aliceDir.path());
        ASSERT_TRUE(runTask(alice.chat->sync().init()));
        const auto held = alice.message(world.home, guid);
        ASSERT_TRUE(held && held->chargeItem());
        EXPECT_EQ(held->chargeItem()->chargeMoney(), testCharge(6789).chargeMoney());
    }
}

}  // namespace
