// The moments at which a client used to lose another member's messages for good, each played once
// against the loopback server: Bob here (his stream's supervisor on a fake clock the test moves),
// Alice's texts posted on the server as her client's would be. The server does not send a stream what
// came before it opened, so Bob has only his own loads to bring what his stream could not.

#include "tests/app/core/controller/chat_sync_soak/sync_client.h"

#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/started_task.h"

using namespace sync_soak;

namespace {

class SyncMomentsTest : public ::testing::Test {
protected:
    SyncMomentsTest() {
        world.server.setReplayOnConnect(false);
        startBob();
    }
    ~SyncMomentsTest() override { bob.reset(); }

    void startBob() {
        connectsBefore = 0;
        bob.reset();
        bob = std::make_unique<SoakRun>(q(world.server.rootUrl()), dir.path(), world.bob, world.bobToken);
    }
    qint64 alicePosts(const std::string& text) { return world.server.postText(world.home, world.aliceMember, text); }
    // The server stops and starts again on its port: Bob's stream is down until his time runs on.
    void outage() {
        connectsBefore = bob->stream->sse->totalConnectCount();
        const int port = world.server.port();
        world.server.stop();
        ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
        ASSERT_TRUE(world.server.start(port));
    }
    // Bob's time runs until his stream is connected again.
    bool bobBack() { return bob->reconnect(clock, std::exchange(connectsBefore, 0)); }
    std::vector<qint64> serverIds() {
        std::vector<qint64> ids;
        for (const Json& m : world.server.messagesOf(world.home)) {
            ids.push_back(m.value("msgId", qint64(0)));
        }
        return ids;
    }
    std::vector<qint64> bobIds() {
        std::vector<qint64> ids;
        for (const ChatMessageItem& m : *bob->client->chat->roomData().find(world.home)->messages()) {
            ids.push_back(m.msgId().value_or(0));
        }
        return ids;
    }
    // Bob ends with the server's list: each message once, in its order.
    void expectBobHoldsTheServersList() {
        EXPECT_TRUE(waitUntil([this] { return bobIds() == serverIds(); }, kPeerCapMs))
            << "Bob holds " << ::testing::PrintToString(bobIds()) << ", the server "
            << ::testing::PrintToString(serverIds());
    }
    int listRequests() { return int(world.server.http().requestsTo("/api/chat/message/list").size()); }

    LogScope logs{true, SyncLogFile::fromEnvironment()};
    ChatServer world;
    FakeClock clock{QDateTime::currentDateTime()};
    QTemporaryDir dir;
    std::unique_ptr<SoakRun> bob;
    qint64 connectsBefore = 0;
};

// Alice posts while Bob's stream is down; when it is back, Bob's catch-up waits for the ledger list,
// and a text Alice posts meanwhile reaches him live. The catch-up still asks from before the texts
// he missed.
TEST_F(SyncMomentsTest, AMessagePushedDuringTheCatchUpDoesNotHideTheOnesMissedBeforeIt) {
    ASSERT_TRUE(bobBack());
    const qint64 m0 = alicePosts("m0");
    ASSERT_TRUE(waitUntil([&] { return bobIds() == std::vector<qint64>{m0}; }, kPeerCapMs));
    ASSERT_NO_FATAL_FAILURE(outage());
    alicePosts("m1");
    alicePosts("m2");
    // Held until m3 came live, however long that takes.
    world.server.delayAnswers("/family/myfamily", qbtest::TestServer::maxDelay, 1);
    const int before = int(world.server.http().requestsTo("/api/family/myfamily").size());
    ASSERT_TRUE(bobBack());
    ASSERT_TRUE(waitUntil(
        [&] { return int(world.server.http().requestsTo("/api/family/myfamily").size()) > before; }, kPeerCapMs))
        << "the catch-up asks for the ledger list";
    const qint64 m3 = alicePosts("m3");
    ASSERT_TRUE(waitUntil([&] { return bobIds().back() == m3; }, kPeerCapMs)) << "m3 came live";
    world.server.http().releaseHeld();
    expectBobHoldsTheServersList();
}

// While Bob's stream is down Alice posts; Bob's own text goes through with a newer id, and his
// application ends before any load. After the restart the text he missed loads.
TEST_F(SyncMomentsTest, AnOwnSendAboveAMissedMessageThenARestartStillLoadsIt) {
    ASSERT_TRUE(bobBack());
    alicePosts("before");
    ASSERT_TRUE(waitUntil([&] { return bobIds() == serverIds(); }, kPeerCapMs));
    ASSERT_NO_FATAL_FAILURE(outage());
    alicePosts("missed");
    const QString own = bob->post(world.home, QStringLiteral("mine"));
    ASSERT_FALSE(own.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return bob->sent(world.home, own); }, kPeerCapMs));
    startBob();
    ASSERT_TRUE(bobBack());
    expectBobHoldsTheServersList();
}

