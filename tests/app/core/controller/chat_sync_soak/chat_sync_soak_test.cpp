// Two clients of one loopback server, round after round of what a shared ledger lives through: the
// server goes down and comes back while both post, the ledger list is held while a client catches
// up, the stream's connect is held after a start, a client posts above messages it missed, and
// either client restarts at any of these moments. Besides, once each at a round drawn from the seed:
// a new ledger whose first loads fail while its first texts arrive live (a room that never had a
// complete answer), a new ledger both clients loaded empty whose first text Bob's quiet stream
// misses below his own (once with the server sending a new stream what came after the positions its
// connect names, once without), more messages than one answer carries, a recall and an edit while one client is
// away (each client once), a leave and a rejoin during an outage, and two network cuts with sends
// made while the event stream retries. Bob runs here, his stream's supervisor on a fake clock the
// test moves; Alice runs in a second process of this program, on a clock of her own that runs fast.
// At the end each client's list of each ledger is the server's: every message once, in the
// server's order, each charge with its last amount, none failed or still sending; a ledger of no
// more than a page is so as the client's loads left it, before any paging back (a user cannot
// scroll a list shorter than the room).
//
// The network cut takes the loopback link of a network namespace of the test's own down where the
// system allows one, and otherwise takes the server's port with a listener that never answers.
// QB_SOAK_SEED and QB_SOAK_ROUNDS choose other seeds and more rounds.

#include "tests/app/core/controller/chat_sync_soak/network_cut.h"
#include "tests/app/core/controller/chat_sync_soak/soak_lists.h"
#include "tests/app/core/controller/chat_sync_soak/sync_client.h"

#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"

#include <QDir>

#include <map>
#include <numeric>
#include <random>

using namespace chat_test;

namespace sync_soak {

// Set in the run of the soak inside a network namespace of its own.
const char* const kSoakNamespaced = "QB_SYNC_SOAK_NAMESPACED";
constexpr int kSoakCapMs = 90000;
// More messages than one answer of the server carries.
constexpr int kLongCatchUp = 520;
// What a room that never had a complete answer misses: more than one page of the newest.
constexpr int kMissedByNewRoom = 30;
// A ledger of at most this many messages is whole in each client without paging back (the server's
// newest page holds more).
constexpr std::size_t kShortLedger = 15;

// ---- the soak, here

// What the soak plays once, each at a round of its own drawn from the seed.
enum class Moment {
    newRoomBusy,
    emptyStartReplay,
    emptyStartNoReplay,
    longCatchUp,
    bobAway,
    aliceAway,
    leaveAndRejoin,
    cutEarlySend,
    cutStreamRetry
};
const std::vector<Moment> kMoments{Moment::newRoomBusy,   Moment::emptyStartReplay, Moment::emptyStartNoReplay,
                                   Moment::longCatchUp,   Moment::bobAway,          Moment::aliceAway,
                                   Moment::leaveAndRejoin, Moment::cutEarlySend,    Moment::cutStreamRetry};

class SyncSoak {
public:
    SyncSoak(unsigned seed, bool namespaced) : _random(seed), _seed(seed), _namespaced(namespaced) {
        _world.server.edit([this](qbtest::ServerState& s) {
            _trip = s.addLedger("旅行", "CNY", _world.alice, "Alice");
            s.addMember(_trip, "Bob", _world.bob, 0, 2);
        });
        _ledgers = {_world.home, _trip};
        _port = _world.server.port();
    }

    bool start() {
        _alice = std::make_unique<Peer>(kSoakPeer,
                                        Json{{"root", _world.server.rootUrl()},
                                             {"folder", _aliceDir.path().toStdString()},
                                             {"user", _world.alice},
                                             {"token", _world.aliceToken}},
                                        QStringLiteral("SyncSoakPeer.Alice"));
        const auto ready = _alice->next();
        if (!ready || !ready->value("ready", false)) {
            ADD_FAILURE() << "Alice did not come up: " << _alice->errors().toStdString();
            return false;
        }
        _bob = std::make_unique<SoakRun>(q(_world.server.rootUrl()), _bobDir.path(), _world.bob, _world.bobToken);
        return bobBack();
    }

