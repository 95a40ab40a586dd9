// The event-stream supervisor: what a connect sends, what counts as received, the timer rules on the
// fake clock (silence, attempts, the pause after a failure, the ping rhythm, the background limit),
// the ping answers, the dispatch of business events, one open stream through forced reconnects on the
// loopback server, and no toast or uncaught error in the failure modes.

#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/utils/sse_client/sse_client.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "tests/app/core/controller/sse_failure_modes.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/started_task.h"

using namespace api_test;

namespace {

// Streams that the test feeds by hand; the last one is the open one.
class FakeSSETransport : public SSETransport {
public:
    struct Subscription {
        nlohmann::ordered_json body;
        SSEHeaders headers;
        QString url;
        std::shared_ptr<SSEStream> stream;
    };

    std::shared_ptr<SSEStream> subscribe(nlohmann::ordered_json body, SSEHeaders headers, QString url) override {
        unsubscribe();
        auto stream = std::make_shared<SSEStream>();
        subscriptions.push_back({std::move(body), std::move(headers), std::move(url), stream});
        return stream;
    }
    void unsubscribe() override {
        if (!subscriptions.empty() && !subscriptions.back().stream->isCancelled()) {
            subscriptions.back().stream->cancel();
            ++closed;
        }
    }
    int openCount() const {
        int open = 0;
        for (const auto& s : subscriptions) {
            open += s.stream->isCancelled() ? 0 : 1;
        }
        return open;
    }
    // Adds an event to the open stream and delivers it.
    void push(const QString& name, const QString& data = {}) {
        ASSERT_FALSE(subscriptions.empty());
        subscriptions.back().stream->add(SSEModel{QString(), name, data});
        flushEvents();
    }

    std::vector<Subscription> subscriptions;
    int closed = 0;
};

using sse_test::UncaughtErrors;

// Alice signed in on a loopback server that answers her pings; the stream comes from the fake
// transport unless a test uses the real one.
class SSEConnectionControllerTest : public ::testing::Test {
protected:
    SSEConnectionControllerTest() {
        AppGlobalVarsBase::networkStatus().set(NetworkStatus::connecting);
        inputs = SSEConnectionInputs::fromProfile();
        inputs.familyMessageRequests = [this] {
            return QList<FamilyMessageRequest>{FamilyMessageRequest(world.home, world.aliceMember, 120, MessageDirection::next),
                                               FamilyMessageRequest(world.club, 9, 0, MessageDirection::recent)};
        };
        inputs.isForeground = [this] { return foreground; };
        inputs.lastForegroundChange = [this] { return foregroundChanged; };
        inputs.signOut = [this] { ++signOuts; };
        sse = std::make_unique<SSEConnectionController>(inputs);
    }
    ~SSEConnectionControllerTest() override {
        sse.reset();
        // A ping still on its way is answered while its server and clock are there: a request that
        // outlived them would wait on a dead server for good.
        EXPECT_TRUE(sse_test::settleNetwork()) << sse_test::busyReplies().join(QStringLiteral(", ")).toStdString();
        // Lets the deferred network-status change run while the fake clock still exists.
        clock.advance(2000);
        flushEvents();
        AppGlobalVarsBase::networkStatus().set(NetworkStatus::connecting);
    }

    // One tick of the owner's timer: half a second later, the rules once, and what they started.
    void tick() {
        // Time moves only once the pings have been answered, so no deadline runs out under them.
        ASSERT_TRUE(sse_test::settleNetwork()) << sse_test::busyReplies().join(QStringLiteral(", ")).toStdString();
        clock.advance(500);
        sse->doOnTimer();
        flushEvents();
    }
    // Ticks until `seconds` have passed since `from` (the first tick at or after it).
    void tickUntil(const QDateTime& from, double seconds) {
        while (from.msecsTo(clock.now()) < qint64(seconds * 1000)) {
            tick();
        }
    }
    std::size_t subscribes() const { return transport->subscriptions.size(); }
    bool connected() const { return sse->sseStatus() == SSEConnectionStatus::connected; }

