// Two clients of one ledger on the loopback server, each with its own chat controller, data
// managers, data folder and event stream: Alice here, Bob in a second process of this test program
// (the service registry and storage are the process's own). Bob answers commands on his standard
// input with his state as one JSON line.

#include "tests/app/core/controller/chat/chat_peer.h"

#include "tests/app/core/controller/sse_failure_modes.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"

using namespace chat_test;

namespace {

constexpr int kCapMs = kPeerCapMs;
const char* const kPeerVariable = "QB_CHAT_PEER";

bool twoClientsConnected(const SSEConnectionController& sse) {
    return streamConnected(sse);
}

// ---- Bob's side

Json peerState(ChatClient& client, qint64 familyId, const SSEConnectionController& sse) {
    Json messages = Json::array();
    for (const ChatMessageItem& message : client.list(familyId)) {
        messages.push_back(Json{{"guid", message.guid().toStdString()},
                                {"type", static_cast<int>(message.messageType().value_or(ChatMessageType::none))},
                                {"msgId", message.msgId().value_or(0)}});
    }
    Json toasts = Json::array();
    for (const QString& text : client.toasts->texts()) {
        toasts.push_back(text.toStdString());
    }
    const auto room = client.chat->roomData().find(familyId);
    return Json{{"unread", room ? room->newMsgCount() : -1},
                {"flag", client.chat->roomData().newMessageFlag.value()},
                {"connected", twoClientsConnected(sse)},
                {"messages", std::move(messages)},
                {"toasts", std::move(toasts)}};
}

bool holdsGuid(const Json& state, const QString& guid) {
    for (const Json& message : state["messages"]) {
        if (message.value("guid", std::string()) == guid.toStdString()) {
            return true;
        }
    }
    return false;
}

bool holdsType(const Json& state, ChatMessageType type) {
    for (const Json& message : state["messages"]) {
        if (message.value("type", -1) == static_cast<int>(type)) {
            return true;
        }
    }
    return false;
}

int copiesOf(ChatClient& client, qint64 familyId, const QString& guid) {
    int count = 0;
    for (const ChatMessageItem& message : client.list(familyId)) {
        count += message.guid() == guid ? 1 : 0;
    }
    return count;
}

// Bob in a second process of this program, with his data in `folder`, once he is ready; none (a
// failure of the test) when he does not come up.
std::unique_ptr<Peer> startBob(ChatServer& world, const QTemporaryDir& folder) {
    auto bob = std::make_unique<Peer>(kPeerVariable,
                                      Json{{"root", world.server.rootUrl()},
                                           {"user", world.bob},
                                           {"token", world.bobToken},
                                           {"family", world.home},
                                           {"folder", folder.path().toStdString()}},
                                      QStringLiteral("ChatPeer.Run"));
    const auto ready = bob->next();
    if (!ready || !ready->value("ready", false)) {
        ADD_FAILURE() << "Bob did not come up: " << bob->errors().toStdString();
        return nullptr;
    }
    return bob;
}

}  // namespace

// Bob, when the two-client test starts this program as its peer.
TEST(ChatPeer, Run) {
    const QByteArray text = qgetenv(kPeerVariable);
    if (text.isEmpty()) {
        GTEST_SKIP() << "the second client of ChatTwoClientsTest";
    }
    const Json config = Json::parse(text.toStdString());
    const qint64 home = config["family"].get<qint64>();
    QTemporaryDir dir;
    ChatClient client(q(config["root"].get<std::string>()), dir.path(), config["user"].get<qint64>(),
                      config["token"].get<std::string>());
    StreamWiring stream(client);
    ASSERT_TRUE(stream.start(client));
    const auto& sse = stream.sse;
    peerSay(Json{{"ready", true}});

    auto scroller = std::make_shared<RecordingScroller>();
    peerServe([&](const std::string& command) {
        if (command == "open") {
            client.chat->openFamily(home, scroller);
            return Json{{"opened", true}};
        }
        return peerState(client, home, *sse);
    });
    client.chat->doLogout();
    flushEvents();
}