    // Places each moment at a round of its own among the first `rounds` (at least as many as there
    // are moments).
    void plan(int rounds) {
        std::vector<int> order(std::size_t(std::max(rounds, int(kMoments.size()))));
        std::iota(order.begin(), order.end(), 1);
        std::shuffle(order.begin(), order.end(), _random);
        for (std::size_t i = 0; i < kMoments.size(); ++i) {
            _planned[order[i]] = kMoments[i];
        }
    }

    // One round of the soak; `where` names the moments it went through (for a failure's message).
    void round(int number, std::string& where) {
        _round = number;
        where = "round " + std::to_string(number) + ":";
        // The client stays right whether or not the server sends a new stream what came after the
        // positions its connect names.
        const bool replay = chance(0.5);
        _world.server.setReplayOnConnect(replay);
        where += replay ? " replay" : " no-replay";
        if (chance(0.8)) {
            where += " outage";
            _connectsBefore = _bob->stream->sse->totalConnectCount();
            _world.server.stop();
            for (int i = upTo(3); i > 0; --i) {
                alicePost(ledger(), text("a-down", i));
            }
            for (int i = upTo(3); i > 0; --i) {
                _bob->post(ledger(), text("b-down", i));
            }
            if (chance(0.15)) {
                where += " bob-restart-down";
                restartBob();
            }
            if (chance(0.1)) {
                where += " alice-restart-down";
                aliceAsk("restart");
            }
            spinMs(upTo(1500));
            EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
        }
        // Right after: Alice posts while Bob's stream is still down, and Bob posts above what he
        // has not received.
        for (int i = upTo(3); i > 0; --i) {
            alicePost(ledger(), text("a-after", i));
        }
        QStringList own;
        for (int i = upTo(2); i > 0; --i) {
            const qint64 in = ledger();
            if (const QString guid = _bob->post(in, text("b-after", i)); !guid.isEmpty()) {
                own << QString::number(in) + QLatin1Char(' ') + guid;
            }
        }
        if (!own.isEmpty() && chance(0.5)) {
            where += " own-sends-confirmed";
            waitUntil([&] { return bobSent(own); }, kPeerCapMs);
        }
        if (chance(0.3)) {
            // Bob's application ends and starts again instead of reconnecting.
            const bool holdConnect = chance(0.5);
            where += holdConnect ? " bob-restart-connect-held" : " bob-restart";
            if (holdConnect) {
                _world.server.delayAnswers(qbtest::LoopbackServer::kEventStreamPath, std::chrono::milliseconds(1500), 1);
            }
            restartBob();
            // Between the start's load and the stream's open.
            for (int i = upTo(2); i > 0; --i) {
                alicePost(ledger(), text("a-before-open", i));
            }
        } else {
            const bool holdList = chance(0.5);
            where += holdList ? " reconnect-list-held" : " reconnect";
            if (holdList) {
                _world.server.delayAnswers("/family/myfamily", std::chrono::milliseconds(1500), 1);
            }
        }
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        // During the catch-up (the ledger list held), pushed live to Bob.
        for (int i = upTo(2); i > 0; --i) {
            alicePost(ledger(), text("a-catch-up", i));
        }
        if (chance(0.15)) {
            where += " alice-restart";
            aliceAsk("restart");
        }
        spinMs(upTo(300));
        if (const auto planned = _planned.find(number); planned != _planned.end()) {
            play(planned->second, where);
        }
    }

    // Both clients hold the server's list of each ledger; the differences otherwise.
    std::string converge() {
        _world.server.clearFailures();
        std::string difference;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kSoakCapMs) {
            difference = differenceFromServer();
            if (difference.empty()) {
                return {};
            }
            advanceBob(500);
            spinMs(50);
        }
        return difference;
    }

    void finish() {
        if (_alice) {
            _alice->quit();
        }
        _bob.reset();
    }

