// The event stream's supervisor gives a lost server up for a while (two failed connects, then the
// 300 s pause); the platform's news that the network is back ends that wait at once.

#include "tests/app/core/controller/chat/chat_peer.h"

#include "common/utils/http/connectivity_watch.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"

using namespace chat_test;

namespace {

// The settings object of a run whose home page shows.
class HomeShownVars : public AppGlobalVarsBase {
public:
    HomeShownVars() { changeAppLifeStage(AppLifeStage::homeShowed); }
};

TEST(ChatConnectivityTest, ANetworkBackDuringTheFailedPauseReconnectsAndLoadsAtOnce) {
    ChatServer world;
    QTemporaryDir folder;
    FakeClock clock(QDateTime::currentDateTime());
    HomeShownVars vars;
    // The platform's connectivity: what the network's coming back is told through.
    const auto watch = std::make_shared<ConnectivityWatch>();
    ScopedService<ConnectivityWatch> watchScope(watch);
    ChatClient bob(q(world.server.rootUrl()), folder.path(), world.bob, world.bobToken);
    StreamWiring stream(bob);
    ASSERT_TRUE(stream.start(bob));
    SSEConnectionController& sse = *stream.sse;

    // The server goes away: the supervisor connects again after 10 s of silence, twice, and then
    // marks the network failed and waits. Where its ticks fall against the moment the cut is seen
    // varies with the machine's load, so the clock runs until that pause is reached (a few minutes at
    // most), then five seconds more, so that a call still waiting to be tried again has ended.
    const int port = world.server.port();
    world.server.stop();
    const auto paused = [&] {
        return AppGlobalVarsBase::isNetworkStatusFailed() && !streamConnected(sse) && sse.connectAttempts() % 3 == 2 &&
               sse_test::networkAtRest();
    };
    for (int tick = 0; tick < 400 && !paused(); ++tick) {
        ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
        clock.advance(500);
        flushEvents();
    }
    for (int tick = 0; tick < 10; ++tick) {
        ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
        clock.advance(500);
        flushEvents();
    }
    ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
    ASSERT_TRUE(paused());
    ASSERT_TRUE(world.server.start(port));
    QDateTime written = QDateTime::currentDateTimeUtc();
    qint64 missed = 0;
    world.server.edit([&](qbtest::ServerState& s) { missed = s.addText(world.home, world.aliceMember, "断网时写的", written); });

    // The pause holds: a minute on, nobody has connected again.
    const qint64 connects = sse.totalConnectCount();
    for (int tick = 0; tick < 120; ++tick) {
        clock.advance(500);
        ASSERT_TRUE(sse_test::settleNetwork(kPeerCapMs));
    }
    EXPECT_EQ(sse.totalConnectCount(), connects);
    EXPECT_FALSE(streamConnected(sse));

    // The network comes back: at once, without waiting out the pause, the stream connects and what
    // was written meanwhile loads.
    Q_EMIT watch->changed({ConnectivityKind::ethernet});
    const auto holdsMissed = [&] {
        const auto room = bob.chat->roomData().find(world.home);
        if (!room) {
            return false;
        }
        for (const ChatMessageItem& message : *room->messages()) {
            if (message.msgId() == missed) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(waitUntil([&] { return streamConnected(sse) && holdsMissed(); }, kPeerCapMs));
    EXPECT_TRUE(AppGlobalVarsBase::isNetworkStatusReady());
}

}  // namespace