    FakeClock clock;
    std::shared_ptr<RecordingLogger> log = std::make_shared<RecordingLogger>();
    ScopedService<AbstractLogger> logScope{log};
    ApiWorld world;
    ScopedService<FakeSSETransport> fakeTransport{std::make_shared<FakeSSETransport>()};
    ScopedService<SSETransport> transportScope{fakeTransport.shared()};
    FakeSSETransport* transport = fakeTransport.get();
    bool foreground = true;
    QDateTime foregroundChanged = clock.now();
    int signOuts = 0;
    SSEConnectionInputs inputs;
    std::unique_ptr<SSEConnectionController> sse;
};

}  // namespace

TEST_F(SSEConnectionControllerTest, ConnectSendsTheTokenAndTheLedgersAndCountsAnAttempt) {
    runTask(sse->connect());
    ASSERT_EQ(subscribes(), 1u);
    const auto& sent = transport->subscriptions[0];
    EXPECT_EQ(sent.url, q(world.server.rootUrl()) + QStringLiteral("/sse/client/connect"));
    EXPECT_EQ(sent.headers, (SSEHeaders{{QStringLiteral("token"), q(world.aliceToken)},
                                        {QStringLiteral("Accept"), QStringLiteral("text/event-stream")},
                                        {QStringLiteral("Cache-Control"), QStringLiteral("no-cache")}}));
    const Json expected{{"familyList",
                         {{{"familyId", world.home}, {"memId", world.aliceMember}, {"msgId", 120}, {"direction", 1}},
                          {{"familyId", world.club}, {"memId", 9}, {"msgId", 0}, {"direction", 3}}}}};
    EXPECT_EQ(sent.body.dump(), expected.dump());
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::connecting);
    EXPECT_EQ(sse->connectAttempts(), 1);
    EXPECT_EQ(sse->totalConnectCount(), 1);
    EXPECT_EQ(sse->lastRequestTime(), clock.now());
    EXPECT_EQ(sse->lastPingRequestTime(), clock.now().addSecs(-86400));
    EXPECT_TRUE(sse->toString().startsWith(QStringLiteral("{sseStatus: SSEConnectionStatus.connecting, lastRequestTime: ")));
    EXPECT_TRUE(sse->toString().endsWith(
        QStringLiteral("pingResultStatus: SSEPingStatusKind.none, totalRecieveCount: 0, totalConnectCount: 1, "
                       "totalPingCount: 0, totalPongCount: 0}")));
    EXPECT_TRUE(sse_test::mentions(*log, QStringLiteral("sse: SSEConnectionStatus.disconnected -> SSEConnectionStatus.connecting")));

    // The "_done_" of the head is not a received event; the first blank line is.
    transport->push(SSEModel::doneEvent);
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::connecting);
    transport->push(QString());
    EXPECT_TRUE(connected());
    EXPECT_EQ(sse->connectAttempts(), 0);
    EXPECT_EQ(sse->totalRecieveCount(), 1);
    EXPECT_EQ(sse->pingResultStatus(), SSEPingStatusKind::success);
    EXPECT_EQ(AppGlobalVarsBase::networkStatus().value(), NetworkStatus::ready);
    EXPECT_FALSE(sse_test::mentions(*log, q(world.aliceToken)));
}

TEST_F(SSEConnectionControllerTest, WithoutATokenNothingIsOpened) {
    world.signOut();
    // Whatever profile another test left registered: nobody is signed in here.
    sse->inputs().token = [] { return std::optional<QString>(); };
    sse->inputs().isSignedIn = [] { return false; };
    runTask(sse->connect(true));
    EXPECT_EQ(subscribes(), 0u);
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
    EXPECT_EQ(sse->totalConnectCount(), 0);
    EXPECT_TRUE(sse_test::mentions(*log, QStringLiteral("sse: no token.")));
    // Nor do the timer rules run while nobody is signed in.
    tickUntil(clock.now(), 400);
    EXPECT_EQ(subscribes(), 0u);
    EXPECT_EQ(sse->totalPingCount(), 0);
}

