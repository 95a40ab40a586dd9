// Two clients of one ledger on the loopback server, each with its own chat controller, data
// managers, data folder and event stream: Alice here, Bob in a second process of this test program
// (the service registry and storage are the process's own). Bob answers commands on his standard
// input with his state as one JSON line.

#include "tests/app/core/controller/chat/chat_world.h"

#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/utils/sse_client/sse_client.h"
#include "tests/app/core/controller/sse_failure_modes.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <poll.h>
#include <unistd.h>

#include <iostream>

using namespace chat_test;

namespace {

constexpr int kCapMs = 30000;
const char* const kPeerVariable = "QB_CHAT_PEER";
const QString kPeerLine = QStringLiteral("PEER ");

bool twoClientsConnected(const SSEConnectionController& sse) {
    return sse.sseStatus() == SSEConnectionStatus::connected;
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
    const auto room = client.chat->findRoom(familyId);
    return Json{{"unread", room ? room->newMsgCount() : -1},
                {"flag", client.chat->roomData().newMessageFlag.value()},
                {"connected", twoClientsConnected(sse)},
                {"messages", std::move(messages)},
                {"toasts", std::move(toasts)}};
}

void say(const Json& line) {
    std::cout << kPeerLine.toStdString() << line.dump() << std::endl;
}

// The next command on standard input; empty while none is complete, "quit" when the input ended.
std::string nextCommand(std::string& buffer) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) > 0) {
        char bytes[256];
        const ssize_t read = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (read <= 0) {
            return "quit";
        }
        buffer.append(bytes, static_cast<std::size_t>(read));
    }
    const auto end = buffer.find('\n');
    if (end == std::string::npos) {
        return {};
    }
    std::string command = buffer.substr(0, end);
    buffer.erase(0, end + 1);
    return command;
}

// ---- Alice's side

class Peer {
public:
    Peer(const ChatServer& world, const QString& folder) {
        const Json config{{"root", world.server.rootUrl()},
                          {"user", world.bob},
                          {"token", world.bobToken},
                          {"family", world.home},
                          {"folder", folder.toStdString()}};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPeerVariable), q(config.dump()));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::SeparateChannels);
        _process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ChatPeer.Run")});
    }
    ~Peer() { quit(); }
    void quit() {
        if (_process.state() != QProcess::NotRunning) {
            _process.write("quit\n");
            if (!waitUntil([this] { return _process.state() == QProcess::NotRunning; }, kCapMs)) {
                _process.kill();
                _process.waitForFinished(5000);
            }
        }
    }

    // The next line Bob says after the command (none within the cap).
    std::optional<Json> ask(const char* command) {
        _process.write(command);
        _process.write("\n");
        return next();
    }
    std::optional<Json> next() {
        std::optional<Json> line;
        waitUntil(
            [&] {
                while (_process.canReadLine()) {
                    const QString text = QString::fromUtf8(_process.readLine()).trimmed();
                    if (text.startsWith(kPeerLine)) {
                        line = Json::parse(text.mid(kPeerLine.size()).toStdString(), nullptr, false);
                        return true;
                    }
                }
                return _process.state() == QProcess::NotRunning;
            },
            kCapMs);
        return line;
    }
    // Asks for Bob's state until `done` holds for it, at most the cap of real time.
    std::optional<Json> stateWhen(const std::function<bool(const Json&)>& done) {
        QElapsedTimer timer;
        timer.start();
        std::optional<Json> state;
        while (timer.elapsed() < kCapMs) {
            state = ask("state");
            if (!state || done(*state)) {
                return state;
            }
            spinMs(20);
        }
        return state;
    }
    QString errors() { return QString::fromUtf8(_process.readAllStandardError()).right(2000); }

private:
    QProcess _process;
};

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

// The client's chat controller on an event stream of its own (a supervisor and a transport).
struct StreamWiring {
    std::shared_ptr<HttpSSETransport> transport = std::make_shared<HttpSSETransport>();
    ScopedService<SSETransport> transportScope{transport};
    std::shared_ptr<SSEConnectionController> sse =
        std::make_shared<SSEConnectionController>(SSEConnectionInputs::fromProfile());

    explicit StreamWiring(ChatClient& client) { client.neighbours->stream = std::make_shared<ChatStreamLink>(sse); }
    ~StreamWiring() { transport->unsubscribe(); }
    // Loads the client's data and waits for its stream; whether it connected.
    bool start(ChatClient& client) {
        return runTask(client.chat->init()) && waitUntil([this] { return twoClientsConnected(*sse); }, kCapMs);
    }
};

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
    say(Json{{"ready", true}});

    auto scroller = std::make_shared<RecordingScroller>();
    std::string buffer;
    QElapsedTimer alive;
    alive.start();
    while (alive.elapsed() < 5 * 60 * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const std::string command = nextCommand(buffer);
        if (command == "quit") {
            break;
        }
        if (command == "state") {
            say(peerState(client, home, *sse));
        } else if (command == "open") {
            client.chat->openFamily(home, scroller);
            say(Json{{"opened", true}});
        }
    }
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

    Peer bob(world, bobDir.path());
    const auto ready = bob.next();
    ASSERT_TRUE(ready && ready->value("ready", false)) << bob.errors().toStdString();

    // Alice sends a charge.
    auto room = alice.chat->getChatRoomController(world.home);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(runTask(alice.chat->queueSendCharge(*room, std::nullopt, testCharge(1500), QStringLiteral("早餐15"))));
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
    const auto recalled = runTask(alice.chat->doRecall(*sent, alice.chat->findRoom(world.home)));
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
    EXPECT_TRUE(uncaught.texts.isEmpty()) << uncaught.texts.join('\n').toStdString();

    // Signing out closes the stream.
    world.server.clearFailures();
    alice.chat->doLogout();
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
    EXPECT_FALSE(sse->holdsStream());
    ASSERT_TRUE(sse_test::settleNetwork(kCapMs));
}