TEST(ChatTwoClientsTest, AChargeReachesTheOtherMemberItsReceiptAndRecallFollowAndTheStreamFailsQuietly) {
    ChatServer world;
    QTemporaryDir aliceDir;
    QTemporaryDir bobDir;
    sse_test::UncaughtErrors uncaught;
    FakeClock fakeClock(QDateTime::currentDateTime());
    FakeClock* clock = &fakeClock;
    ChatClient alice(world, aliceDir.path());
    StreamWiring stream(alice);
    ASSERT_TRUE(stream.start(alice));
    const auto& sse = stream.sse;
    // The stream asked for the ledgers of the chat controller.
    const auto connects = world.server.http().requestsTo("/sse/client/connect");
    ASSERT_FALSE(connects.empty());
    EXPECT_EQ(connects.back().json()["familyList"][0].value("familyId", qint64(0)), world.home);

    const std::unique_ptr<Peer> bobPeer = startBob(world, bobDir);
    ASSERT_NE(bobPeer, nullptr);
    Peer& bob = *bobPeer;

    // Alice sends a charge.
    auto room = alice.chat->getChatRoomController(world.home);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(runTask(room->doSendMessage(testCharge(1500), QStringLiteral("早餐15"))));
    const QString guid = alice.list(world.home)[alice.list(world.home).length() - 1].guid();
    ASSERT_TRUE(waitUntil([&] { return alice.statusOf(world.home, guid) == ChatSendStatus::success; }, kCapMs));

    // Bob merges it: one unread, the new-message flag.
    auto state = bob.stateWhen([&](const Json& s) { return holdsGuid(s, guid); });
    ASSERT_TRUE(state && holdsGuid(*state, guid)) << (state ? state->dump() : bob.errors().toStdString());
    EXPECT_EQ((*state)["unread"], 1);
    EXPECT_EQ((*state)["flag"], true);

    // Alice's own copy came back through her stream and merged with the sent one.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !alice.neighbours->streamEvents.filter(QStringLiteral("FAMILY_MESSAGE_NEW")).filter(guid).isEmpty();
        },
        kCapMs));
    flushEvents();
    EXPECT_EQ(copiesOf(alice, world.home, guid), 1);

    // Bob opens the room: his receipt goes out and his count drops to 0.
    ASSERT_TRUE(bob.ask("open").has_value());
    state = bob.stateWhen([](const Json& s) { return s["unread"] == 0 && s["flag"] == false; });
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)["unread"], 0);
    EXPECT_EQ((*state)["flag"], false);
    bool receipt = false;
    for (const auto& request : world.server.http().requestsTo("/api/chat/message/read")) {
        receipt = receipt || request.header("token") == world.bobToken;
    }
    EXPECT_TRUE(receipt) << "Bob's read receipt reached the server";

    // Alice recalls it: Bob shows the recall notice in its place.
    const auto sent = alice.message(world.home, guid);
    ASSERT_TRUE(sent);
    // The recall's own status event may have taken the message away before the answer: 0 or 1.
    const auto recalled = runTask(alice.chat->doRecall(*sent, alice.chat->roomData().find(world.home)));
    ASSERT_TRUE(recalled) << answer(recalled);
    EXPECT_GE(*recalled, 0);
    EXPECT_EQ(copiesOf(alice, world.home, guid), 0);
    state = bob.stateWhen([&](const Json& s) { return !holdsGuid(s, guid); });
    ASSERT_TRUE(state);
    EXPECT_FALSE(holdsGuid(*state, guid));
    EXPECT_TRUE(holdsType(*state, ChatMessageType::statusRecalled)) << state->dump();
    EXPECT_TRUE((*state)["toasts"].empty()) << state->dump();

    // Bob leaves first: his own reconnects would take some of the failures arranged for Alice.
    bob.quit();

    // The stream's failures, through the chat controller's timer: recovered by the supervisor's
    // rules, never an "内部错误" toast or an uncaught error. The clock moves only while every
    // request has been answered.
    const auto tick = [&] {
        ASSERT_TRUE(sse_test::settleNetwork(kCapMs));
        clock->advance(500);
        flushEvents();
    };
    const int ticksBefore = alice.neighbours->ticks;
    for (const sse_test::StreamFailureMode& mode : sse_test::streamFailureModes()) {
        SCOPED_TRACE(mode.name);
        // The last mode's reconnect is answered under its own failure, not this one's.
        ASSERT_TRUE(sse_test::settleNetwork(kCapMs));
        world.server.clearFailures();
        mode.arrange(world.server);
        runTask(sse->reconnect());
        const qint64 attempts = sse->totalConnectCount();
        const QDateTime from = clock->now();
        // A closed stream is noticed by the silence after the next ping, at most 70 s later; the
        // third silent attempt in a row waits for the 300 s pause instead.
        while (sse->totalConnectCount() <= attempts && from.secsTo(clock->now()) < 320) {
            tick();
            if (HasFatalFailure()) {
                return;
            }
        }
        EXPECT_GT(sse->totalConnectCount(), attempts)
            << "the timer rules reconnected: " << sse->toString().toStdString() << " attempts "
            << sse->connectAttempts() << " network " << int(AppGlobalVarsBase::networkStatus().value());
    }
    EXPECT_GT(alice.neighbours->ticks, ticksBefore) << "the chat controller's timer drove the supervisor";
    for (const QString& text : alice.toasts->texts()) {
        EXPECT_FALSE(text.contains(QStringLiteral("内部错误"))) << text.toStdString();
    }
    // A dropped stream is the supervisor's own failure: nothing reaches the handler of uncaught errors.
    EXPECT_TRUE(uncaught.texts.isEmpty()) << uncaught.texts.join(QStringLiteral(" | ")).toStdString();

    // Signing out closes the stream.
    world.server.clearFailures();
    alice.chat->doLogout();
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
    EXPECT_FALSE(sse->holdsStream());
    ASSERT_TRUE(sse_test::settleNetwork(kCapMs));
}