TEST_F(SSEConnectionControllerTest, ConnectWhileConnectedPingsUnlessForcedAndNeverHoldsTwoStreams) {
    runTask(sse->connect());
    transport->push(QString());
    ASSERT_TRUE(connected());

    runTask(sse->connect());
    EXPECT_EQ(subscribes(), 1u);
    EXPECT_EQ(sse->totalPingCount(), 1);

    runTask(sse->connect(true));
    EXPECT_EQ(subscribes(), 2u);
    EXPECT_EQ(transport->openCount(), 1) << "the held stream is closed before the new one opens";
    EXPECT_TRUE(transport->subscriptions[0].stream->isCancelled());
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::connecting);
    EXPECT_EQ(sse->connectAttempts(), 1);
}

TEST_F(SSEConnectionControllerTest, SilenceReconnectsUntilTheAttemptsLeaveTwoThenPausesFor300Seconds) {
    runTask(sse->connect());
    const QDateTime connectedAt = clock.now();
    tick();
    // The first tick pings and so reports the presence.
    EXPECT_EQ(sse->totalPingCount(), 1);
    const QDateTime firstPing = sse->lastPingRequestTime();
    EXPECT_EQ(firstPing, connectedAt.addMSecs(500));

    // 9.5 s after the ping request nothing has changed.
    tickUntil(firstPing, 9.5);
    EXPECT_EQ(subscribes(), 1u);
    EXPECT_EQ(sse->connectAttempts(), 1);
    // At 10 s: a new attempt.
    tick();
    EXPECT_EQ(subscribes(), 2u);
    EXPECT_EQ(sse->connectAttempts(), 2);
    EXPECT_EQ(transport->openCount(), 1);
    tick();
    const QDateTime secondPing = sse->lastPingRequestTime();
    EXPECT_EQ(sse->totalPingCount(), 2);

    // 10 s of silence after that only mark the network failed.
    tickUntil(secondPing, 10);
    EXPECT_EQ(subscribes(), 2u);
    clock.advance(1000);  // the failure shows once it lasted a second
    flushEvents();
    EXPECT_EQ(AppGlobalVarsBase::networkStatus().value(), NetworkStatus::failed);

    // Then nothing until 300 s after the last request.
    tickUntil(secondPing, 299.5);
    EXPECT_EQ(subscribes(), 2u);
    EXPECT_EQ(sse->totalPingCount(), 2);
    tick();
    EXPECT_EQ(subscribes(), 3u);
    EXPECT_EQ(sse->connectAttempts(), 3);

    // Each later cycle has three attempts: 3 and 4 reconnect after silence, 5 pauses again.
    tick();
    tickUntil(sse->lastPingRequestTime(), 10);
    EXPECT_EQ(sse->connectAttempts(), 4);
    tick();
    tickUntil(sse->lastPingRequestTime(), 10);
    EXPECT_EQ(sse->connectAttempts(), 5);
    tick();
    tickUntil(sse->lastPingRequestTime(), 60);
    EXPECT_EQ(sse->connectAttempts(), 5);
    EXPECT_EQ(subscribes(), 5u);
    EXPECT_EQ(transport->openCount(), 1);
}

TEST_F(SSEConnectionControllerTest, ReceivedEventsResetTheAttemptsAndPingsFollowEvery60Seconds) {
    runTask(sse->connect());
    tick();
    const QDateTime ping = sse->lastPingRequestTime();
    clock.advance(3000);
    transport->push(QStringLiteral("@pong"));
    EXPECT_EQ(sse->totalPongCount(), 1);
    EXPECT_EQ(sse->connectAttempts(), 0);
    // No silence rule after something arrived: the next request is the ping 60 s after the last.
    tickUntil(ping, 59.5);
    EXPECT_EQ(sse->totalPingCount(), 1);
    EXPECT_EQ(subscribes(), 1u);
    tick();
    EXPECT_EQ(sse->totalPingCount(), 2);
    // A blank keep-alive line counts as an answer too.
    clock.advance(4000);
    transport->push(QString());
    tickUntil(sse->lastPingRequestTime(), 30);
    EXPECT_EQ(subscribes(), 1u);
    EXPECT_TRUE(connected());
}