    unsigned seed() const { return _seed; }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(_random); }
    int upTo(int most) { return std::uniform_int_distribution<int>(0, most)(_random); }
    qint64 ledger() { return _ledgers[std::uniform_int_distribution<std::size_t>(0, 1)(_random)]; }
    QString text(const char* who, int i) const {
        return QStringLiteral("r%1 %2 %3").arg(_round).arg(QString::fromLatin1(who)).arg(i);
    }

    void play(Moment moment, std::string& where) {
        switch (moment) {
        case Moment::newRoomBusy:
            newRoomBusy(where);
            break;
        case Moment::emptyStartReplay:
        case Moment::emptyStartNoReplay:
            emptyStart(moment == Moment::emptyStartReplay, where);
            break;
        case Moment::longCatchUp:
            longCatchUp(where);
            break;
        case Moment::bobAway:
            bobAway(where);
            break;
        case Moment::aliceAway:
            aliceAway(where);
            break;
        case Moment::leaveAndRejoin:
            leaveAndRejoin(where);
            break;
        case Moment::cutEarlySend:
        case Moment::cutStreamRetry:
            cut(moment == Moment::cutStreamRetry, where);
            break;
        }
    }

    // A new ledger whose message lists are answered "busy" to Bob while his stream connects and its
    // first texts reach him live; then more than a page of texts while he cannot hear them (his
    // application closed, or the server down). His room holds messages but never had a complete
    // answer.
    void newRoomBusy(std::string& where) {
        const std::string name = "新账本" + std::to_string(_round);
        const qint64 fresh = _world.server.edit([&](qbtest::ServerState& s) {
            const qint64 id = s.addLedger(name, "CNY", _world.alice, "Alice");
            s.addMember(id, "Bob", _world.bob, 0, 2);
            return id;
        });
        _ledgers.push_back(fresh);
        // Alice has it from her start; the server sends nobody what came before a connect.
        aliceAsk("restart");
        _world.server.setReplayOnConnect(false);
        _world.server.failForUser("/chat/message/list", _world.bob, 500, "busy", 1000);
        restartBob();
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        const qint64 aliceIn = memberOf(fresh, _world.alice);
        for (int i = 1; i <= 3; ++i) {
            _world.server.postText(fresh, aliceIn, text("live", i).toStdString());
        }
        EXPECT_TRUE(waitUntil([&] { return _bob->listOf(fresh).size() >= 3; }, kPeerCapMs))
            << "the first texts of the new ledger reached Bob live";
        _world.server.clearFailures();
        const bool closed = chance(0.5);
        where += closed ? " new-room-busy-closed" : " new-room-busy-outage";
        if (closed) {
            _connectsBefore = 0;
            _bob.reset();
        } else {
            _connectsBefore = _bob->stream->sse->totalConnectCount();
            _world.server.stop();
        }
        for (int i = 1; i <= kMissedByNewRoom; ++i) {
            _world.server.postText(fresh, aliceIn, text("missed", i).toStdString());
        }
        if (closed) {
            _bob = std::make_unique<SoakRun>(q(_world.server.rootUrl()), _bobDir.path(), _world.bob, _world.bobToken);
        } else {
            EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
        }
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
    }

    // A new ledger both clients loaded once, empty. The streams go quiet (connections dead without a
    // word, so nothing tells the clients the network failed): Alice's first text there is lost on
    // them, and Bob's own goes through above it. Once Bob's supervisor connected again, or his
    // application started again, his catch-up brings her text without his paging back, whether or not
    // the server's connect sends what came after the position it names.
    void emptyStart(bool replay, std::string& where) {
        where += replay ? " empty-start-replay" : " empty-start-no-replay";
        const std::string name = "空账本" + std::to_string(_round);
        const qint64 fresh = _world.server.edit([&](qbtest::ServerState& s) {
            const qint64 id = s.addLedger(name, "CNY", _world.alice, "Alice");
            s.addMember(id, "Bob", _world.bob, 0, 2);
            return id;
        });
        _ledgers.push_back(fresh);
        // Both have it from their start, and load it once, empty.
        aliceAsk("restart");
        restartBob();
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        ChatSync& sync = _bob->client->chat->sync();
        EXPECT_TRUE(waitWhileBobsTimeRuns(
            [&] {
                return _bob->loaded(fresh) && !sync.isLoadingRemote() && !sync.isCatchingUp() &&
                       !sync.isCatchUpPending();
            },
            kPeerCapMs))
            << "Bob loaded it";
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto loaded = _alice->ask("loaded " + std::to_string(fresh));
                return loaded && loaded->value("loaded", false);
            },
            kPeerCapMs))
            << "Alice loaded it";
        EXPECT_TRUE(_bob->listOf(fresh).empty());
        _world.server.setReplayOnConnect(replay);
        _connectsBefore = _bob->stream->sse->totalConnectCount();
        _world.server.setStreamSilence(true);
        _world.server.postText(fresh, memberOf(fresh, _world.alice), text("a-first", 1).toStdString());
        const QString own = _bob->post(fresh, text("b-first", 1));
        EXPECT_TRUE(waitUntil([&] { return bobSent({QString::number(fresh) + QLatin1Char(' ') + own}); }, kPeerCapMs))
            << "Bob's first text went out";
        if (chance(0.5)) {
            where += " (bob-restart)";
            _world.server.setStreamSilence(false);
            restartBob();
        } else {
            // Bob's time runs until his supervisor, hearing nothing, connects again.
            const qint64 connects = _connectsBefore;
            waitWhileBobsTimeRuns([&] { return _bob->stream->sse->totalConnectCount() > connects; }, kPeerCapMs);
            _world.server.setStreamSilence(false);
        }
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        const auto server = [&] { return serverList(_world.server.messagesOf(fresh)); };
        EXPECT_TRUE(waitWhileBobsTimeRuns([&] { return _bob->listOf(fresh) == server(); }, kPeerCapMs))
            << "Bob's catch-up did not bring Alice's first text: " << describe(_bob->listOf(fresh), server());
    }

    // More texts pushed live than one answer carries (pushed messages move no position), then an
    // outage with two more: the catch-up must ask until nothing is left.
    void longCatchUp(std::string& where) {
        where += " long-catch-up";
        _world.server.setReplayOnConnect(false);
        qint64 last = 0;
        for (int i = 1; i <= kLongCatchUp; ++i) {
            last = _world.server.postText(_world.home, _world.aliceMember, text("long", i).toStdString());
        }
        const std::string lastEntry = std::to_string(last) + ":";
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto list = _bob->listOf(_world.home);
                return !list.empty() && list.back().rfind(lastEntry, 0) == 0;
            },
            kSoakCapMs))
            << "the texts reached Bob live";
        _connectsBefore = _bob->stream->sse->totalConnectCount();
        _world.server.stop();
        const qint64 first = _world.server.postText(_world.home, _world.aliceMember, text("long-missed", 1).toStdString());
        const qint64 second = _world.server.postText(_world.home, _world.aliceMember, text("long-missed", 2).toStdString());
        EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        // The catch-up brings them, not some later load.
        const std::string firstEntry = std::to_string(first) + ":", secondEntry = std::to_string(second) + ":";
        EXPECT_TRUE(waitWhileBobsTimeRuns(
            [&] {
                const auto list = _bob->listOf(_world.home);
                const auto has = [&](const std::string& entry) {
                    return std::any_of(list.cbegin(), list.cend(), [&](const std::string& m) { return m.rfind(entry, 0) == 0; });
                };
                return has(firstEntry) && has(secondEntry);
            },
            kPeerCapMs))
            << "Bob's catch-up stopped after one answer";
    }

    // While Bob's application is closed, Alice edits a charge of hers (perhaps while the server is
    // down: her edit waits in her outbox) and recalls a text; Bob starts again.
    void bobAway(std::string& where) {
        where += " bob-away-edit-recall";
        const QString charge = aliceGuid(aliceAsk("charge " + std::to_string(_world.home) + " 1234"));
        const QString recalled = alicePost(_world.home, text("a-to-recall", 1));
        EXPECT_TRUE(aliceSent(_world.home, charge) && aliceSent(_world.home, recalled)) << "Alice's posts went out";
        EXPECT_TRUE(waitUntil([&] { return holds(_bob->listOf(_world.home), {charge, recalled}); }, kPeerCapMs))
            << "Bob has them";
        _connectsBefore = 0;
        _bob.reset();
        const std::string edit = "edit " + std::to_string(_world.home) + " " + charge.toStdString() + " 5678";
        if (chance(0.5)) {
            where += " (edit while the server is down)";
            _world.server.stop();
            aliceAsk(edit);
            spinMs(upTo(1000));
            EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
        } else {
            aliceAsk(edit);
        }
        EXPECT_TRUE(aliceSent(_world.home, charge)) << "Alice's edit went out";
        const auto recall = aliceAsk("recall " + std::to_string(_world.home) + " " + recalled.toStdString());
        EXPECT_TRUE(recall && recall->value("done", false)) << "Alice's recall was taken";
        alicePost(_world.home, text("a-after-recall", 1));
        _bob = std::make_unique<SoakRun>(q(_world.server.rootUrl()), _bobDir.path(), _world.bob, _world.bobToken);
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
    }

    // The same the other way: Bob edits and recalls while Alice's application is closed.
    void aliceAway(std::string& where) {
        where += " alice-away-edit-recall";
        const QString charge = _bob->charge(_world.home, 2345);
        const QString recalled = _bob->post(_world.home, text("b-to-recall", 1));
        EXPECT_TRUE(waitUntil([&] { return _bob->sent(_world.home, charge) && _bob->sent(_world.home, recalled); },
                              kPeerCapMs))
            << "Bob's posts went out";
        waitUntil(
            [&] {
                const auto state = _alice->ask("state " + std::to_string(_world.home));
                return state && holds(listJson((*state)["lists"][std::to_string(_world.home)]), {charge, recalled});
            },
            kPeerCapMs);
        aliceAsk("down");
        if (chance(0.5)) {
            where += " (edit while the server is down)";
            _connectsBefore = _bob->stream->sse->totalConnectCount();
            _world.server.stop();
            EXPECT_TRUE(_bob->edit(_world.home, charge, 6789)) << "Bob's edit was taken";
            spinMs(upTo(1000));
            EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
            EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        } else {
            EXPECT_TRUE(_bob->edit(_world.home, charge, 6789)) << "Bob's edit was taken";
        }
        EXPECT_TRUE(bobSentWithin(QStringList{QString::number(_world.home) + QLatin1Char(' ') + charge}))
            << "Bob's edit went out";
        EXPECT_TRUE(_bob->recall(_world.home, recalled)) << "Bob's recall was taken";
        _bob->post(_world.home, text("b-after-recall", 1));
        aliceAsk("up");
    }

    // During an outage Bob leaves the trip ledger (from another device), Alice posts there, and Bob
    // joins again (a member of his own anew); then Bob posts there.
    void leaveAndRejoin(std::string& where) {
        where += " leave-rejoin-during-outage";
        const qint64 aliceIn = memberOf(_trip, _world.alice);
        _connectsBefore = _bob->stream->sse->totalConnectCount();
        _world.server.stop();
        _world.server.edit([&](qbtest::ServerState& s) {
            for (auto& member : s.ledger(_trip)->members) {
                if (member.userId == _world.bob) {
                    member.deleted = true;
                }
            }
        });
        _world.server.postText(_trip, aliceIn, text("while-bob-left", 1).toStdString());
        _world.server.edit([&](qbtest::ServerState& s) { s.addMember(_trip, "Bob", _world.bob, 0, 2); });
        _world.server.postText(_trip, aliceIn, text("bob-rejoined", 1).toStdString());
        spinMs(upTo(1000));
        EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        const QString rejoined = _bob->post(_trip, text("b-rejoined", 1));
        alicePost(_trip, text("a-bob-rejoined", 1));
        EXPECT_TRUE(bobSentWithin({QString::number(_trip) + QLatin1Char(' ') + rejoined}))
            << "Bob's post after he joined again went out";
    }

    // The network is cut while both post: a first send of Bob's early in the cut, and one (and an
    // edit) while his stream's reconnect attempt is connecting, or about three seconds after the
    // first; the cut lasts past the connect's time-out; either client may restart in it. Every send
    // ends once the network is back.
    void cut(bool duringRetry, std::string& where) {
        where += duringRetry ? " cut-sends-during-stream-retry" : " cut-sends-after-early-send";
        where += _namespaced ? " (link down)" : " (silent port)";
        const QString charge = _bob->charge(_world.home, 3456);
        EXPECT_TRUE(bobSentWithin({QString::number(_world.home) + QLatin1Char(' ') + charge})) << "Bob's charge went out";
        _connectsBefore = _bob->stream->sse->totalConnectCount();
        const qint64 connects = _connectsBefore;
        beginCut();
        QStringList own;
        const auto bobPosts = [&](const char* who) {
            const qint64 in = ledger();
            if (const QString guid = _bob->post(in, text(who, 1)); !guid.isEmpty()) {
                own << QString::number(in) + QLatin1Char(' ') + guid;
            }
        };
        bobPosts("b-cut-early");
        alicePost(ledger(), text("a-cut-early", 1));
        if (duringRetry) {
            // Bob's time runs until his stream's supervisor is connecting again.
            const bool connecting = waitWhileBobsTimeRuns(
                [&] {
                    return _bob->stream->sse->sseStatus() == SSEConnectionStatus::connecting &&
                           _bob->stream->sse->totalConnectCount() > connects;
                },
                kPeerCapMs, 5000);
            where += connecting ? "" : " (the stream never tried again)";
        } else {
            waitWhileBobsTimeRuns([] { return false; }, 3000);
        }
        bobPosts("b-cut-retry");
        EXPECT_TRUE(_bob->edit(_world.home, charge, 4567)) << "Bob's edit was taken";
        own << QString::number(_world.home) + QLatin1Char(' ') + charge;
        alicePost(ledger(), text("a-cut-retry", 1));
        if (chance(0.25)) {
            where += " bob-restart-cut";
            restartBob();
        }
        if (chance(0.25)) {
            where += " alice-restart-cut";
            aliceAsk("restart");
        }
        // Past the connect's time-out, the stream retrying all along.
        waitWhileBobsTimeRuns([] { return false; }, 6000 + upTo(3000));
        bobPosts("b-cut-late");
        endCut();
        EXPECT_TRUE(bobBack()) << "Bob's stream came back";
        EXPECT_TRUE(bobSentWithin(own)) << "a send Bob made during the cut never ended";
    }

    void beginCut() {
        if (_namespaced) {
            EXPECT_TRUE(setLoopbackUp(false));
        } else {
            _world.server.stop();
            EXPECT_TRUE(waitUntil([this] { return _silent.take(_port); }, kPeerCapMs)) << "the port was taken meanwhile";
        }
    }
    void endCut() {
        if (_namespaced) {
            EXPECT_TRUE(setLoopbackUp(true));
        } else {
            _silent.release();
            EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
        }
    }

    QString alicePost(qint64 familyId, const QString& text) {
        return aliceGuid(aliceAsk(QStringLiteral("post %1 %2").arg(familyId).arg(text).toStdString()));
    }
    static QString aliceGuid(const std::optional<Json>& answer) {
        return answer ? q(answer->value("guid", std::string())) : QString();
    }
    std::optional<Json> aliceAsk(const std::string& command) {
        const auto answer = _alice->ask(command);
        EXPECT_TRUE(answer && answer->value("ok", false)) << command << ": " << _alice->errors().toStdString();
        return answer;
    }
    // Whether Alice's post (or her edit of it) is confirmed, within the cap.
    bool aliceSent(qint64 familyId, const QString& guid) {
        const std::string ask = "sent " + std::to_string(familyId) + " " + guid.toStdString();
        return !guid.isEmpty() && waitUntil(
                                      [&] {
                                          const auto answer = _alice->ask(ask);
                                          return answer && answer->value("sent", false);
                                      },
                                      kPeerCapMs);
    }
    // Whether each "ledger guid" of Bob's is confirmed.
    bool bobSent(const QStringList& own) {
        return std::all_of(own.cbegin(), own.cend(), [&](const QString& sent) {
            return _bob->sent(sent.section(QLatin1Char(' '), 0, 0).toLongLong(), sent.section(QLatin1Char(' '), 1));
        });
    }
    // The same, Bob's time running meanwhile (a retry waits for it), within the cap.
    bool bobSentWithin(const QStringList& own) {
        return waitWhileBobsTimeRuns([&] { return bobSent(own); }, kPeerCapMs);
    }
    // Bob's time runs `step` ms a tenth of a real second (five times as fast as the real one by
    // default) until `done` holds or `realMs` passed.
    bool waitWhileBobsTimeRuns(const std::function<bool()>& done, int realMs, qint64 step = 500) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < realMs) {
            advanceBob(step);
            waitUntil(done, 100);
        }
        return done();
    }
    qint64 memberOf(qint64 familyId, qint64 userId) {
        return _world.server.read([&](qbtest::ServerState& s) { return s.memberIdOf(familyId, userId); });
    }
    void restartBob() {
        _connectsBefore = 0;
        _bob.reset();
        _bob = std::make_unique<SoakRun>(q(_world.server.rootUrl()), _bobDir.path(), _world.bob, _world.bobToken);
    }
    // Moves Bob's time on, by steps of his chat's timer.
    void advanceBob(qint64 ms) {
        for (qint64 passed = 0; passed < ms; passed += 500) {
            _clock.advance(500);
            flushEvents();
        }
    }
    // Bob's time runs until his stream is connected again.
    bool bobBack() { return _bob->reconnect(_clock, std::exchange(_connectsBefore, 0)); }

    // Each client's difference from the server in each ledger; empty when there is none.
    std::string differenceFromServer() {
        std::string differences;
        std::string ledgers;
        for (const qint64 id : _ledgers) {
            ledgers += " " + std::to_string(id);
        }
        // As shown first: a short ledger is compared before paging back.
        const auto aliceShown = _alice->ask("shown" + ledgers);
        const auto alice = _alice->ask("state" + ledgers);
        if (!alice || !alice->value("ok", false) || !aliceShown || !aliceShown->value("ok", false)) {
            return "Alice did not answer: " + _alice->errors().toStdString();
        }
        for (const qint64 id : _ledgers) {
            const std::vector<std::string> server = serverList(_world.server.messagesOf(id));
            const bool isShort = server.size() <= kShortLedger;
            if (!isShort) {
                _bob->pageBack(id, _clock);
            }
            const std::vector<std::string> bob = _bob->listOf(id);
            const std::vector<std::string> aliceList =
                listJson((isShort ? *aliceShown : *alice)["lists"][std::to_string(id)]);
            for (const auto& [who, list] : {std::pair{"Bob", bob}, std::pair{"Alice", aliceList}}) {
                if (list != server) {
                    differences += "\n  " + std::string(who) + " in ledger " + std::to_string(id) + ": " +
                                   describe(list, server);
                }
            }
        }
        return differences;
    }

    LogScope _logs{true, SyncLogFile::fromEnvironment()};
    ChatServer _world;
    FakeClock _clock{QDateTime::currentDateTime()};
    QTemporaryDir _aliceDir;
    QTemporaryDir _bobDir;
    std::unique_ptr<Peer> _alice;
    std::unique_ptr<SoakRun> _bob;
    std::vector<qint64> _ledgers;
    std::map<int, Moment> _planned;
    SilentPort _silent;
    qint64 _trip = 0;
    qint64 _connectsBefore = 0;
    int _port = 0;
    int _round = 0;
    std::mt19937 _random;
    unsigned _seed;
    bool _namespaced = false;
};