// Bob starts; his messages load, and his stream's connect is slow: a text Alice posts in between
// reaches no stream, the next one does. Both are his.
TEST_F(SyncMomentsTest, AMessagePostedBetweenTheStartsLoadAndTheStreamsOpenLoads) {
    ASSERT_TRUE(bobBack());
    alicePosts("before");
    // The connect is held until "between" was posted, however long the start takes.
    const auto connects = [&] { return world.server.http().requestsTo(qbtest::LoopbackServer::kEventStreamPath).size(); };
    const std::size_t connectsAtStart = connects();
    world.server.delayAnswers(qbtest::LoopbackServer::kEventStreamPath, qbtest::TestServer::maxDelay, 1);
    startBob();
    ASSERT_TRUE(waitUntil([&] { return bob->started->done(); }, kPeerCapMs)) << "the start's load";
    ASSERT_FALSE(bob->connected());
    alicePosts("between");
    ASSERT_TRUE(waitUntil([&] { return connects() > connectsAtStart; }, kPeerCapMs)) << "the connect is held";
    world.server.http().releaseHeld();
    // No time of Bob's passes: the held connect itself opens the stream.
    ASSERT_TRUE(waitUntil([&] { return bob->connected(); }, kPeerCapMs));
    alicePosts("after");
    expectBobHoldsTheServersList();
}

// The stream is lost and comes back while a load waits for its answer, which the server made before
// Alice's text: the catch-up the stream asks for runs after the load instead of being dropped.
TEST_F(SyncMomentsTest, AReconnectDuringALoadIsCaughtUpAfterIt) {
    ASSERT_TRUE(bobBack());
    alicePosts("before");
    ASSERT_TRUE(waitUntil([&] { return bobIds() == serverIds(); }, kPeerCapMs));
    // The start's load and the reconnect's catch-up have ended, so the one list answer held below is
    // this load's own (a load asked while another runs returns at once).
    ChatSync& sync = bob->client->chat->sync();
    ASSERT_TRUE(waitUntil(
        [&] {
            return bob->started->done() && !sync.isLoadingRemote() && !sync.isCatchingUp() &&
                   !sync.isCatchUpPending() && !sync.isCatchUpRetryWaiting();
        },
        kPeerCapMs));
    const int before = listRequests();
    // The load's answer is held until the stream is back, however long that takes.
    world.server.holdMadeAnswers("/chat/message/list", qbtest::TestServer::maxDelay, 1);
    auto load = StartedTask<ChatSyncResult<>>::start(sync.loadRemote(true));
    ASSERT_TRUE(waitUntil([&] { return listRequests() > before; }, kPeerCapMs));
    bob->stream->sse->disconnect();
    alicePosts("while the stream was away");
    runTask(bob->stream->sse->connect(true));
    ASSERT_TRUE(waitUntil([&] { return bob->connected(); }, kPeerCapMs));
    ASSERT_FALSE(load.done());
    world.server.http().releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return load.done(); }, kPeerCapMs));
    expectBobHoldsTheServersList();
}

// Bob's first load of a new ledger is answered, complete and empty. His stream goes quiet (a
// connection dead without a word, so nothing tells his application the network failed): Alice's
// first text, pushed to it, is lost, and Bob's own text goes through above hers. Once his stream's
// supervisor connected again, or after his application started again, her text loads: whether or
// not the server's connect sends what came after the position it names.
class SyncMomentsEmptyLedgerTest : public SyncMomentsTest,
                                   public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(SyncMomentsEmptyLedgerTest, AFirstMessageMissedBelowAnOwnTextLoads) {
    const auto [replay, restart] = GetParam();
    ASSERT_TRUE(bobBack());
    // His first load, and the catch-up of his stream's connect, ended: both found the ledger empty.
    ChatSync& sync = bob->client->chat->sync();
    ASSERT_TRUE(waitUntil(
        [&] {
            return bob->started->done() && !sync.isLoadingRemote() && !sync.isCatchingUp() &&
                   !sync.isCatchUpPending() && !sync.isCatchUpRetryWaiting();
        },
        kPeerCapMs));
    ASSERT_TRUE(bobIds().empty());
    world.server.setReplayOnConnect(replay);
    connectsBefore = bob->stream->sse->totalConnectCount();
    world.server.setStreamSilence(true);
    alicePosts("m1");
    const QString own = bob->post(world.home, QStringLiteral("b1"));
    ASSERT_FALSE(own.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return bob->sent(world.home, own); }, kPeerCapMs));
    if (restart) {
        world.server.setStreamSilence(false);
        startBob();
    } else {
        // His time runs until his supervisor, hearing nothing, connects again.
        QElapsedTimer timer;
        timer.start();
        while (bob->stream->sse->totalConnectCount() <= connectsBefore && timer.elapsed() < kPeerCapMs) {
            clock.advance(500);
            flushEvents();
        }
        ASSERT_GT(bob->stream->sse->totalConnectCount(), connectsBefore);
        world.server.setStreamSilence(false);
    }
    ASSERT_TRUE(bobBack());
    expectBobHoldsTheServersList();
}

INSTANTIATE_TEST_SUITE_P(ReplayAndRestart, SyncMomentsEmptyLedgerTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Replay" : "NoReplay") +
                                    (std::get<1>(info.param) ? "AfterARestart" : "StreamBack");
                         });

}  // namespace