TEST_F(SSEConnectionControllerTest, InTheBackgroundAConnectedStreamIsClosedAt180Seconds) {
    runTask(sse->connect());
    transport->push(QString());
    ASSERT_TRUE(connected());
    foreground = false;
    foregroundChanged = clock.now().addMSecs(-178500);
    tick();  // 179 s
    EXPECT_FALSE(sse->isBackgroundTimeout());
    EXPECT_TRUE(connected());
    EXPECT_EQ(transport->openCount(), 1);
    const qint64 pings = sse->totalPingCount();
    tick();  // 179.5 s
    EXPECT_TRUE(connected());
    tick();  // 180 s
    EXPECT_TRUE(sse->isBackgroundTimeout());
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
    EXPECT_EQ(transport->openCount(), 0);
    EXPECT_EQ(sse->totalPingCount(), pings + 1) << "one ping reports the user offline";
    EXPECT_TRUE(sse_test::mentions(*log, QStringLiteral("isBackgroundTimeout && isConnected: disconnect")));
    // Nothing more until the foreground comes back.
    tickUntil(clock.now(), 400);
    EXPECT_EQ(subscribes(), 1u);
    EXPECT_EQ(sse->totalPingCount(), pings + 1);
}

TEST_F(SSEConnectionControllerTest, DisconnectPingsOfflineOnlyWhenConnected) {
    runTask(sse->connect());
    sse->disconnect();  // still connecting: no ping
    EXPECT_EQ(sse->totalPingCount(), 0);
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
    EXPECT_EQ(transport->openCount(), 0);
    EXPECT_FALSE(sse->holdsStream());

    runTask(sse->connect());
    transport->push(QString());
    sse->disconnect();
    EXPECT_EQ(sse->totalPingCount(), 1);
    ASSERT_TRUE(sse_test::waitFor([&] { return world.apiRequests().size() == 1; }));
    EXPECT_EQ(world.apiRequests()[0].path, "/api/chat/message/ping");
    EXPECT_EQ(world.apiRequests()[0].json()["status"], 3);

    // An error event afterwards changes the network status only.
    runTask(sse->connect());
    transport->push(SSEModel::errorEvent, QStringLiteral("HttpFailure [unknown]: Connection refused"));
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
    EXPECT_TRUE(sse->holdsStream()) << "left to the timer rules";
    const qint64 attempts = sse->connectAttempts();
    transport->push(SSEModel::errorEvent, QStringLiteral("again"));
    EXPECT_EQ(sse->connectAttempts(), attempts);
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::disconnected);
}

TEST_F(SSEConnectionControllerTest, PingAnswersReconnectOrSignOut) {
    runTask(sse->connect());
    transport->push(QString());
    world.server.setPingFailure(40001);
    runTask(sse->ping());
    EXPECT_EQ(subscribes(), 2u);
    EXPECT_EQ(sse->sseStatus(), SSEConnectionStatus::connecting);
    EXPECT_EQ(signOuts, 0);
    // The reconnect closed a connected stream, so an offline ping went out too. Its "40001" does not
    // reopen what was closed on purpose.
    ASSERT_TRUE(sse_test::waitFor([&] { return world.apiRequests().size() == 2; }));
    EXPECT_EQ(world.apiRequests()[1].json()["status"], 3);
    sse_test::settle(100);
    EXPECT_EQ(subscribes(), 2u);

    world.server.setPingFailure(10005);
    runTask(sse->ping());
    EXPECT_EQ(signOuts, 1);
    EXPECT_EQ(subscribes(), 2u);

    // Any other failure tells the observers and changes nothing else.
    world.server.setPingFailure(0);
    world.server.failWithEnvelope("/chat/message/ping", 50000, "busy");
    int told = 0;
    QObject context;
    observeReactive(&context, {&sse->changes()}, [&] { ++told; });
    const auto toastsBefore = world.toasts->texts();
    runTask(sse->ping());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(subscribes(), 2u);
    EXPECT_EQ(world.toasts->texts(), toastsBefore);
    // The presence follows the foreground flag.
    foreground = false;
    runTask(sse->ping());
    EXPECT_EQ(world.apiRequests().back().json()["status"], 2);
}