unsigned envNumber(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

}  // namespace sync_soak

using namespace sync_soak;

// Each round draws its moments; after the last, both clients must hold every ledger's messages
// exactly as the server does. The soak runs in a network namespace of its own where it can
// (QB_SOAK_NO_NAMESPACE=1 keeps it here, the network cut played by the server's port).
TEST(SyncSoakTest, EveryMessageReachesBothClientsOnceInTheServersOrder) {
    const bool namespaced = qEnvironmentVariableIsSet(kSoakNamespaced);
    if (!namespaced && !qEnvironmentVariableIsSet("QB_SOAK_NO_NAMESPACE")) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString filter = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') +
                               QString::fromLatin1(test->name());
        if (const std::optional<int> status = runInNetworkNamespace(kSoakNamespaced, filter)) {
            EXPECT_EQ(*status, 0) << "the soak in its network namespace failed (its output is above)";
            return;
        }
    }
    const unsigned seed = envNumber("QB_SOAK_SEED", 20261217);
    const int rounds = std::max(int(envNumber("QB_SOAK_ROUNDS", 12)), int(kMoments.size()));
    SyncSoak soak(seed, namespaced);
    soak.plan(rounds);
    ASSERT_TRUE(soak.start()) << "seed " << seed;
    std::string history;
    for (int round = 1; round <= rounds && !::testing::Test::HasFatalFailure(); ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        std::string where;
        soak.round(round, where);
        history += "\n  " + where;
    }
    const std::string difference = soak.converge();
    EXPECT_TRUE(difference.empty()) << "seed " << seed << ": " << difference;
    if (::testing::Test::HasFailure()) {
        std::cout << "seed " << seed << ", the rounds:" << history << std::endl;
    }
    soak.finish();
}