// Alice writes twelve short texts quickly; two of the sends meet a kept-alive connection that the
// server closed before answering. Bob reads them in the order Alice wrote them, each once.
TEST(ChatTwoClientsTest, TwelveQuickTextsReachTheOtherMemberInTheOrderTheyWereWritten) {
    ChatServer world;
    world.server.http().setKeepAlive(true);
    QTemporaryDir aliceDir;
    QTemporaryDir bobDir;
    ChatClient alice(world, aliceDir.path());
    StreamWiring stream(alice);
    ASSERT_TRUE(stream.start(alice));
    const std::unique_ptr<Peer> bobPeer = startBob(world, bobDir);
    ASSERT_NE(bobPeer, nullptr);
    Peer& bob = *bobPeer;

    auto room = alice.chat->getChatRoomController(world.home);
    ASSERT_NE(room, nullptr);
    SendFailures told(*room);
    const std::string sendPath = "/api/chat/message/send";
    const auto hangUpNextSend = [&] {
        world.server.http().scriptOnce(sendPath, qbtest::Reply::hungUp().withDelay(std::chrono::milliseconds(50)));
    };
    std::vector<std::string> written;
    hangUpNextSend();
    for (int i = 1; i <= 12; ++i) {
        if (i == 7) {
            // The second closed connection, once the first was met and the send that went again was
            // answered (a hang-up scripted while that second try is on its way would meet it instead).
            ASSERT_TRUE(waitUntil([&] { return alice.statusOf(world.home, q(written.front())) == ChatSendStatus::success; },
                                  kCapMs));
            hangUpNextSend();
        }
        ASSERT_TRUE(runTask(room->doSendMessage(std::nullopt, QStringLiteral("第%1条").arg(i))));
        written.push_back(alice.list(world.home).last().guid().toStdString());
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const std::string& guid : written) {
                if (alice.statusOf(world.home, q(guid)) != ChatSendStatus::success) {
                    return false;
                }
            }
            return true;
        },
        kCapMs))
        << [&] {
               std::string states = std::to_string(world.server.http().requestsTo(sendPath).size()) + " sends;";
               for (const std::string& guid : written) {
                   const auto status = alice.statusOf(world.home, q(guid));
                   states += " " + (status ? std::to_string(int(*status)) : std::string("-"));
               }
               for (const ChatSendFailure& failure : told.failures) {
                   states += " told " + std::to_string(int(failure.reason()));
               }
               return states;
           }();
    EXPECT_EQ(world.server.http().requestsTo(sendPath).size(), 14U);
    for (const ChatSendFailure& failure : told.failures) {
        ADD_FAILURE() << "told: reason " << int(failure.reason()) << " guid " << failure.guid().toStdString() << " call "
                      << (failure.call() ? (failure.call()->code() + QStringLiteral(" ") +
                                            failure.call()->message()).toStdString()
                                         : std::string("-"));
    }

    const auto inOrder = [&written](const Json& state) {
        std::vector<std::string> read;
        for (const Json& message : state["messages"]) {
            const std::string guid = message.value("guid", std::string());
            if (std::find(written.begin(), written.end(), guid) != written.end()) {
                read.push_back(guid);
            }
        }
        return read;
    };
    const auto state = bob.stateWhen([&](const Json& s) { return inOrder(s).size() >= written.size(); });
    ASSERT_TRUE(state) << bob.errors().toStdString();
    EXPECT_EQ(inOrder(*state), written);
    std::vector<std::string> stored;
    for (const Json& message : world.server.messagesOf(world.home)) {
        stored.push_back(message.value("guid", std::string()));
    }
    EXPECT_EQ(stored, written);
    bob.quit();
    alice.chat->doLogout();
    ASSERT_TRUE(sse_test::settleNetwork(kCapMs));
}