// Signing out closes a connected stream with an offline ping that goes with the token; the server,
// told of the sign-out meanwhile, refuses it as expired. That sign-in is over (or another has begun):
// the refusal signs nobody out a second time.
TEST_F(SSEConnectionControllerTest, ARefusedPingOfAnEndedSignInSignsNobodyOut) {
    const std::vector<std::pair<const char*, std::function<void()>>> afterThePing = {
        {"signed out", [this] { world.signOut(); }},
        {"Bob signed in", [this] { world.signInAs(world.bob, world.bobToken); }},
    };
    for (const auto& [name, change] : afterThePing) {
        world.signInAs(world.alice, world.aliceToken);
        runTask(sse->connect());
        transport->push(QString());
        ASSERT_TRUE(connected()) << name;
        world.server.setPingFailure(10005);
        const std::size_t before = world.apiRequests().size();
        sse->disconnect();
        change();
        ASSERT_TRUE(sse_test::waitFor([&] { return world.apiRequests().size() == before + 1; })) << name;
        EXPECT_EQ(world.apiRequests().back().json()["status"], 3) << name;
        ASSERT_TRUE(sse_test::settleNetwork()) << name;
        flushEvents();
        EXPECT_EQ(signOuts, 0) << name;
        EXPECT_TRUE(log->texts(LogLevel::warning).filter(QStringLiteral("signed out")).isEmpty()) << name;
        world.server.setPingFailure(0);
    }
}

TEST_F(SSEConnectionControllerTest, BusinessEventsReachTheHandlerReadAndThePongIsTold) {
    std::vector<std::pair<SSEBusinessType, qint64>> handled;
    const auto onEvent = [&handled](const SSEBusinessEvent& event) {
        handled.push_back({event.type, event.payload.familyId().value_or(0)});
    };
    runTask(sse->connect(false, onEvent));
    int told = 0;
    QObject context;
    observeReactive(&context, {&sse->changes()}, [&] { ++told; });
    const QString data = QStringLiteral(R"( {"familyId":12,"msgId":121})") + QLatin1Char('\n');
    transport->push(QStringLiteral("FAMILY_MESSAGE_READ"), data);
    transport->push(QStringLiteral("SSEBusinessType.FAMILY_STATISTICS"), data);
    transport->push(QStringLiteral("x.FAMILY_MESSAGE_BATCH"), data);
    transport->push(QStringLiteral("family_statistics"), data);           // other case: dropped
    transport->push(QStringLiteral("FAMILY_MESSAGE_NEW"), QStringLiteral("not json"));
    transport->push(QStringLiteral("FAMILY_MESSAGE_NEW"), QStringLiteral("[1,2]"));
    transport->push(QStringLiteral("FAMILY_MESSAGE_NEW"), QStringLiteral(R"({"familyId":"x"})"));
    transport->push(QString(), data);
    EXPECT_EQ(handled, (std::vector<std::pair<SSEBusinessType, qint64>>{{SSEBusinessType::FAMILY_MESSAGE_READ, 12},
                                                                         {SSEBusinessType::FAMILY_STATISTICS, 12},
                                                                         {SSEBusinessType::FAMILY_MESSAGE_BATCH, 12}}));
    EXPECT_EQ(sse->totalRecieveCount(), 8);
    // A ping's answer is counted and told to the observers, never handed on.
    const int toldBefore = told;
    transport->push(QStringLiteral("@pong"), data);
    EXPECT_EQ(sse->totalPongCount(), 1);
    EXPECT_EQ(told, toldBefore + 1);
    EXPECT_EQ(handled.size(), 3u);

    // The handler is kept for reconnects.
    runTask(sse->reconnect());
    transport->push(QStringLiteral("FAMILY_MESSAGE_READ"), data);
    EXPECT_EQ(handled.size(), 4u);
}

