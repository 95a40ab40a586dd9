// Two clients of one loopback server, round after round of what a shared ledger lives through: the
// server goes down and comes back while both post, the ledger list is held while a client catches
// up, the stream's connect is held after a start, a client posts above messages it missed, and
// either client restarts at any of these moments. Bob runs here, his stream's supervisor on a fake
// clock the test moves; Alice runs in a second process of this program, on a clock of her own that
// runs fast. The rounds are drawn from a seed. At the end each client's
// list of each ledger is the server's: every message once, in the server's order, none failed.
//
// QB_SOAK_SEED and QB_SOAK_ROUNDS choose other seeds and more rounds.

#include "tests/app/core/controller/chat_sync_soak/sync_client.h"

#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"

#include <QDir>

#include <random>

using namespace chat_test;

namespace sync_soak {

const char* const kSoakPeer = "QB_SYNC_SOAK_PEER";
constexpr int kSoakCapMs = 90000;

std::vector<std::string> listJson(const Json& list) {
    std::vector<std::string> out;
    for (const auto& item : list) {
        out.push_back(item.get<std::string>());
    }
    return out;
}

// ---- Alice, in the peer process

// "post <ledger> <text>" (the guid at once), "restart", "state <ledger>..." (whether her stream is
// connected, and each ledger's list after paging back to its first page).
TEST(SyncSoakPeer, Alice) {
    const QByteArray text = qgetenv(kSoakPeer);
    if (text.isEmpty()) {
        GTEST_SKIP() << "the second client of SyncSoakTest";
    }
    const Json config = Json::parse(text.toStdString());
    const QString root = q(config["root"].get<std::string>());
    const QString folder = q(config["folder"].get<std::string>());
    const qint64 user = config["user"].get<qint64>();
    const std::string token = config["token"].get<std::string>();
    LogScope logs(true, SyncLogFile::fromEnvironment());
    FakeClock clock(QDateTime::currentDateTime());
    auto alice = std::make_unique<SoakRun>(root, folder, user, token);
    peerSay(Json{{"ready", true}});
    std::string buffer;
    QElapsedTimer alive;
    alive.start();
    qint64 advanced = 0;
    while (alive.elapsed() < 10 * 60 * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Her time runs 25 times as fast, so that her supervisor's own rules (a ping a minute, a
        // reconnect after its silence) bring her stream back within seconds.
        while (advanced < alive.elapsed() * 25) {
            clock.advance(500);
            advanced += 500;
        }
        const std::string command = peerNextCommand(buffer);
        if (command == "quit") {
            break;
        }
        if (command.empty()) {
            continue;
        }
        const QStringList words = q(command).split(QLatin1Char(' '));
        Json answer{{"ok", true}};
        if (words.value(0) == QLatin1String("post")) {
            answer["guid"] = alice->post(words.value(1).toLongLong(), words.mid(2).join(QLatin1Char(' '))).toStdString();
        } else if (words.value(0) == QLatin1String("restart")) {
            alice.reset();
            alice = std::make_unique<SoakRun>(root, folder, user, token);
        } else if (words.value(0) == QLatin1String("state")) {
            answer["connected"] = alice->connected();
            Json lists = Json::object();
            for (const QString& ledger : words.mid(1)) {
                alice->pageBack(ledger.toLongLong(), clock);
                lists[ledger.toStdString()] = alice->listOf(ledger.toLongLong());
            }
            answer["lists"] = std::move(lists);
        } else {
            answer = Json{{"ok", false}, {"unknown", command}};
        }
        peerSay(answer);
    }
    alice.reset();
}

// ---- the soak, here

class SyncSoak {
public:
    explicit SyncSoak(unsigned seed) : _random(seed), _seed(seed) {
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

    // One round of the soak; `where` names the moments it went through (for a failure's message).
    void round(int number, std::string& where) {
        const auto chance = [this](double p) { return std::bernoulli_distribution(p)(_random); };
        const auto upTo = [this](int most) { return std::uniform_int_distribution<int>(0, most)(_random); };
        const auto ledger = [this] { return _ledgers[std::uniform_int_distribution<std::size_t>(0, 1)(_random)]; };
        const auto text = [&](const char* who, int i) {
            return QStringLiteral("r%1 %2 %3").arg(number).arg(QString::fromLatin1(who)).arg(i);
        };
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
            waitUntil([&] {
                return std::all_of(own.cbegin(), own.cend(), [&](const QString& sent) {
                    return _bob->sent(sent.section(QLatin1Char(' '), 0, 0).toLongLong(), sent.section(QLatin1Char(' '), 1));
                });
            }, kPeerCapMs);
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
    }

    // Both clients hold the server's list of each ledger; the first difference otherwise.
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
    void alicePost(qint64 familyId, const QString& text) {
        aliceAsk(QStringLiteral("post %1 %2").arg(familyId).arg(text).toStdString());
    }
    std::optional<Json> aliceAsk(const std::string& command) {
        const auto answer = _alice->ask(command);
        EXPECT_TRUE(answer && answer->value("ok", false)) << command << ": " << _alice->errors().toStdString();
        return answer;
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

    std::string differenceFromServer() {
        std::string ask = "state";
        for (const qint64 id : _ledgers) {
            ask += " " + std::to_string(id);
        }
        const auto alice = _alice->ask(ask);
        if (!alice || !alice->value("ok", false)) {
            return "Alice did not answer: " + _alice->errors().toStdString();
        }
        for (const qint64 id : _ledgers) {
            std::vector<std::string> server;
            for (const Json& m : _world.server.messagesOf(id)) {
                server.push_back(std::to_string(m.value("msgId", qint64(0))) + ":" + m.value("guid", std::string()));
            }
            _bob->pageBack(id, _clock);
            const std::vector<std::string> bob = _bob->listOf(id);
            const std::vector<std::string> aliceList = listJson((*alice)["lists"][std::to_string(id)]);
            for (const auto& [who, list] : {std::pair{"Bob", bob}, std::pair{"Alice", aliceList}}) {
                if (list != server) {
                    return std::string(who) + " in ledger " + std::to_string(id) + ": " + describe(list, server);
                }
            }
        }
        return {};
    }

    static std::string describe(const std::vector<std::string>& list, const std::vector<std::string>& server) {
        std::string missing, extra;
        for (const auto& m : server) {
            if (std::find(list.begin(), list.end(), m) == list.end()) {
                missing += " " + m;
            }
        }
        for (const auto& m : list) {
            if (std::find(server.begin(), server.end(), m) == server.end() ||
                std::count(list.begin(), list.end(), m) > 1) {
                extra += " " + m;
            }
        }
        return std::to_string(list.size()) + " of the server's " + std::to_string(server.size()) +
               " messages; missing:" + missing + "; extra, unsent or doubled:" + extra +
               (missing.empty() && extra.empty() ? " (another order)" : "");
    }

    LogScope _logs{true, SyncLogFile::fromEnvironment()};
    ChatServer _world;
    FakeClock _clock{QDateTime::currentDateTime()};
    QTemporaryDir _aliceDir;
    QTemporaryDir _bobDir;
    std::unique_ptr<Peer> _alice;
    std::unique_ptr<SoakRun> _bob;
    std::vector<qint64> _ledgers;
    qint64 _trip = 0;
    qint64 _connectsBefore = 0;
    int _port = 0;
    std::mt19937 _random;
    unsigned _seed;
};

unsigned envNumber(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

}  // namespace sync_soak

using namespace sync_soak;

// Each round draws its moments; after the last, both clients must hold every ledger's messages
// exactly as the server does.
TEST(SyncSoakTest, EveryMessageReachesBothClientsOnceInTheServersOrder) {
    const unsigned seed = envNumber("QB_SOAK_SEED", 20261217);
    const int rounds = int(envNumber("QB_SOAK_ROUNDS", 20));
    SyncSoak soak(seed);
    ASSERT_TRUE(soak.start()) << "seed " << seed;
    std::string history;
    for (int round = 1; round <= rounds && !::testing::Test::HasFatalFailure(); ++round) {
        std::string where;
        soak.round(round, where);
        history += "\n  " + where;
    }
    const std::string difference = soak.converge();
    EXPECT_TRUE(difference.empty()) << "seed " << seed << ": " << difference << "\nthe rounds:" << history;
    soak.finish();
}