// The chat's link hears that the server answers again: when the stream connects (also after the
// supervisor's own reconnects) and when a ping's "@pong" comes; not for every event. A connect after
// the stream was lost says it is back (its events of the meantime were missed).
TEST_F(SSEConnectionControllerTest, TheChatsLinkHearsTheServerAnswerAgainOnConnectingAndOnEachPong) {
    ChatStreamLink link(std::shared_ptr<SSEConnectionController>(sse.get(), [](SSEConnectionController*) {}));
    using A = StreamAlive;
    std::vector<StreamAlive> alive;
    runTask(link.connect([](const SSEBusinessEvent&) {}, [] { return QList<FamilyMessageRequest>(); },
                         [&alive](StreamAlive kind) { alive.push_back(kind); }));
    EXPECT_TRUE(alive.empty());  // nothing came yet
    const QString data = QStringLiteral(R"( {"familyId":12,"msgId":121})") + QLatin1Char('\n');
    transport->push(QString());
    EXPECT_EQ(alive, std::vector<StreamAlive>{A::connected});
    transport->push(QStringLiteral("FAMILY_MESSAGE_READ"), data);
    EXPECT_EQ(alive.size(), 1u);
    transport->push(QStringLiteral("@pong"));
    EXPECT_EQ(alive, (std::vector<StreamAlive>{A::connected, A::answered}));
    runTask(sse->reconnect());
    transport->push(QString());
    EXPECT_EQ(alive, (std::vector<StreamAlive>{A::connected, A::answered, A::back}));
    link.disconnect();
    EXPECT_EQ(alive.size(), 3u);
}

// ---- on the loopback server's stream
//
// Real sockets and the fake clock: the clock moves only while every request has been answered, so
// no connect or receive limit runs out under a request the sockets are still serving, however slow
// the machine is. Every wait is on a condition, with a generous cap of real time.

namespace {

constexpr int kRealCapMs = 30000;

class SSELoopbackTest : public SSEConnectionControllerTest {
protected:
    SSELoopbackTest() : real(std::make_shared<HttpSSETransport>()) {}
    ~SSELoopbackTest() override {
        sse.reset();
        real->unsubscribe();
    }
    std::size_t connects() { return world.server.http().requestsTo("/sse/client/connect").size(); }
    // One tick of the owner's timer once the network is at rest.
    void restfulTick() {
        ASSERT_TRUE(sse_test::settleNetwork(kRealCapMs))
            << "unanswered: " << sse_test::busyReplies().join(QStringLiteral(", ")).toStdString();
        clock.advance(500);
        sse->doOnTimer();
        flushEvents();
    }
    // Ticks until `done`, or until `seconds` of the fake clock have passed.
    bool tickUntil(const std::function<bool()>& done, double seconds) {
        const QDateTime from = clock.now();
        while (!done() && from.msecsTo(clock.now()) < qint64(seconds * 1000)) {
            restfulTick();
            if (::testing::Test::HasFatalFailure()) {
                return false;
            }
        }
        return done();
    }

    // Each failure mode from a fresh supervisor: it recovers by the timer rules, without a toast.
    void runFailureModes(std::chrono::milliseconds serverDelay);

    std::shared_ptr<HttpSSETransport> real;
    ScopedService<SSETransport> realScope{real};
    UncaughtErrors uncaught;
};

}  // namespace

TEST_F(SSELoopbackTest, ForcedReconnectsKeepOneStreamOpen) {
    runTask(sse->connect());
    ASSERT_TRUE(sse_test::waitFor([&] { return connected(); }, kRealCapMs));
    for (int i = 0; i < 3; ++i) {
        runTask(sse->reconnect());
        runTask(sse->connect(true));
        ASSERT_TRUE(sse_test::waitFor([&] { return connected(); }, kRealCapMs));
        // The server notices a closed connection at its next write, within a fraction of a second.
        EXPECT_TRUE(sse_test::waitFor([&] { return world.server.openStreamCount(world.alice) <= 1; }, kRealCapMs))
            << world.server.openStreamCount(world.alice);
    }
    ASSERT_TRUE(sse_test::waitFor([&] { return world.server.openStreamCount(world.alice) == 1; }, kRealCapMs));
    ASSERT_TRUE(sse_test::settleNetwork(kRealCapMs));
    EXPECT_EQ(world.server.openStreamCount(world.alice), 1u);
    EXPECT_EQ(sse->totalConnectCount(), 7);
    // A request closed at once may never reach the server; none stays open.
    EXPECT_GE(connects(), 4u);
    // A ping is answered by "@pong" on the stream (the offline pings of the reconnects may have
    // brought some before).
    const qint64 pongs = sse->totalPongCount();
    runTask(sse->ping());
    ASSERT_TRUE(sse_test::waitFor([&] { return sse->totalPongCount() > pongs; }, kRealCapMs));
    sse->disconnect();
    EXPECT_TRUE(sse_test::waitFor([&] { return world.server.openStreamCount(world.alice) == 0; }, kRealCapMs));
    EXPECT_FALSE(sse_test::mentions(*log, q(world.aliceToken)));
}

void SSELoopbackTest::runFailureModes(std::chrono::milliseconds serverDelay) {
    std::vector<sse_test::StreamFailureMode> modes = sse_test::streamFailureModes();
    modes.push_back({"connection dropped after the head", [](qbtest::LoopbackServer& s) {
                         s.dropConnections("/sse/client/connect");
                     }});
    // The loopback server speaks no TLS: the handshake of an https address fails.
    modes.push_back({"TLS", [](qbtest::LoopbackServer&) {}});
    modes.push_back({"refused", [](qbtest::LoopbackServer& s) { s.stop(); }});
    for (const sse_test::StreamFailureMode& mode : modes) {
        SCOPED_TRACE(mode.name);
        const bool tls = std::string(mode.name) == "TLS";
        std::optional<ScopedService<AppEnv>> tlsEnv;
        if (tls) {
            const QString root = q(world.server.rootUrl()).replace(QStringLiteral("http://"), QStringLiteral("https://"));
            tlsEnv.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
        }
        world.server.clearFailures();
        if (serverDelay.count() > 0) {
            world.server.delayAnswers("/sse/client/connect", serverDelay);
            world.server.delayAnswers("/chat/message/ping", serverDelay);
        }
        if (!world.server.isRunning()) {
            ASSERT_TRUE(world.server.start());
        }
        sse = std::make_unique<SSEConnectionController>(inputs);
        AppGlobalVarsBase::networkStatus().set(NetworkStatus::connecting);
        mode.arrange(world.server);
        const std::size_t before = connects();
        runTask(sse->connect());
        // A closed stream is noticed by the silence after the next ping, at most 70 s later.
        EXPECT_TRUE(tickUntil([&] { return sse->totalConnectCount() >= 2; }, 80));
        ASSERT_TRUE(sse_test::settleNetwork(kRealCapMs));
        if (std::string(mode.name) == "401" || tls) {
            EXPECT_FALSE(connected());
            EXPECT_EQ(sse->totalRecieveCount(), 0) << "the error page is not read as events";
        }
        if (std::string(mode.name) == "503 four times") {
            EXPECT_GE(connects(), before + 4) << "the retries are sent";
        } else if (std::string(mode.name) != "refused" && !tls) {
            EXPECT_GT(connects(), before);
        }
        // Only "内部错误" is looked for: a request another test left behind may still fail with its
        // own toast while this one runs.
        for (const QString& text : world.toasts->texts()) {
            EXPECT_FALSE(text.contains(QStringLiteral("内部错误"))) << text.toStdString();
        }
        // Every failure is the supervisor's own, a stream cut mid-answer too: none reaches the
        // handler of uncaught errors.
        EXPECT_TRUE(uncaught.texts.isEmpty()) << uncaught.texts.join(QStringLiteral(" | ")).toStdString();
        uncaught.texts.clear();
        sse.reset();
    }
    EXPECT_FALSE(sse_test::mentions(*log, q(world.aliceToken)));
}

TEST_F(SSELoopbackTest, FailureModesAreLeftToTheTimerRulesWithoutToasts) {
    runFailureModes(std::chrono::milliseconds(0));
}

// Answers slower than a tick of the timer: the rules still see only the failure arranged.
TEST_F(SSELoopbackTest, FailureModesOnASlowServer) {
    runFailureModes(std::chrono::milliseconds(300));
}
