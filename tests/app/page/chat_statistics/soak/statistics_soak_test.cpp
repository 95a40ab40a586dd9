// Two clients of one loopback server with the statistics screen of their shared ledger open on the
// whole period, several pages loaded: Bob here, without a filter; Alice in a second process of this
// program, under the filter "Money >= 30". Round after round, drawn from a seed, both load more pages
// now and then, add charges, change their own (across the filter, to other days) and delete any, some
// while one of them cannot hear (its stream gone, the server giving nothing on its return or all it
// missed) or while the server is down and comes back (their changes waiting in their outboxes). At
// the end each client, scrolled to the end of its list, shows what the server computes for its range
// and filter: every charge once in the server's order with its amount, each day's sums, the totals
// and the charts.
//
// QB_SOAK_SEED and QB_SOAK_ROUNDS choose other seeds and more rounds.

#include "tests/app/page/chat_statistics/soak/statistics_soak_client.h"

#include "tests/server/charge_overview.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_scope.h"

#include <QTemporaryDir>

#include <map>
#include <random>

namespace statistics_soak {

namespace {

constexpr int kSoakCapMs = 60000;
// The charges the ledger starts with: several pages for each screen.
constexpr int kFirstCharges = 160;
// The filter of Alice's screen, in cents.
constexpr qint64 kAliceMinCents = 3000;
const QDateTime kFirstDay(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
constexpr qint64 kSpanSeconds = 60LL * 24 * 3600;

std::string centsText(qint64 value) {
    return cents(Money::fromUnits(value, 2));
}

// What the server computes for a screen on the whole period under `minCents`, with the days of a
// client at `offsetMinutes`, in the form StatsClient::state gives it.
Json serverState(const qbtest::LoopbackServer& server, qint64 familyId, std::optional<qint64> minCents,
                 int offsetMinutes) {
    return server.read([&](qbtest::ServerState& s) {
        qbtest::OverviewQuery query;
        query.minCents = minCents;
        query.offsetMinutes = offsetMinutes;
        const qbtest::ChargeOverview overview(*s.ledger(familyId), query);
        Json rows = Json::array();
        std::map<QDate, std::pair<qint64, qint64>> days;
        for (const qbtest::ChargeRow* row : overview.newestFirst()) {
            rows.push_back(row->message->guid() + "=" + centsText(row->cents));
            (row->kind == 1 ? days[row->day].second : days[row->day].first) += row->cents;
        }
        Json dayTexts = Json::object();
        for (const auto& [day, sums] : days) {
            dayTexts[day.toString(Qt::ISODate).toStdString()] = centsText(sums.first) + "/" + centsText(sums.second);
        }
        // Read as the client reads the server's answers: from their text.
        const auto totals = ChargeOverviewResponseStatistics::fromMap(Json::parse(overview.statistics(0).dump()));
        const auto charts = ChargeOverviewResponseCharts::fromMap(Json::parse(overview.charts().dump()));
        return Json{{"rows", rows},
                    {"days", dayTexts},
                    {"totals", StatsClient::totalsText(totals.outTotalMoney(), totals.inTotalMoney(),
                                                       totals.outRowCount().value_or(0), totals.inRowCount().value_or(0))},
                    {"charts", charts.toJson().toStdString()}};
    });
}

// How a client's screen differs from the server's figures; empty when it does not.
std::string differences(const Json& shown, const Json& server) {
    std::string out;
    const auto list = [](const Json& rows) {
        std::vector<std::string> out;
        for (const auto& row : rows) {
            out.push_back(row.get<std::string>());
        }
        return out;
    };
    const std::vector<std::string> rows = list(shown.value("rows", Json::array()));
    const std::vector<std::string> expected = list(server["rows"]);
    if (rows != expected) {
        out += "\n    rows: " + std::to_string(rows.size()) + " of the server's " + std::to_string(expected.size());
        for (const auto& row : expected) {
            if (std::find(rows.begin(), rows.end(), row) == rows.end()) {
                out += "\n      missing " + row;
            }
        }
        for (const auto& row : rows) {
            if (std::count(rows.begin(), rows.end(), row) > 1 ||
                std::find(expected.begin(), expected.end(), row) == expected.end()) {
                out += "\n      not the server's or twice " + row;
            }
        }
    }
    for (const char* part : {"days", "totals", "charts"}) {
        if (shown.value(part, Json()) != server[part]) {
            out += std::string("\n    ") + part + ": " + shown.value(part, Json()).dump().substr(0, 300) +
                   "\n      the server's: " + server[part].dump().substr(0, 300);
        }
    }
    return out;
}

unsigned envNumber(const char* name, unsigned fallback) {
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

int localOffsetMinutes() {
    // The charts ask the server for the device's whole hours.
    return QDateTime::currentDateTime().offsetFromUtc() / 3600 * 60;
}

class StatisticsSoak {
public:
    explicit StatisticsSoak(unsigned seed) : _random(seed) {
        _world.server.edit([&](qbtest::ServerState& s) {
            for (int i = 0; i < kFirstCharges; ++i) {
                const qint64 member = chance(0.5) ? _world.aliceMember : _world.bobMember;
                const int kind = chance(0.15) ? 1 : 2;
                s.addCharge(_world.home, member,
                            qbtest::ChargeSeed::of(kind, amount(), kind == 1 ? "income_salary_wage" : "expense_food_lunch",
                                                   kFirstDay.addSecs(std::uniform_int_distribution<qint64>(0, kSpanSeconds)(_random))));
            }
        });
        _port = _world.server.port();
    }

    bool start() {
        _alice = std::make_unique<Peer>(kSoakPeer,
                                        Json{{"root", _world.server.rootUrl()},
                                             {"folder", _aliceDir.path().toStdString()},
                                             {"user", _world.alice},
                                             {"token", _world.aliceToken},
                                             {"home", _world.home},
                                             {"minCents", kAliceMinCents}},
                                        QStringLiteral("StatisticsSoakPeer.Alice"));
        const auto ready = _alice->next();
        if (!ready || !ready->value("ready", false)) {
            ADD_FAILURE() << "Alice did not come up: " << _alice->errors().toStdString();
            return false;
        }
        _bob = std::make_unique<StatsClient>(StatsClient::Setup{q(_world.server.rootUrl()), _bobDir.path(), _world.bob,
                                                                _world.bobToken, _world.home, std::nullopt,
                                                                [this] { _clock.advance(200); }});
        return !::testing::Test::HasFatalFailure();
    }

    // One round; `where` names what it went through (for a failure's message).
    void round(int number, std::string& where) {
        where = "round " + std::to_string(number) + ":";
        if (chance(0.5)) {
            where += " bob-page";
            _bob->scroll();
        }
        if (chance(0.5)) {
            where += " alice-page";
            aliceAsk("scroll");
        }
        const bool replay = chance(0.5);
        _world.server.setReplayOnConnect(replay);
        const double situation = std::uniform_real_distribution<double>(0, 1)(_random);
        const bool aliceAway = situation < 0.2;
        const bool bobAway = situation >= 0.2 && situation < 0.4;
        const bool restart = situation >= 0.4 && situation < 0.55;
        where += replay ? " replay" : " no-replay";
        if (aliceAway) {
            where += " alice-away";
            aliceAsk("away");
        }
        if (bobAway) {
            where += " bob-away";
            _bob->away();
        }
        if (restart) {
            // The server goes down; a change made meanwhile waits in its client's outbox.
            where += " server-down";
            _world.server.stop();
            change(where, false);
            spinMs(std::uniform_int_distribution<int>(0, 600)(_random));
            EXPECT_TRUE(_world.server.start(_port)) << "the port was taken meanwhile";
        }
        for (int i = std::uniform_int_distribution<int>(2, 4)(_random); i > 0; --i) {
            change(where, true);
        }
        if (aliceAway) {
            EXPECT_TRUE(aliceAsk("back").value_or(Json()).value("connected", false)) << "Alice's stream came back";
        }
        if (bobAway) {
            EXPECT_TRUE(_bob->back()) << "Bob's stream came back";
        }
        if (restart) {
            EXPECT_TRUE(_bob->waitRunning([&] { return _bob->connected(); })) << "Bob's stream came back";
            EXPECT_TRUE(waitUntil(
                [&] {
                    const auto state = _alice->ask("state");
                    return state && state->value("connected", false);
                },
                kPeerCapMs))
                << "Alice's stream came back";
        }
        // The round's own changes are on the server before the next one.
        const std::string unsent = unsentWithin();
        EXPECT_TRUE(unsent.empty()) << "changes of the round that never reached the server:" << unsent;
    }

    // Both screens, scrolled to their ends, show the server's figures; the differences otherwise.
    std::string converge() {
        _world.server.clearFailures();
        _world.server.setReplayOnConnect(true);
        EXPECT_TRUE(_bob->toTheEnd()) << "Bob's list reaches its end";
        EXPECT_TRUE(aliceAsk("end").value_or(Json()).value("noMore", false)) << "Alice's list reaches its end";
        std::string difference;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < kSoakCapMs) {
            const auto alice = _alice->ask("state");
            if (!alice || !alice->value("ok", false)) {
                return "Alice did not answer: " + _alice->errors().toStdString();
            }
            const std::string bob = differences(_bob->state(), serverState(_world.server, _world.home, std::nullopt,
                                                                            localOffsetMinutes()));
            const std::string aliceDiffers = differences(
                *alice, serverState(_world.server, _world.home, kAliceMinCents, localOffsetMinutes()));
            difference = (bob.empty() ? "" : "\n  Bob:" + bob) + (aliceDiffers.empty() ? "" : "\n  Alice:" + aliceDiffers);
            if (difference.empty()) {
                return {};
            }
            _bob->waitRunning([] { return false; }, 200);
        }
        return difference;
    }

    void finish() {
        if (_alice) {
            _alice->quit();
        }
        _bob.reset();
    }

private:
    bool chance(double p) { return std::bernoulli_distribution(p)(_random); }
    qint64 amount() { return std::uniform_int_distribution<qint64>(5, 95)(_random) * 100; }
    // A time among the charges, before all of them or after all of them.
    QDateTime someTime() {
        const double where = std::uniform_real_distribution<double>(0, 1)(_random);
        const qint64 seconds = std::uniform_int_distribution<qint64>(0, kSpanSeconds)(_random);
        return where < 0.15   ? kFirstDay.addSecs(-seconds / 10 - 3600)
               : where < 0.3 ? kFirstDay.addSecs(kSpanSeconds + seconds / 10 + 3600)
                              : kFirstDay.addSecs(seconds);
    }
    // A charge the server holds, at random, as its stored JSON: for a deletion none changed in this
    // round (whose change, still on its way, the server would refuse); of member `memId` only when
    // given (an edit that failed on its way is sent again for the member's own charges only).
    std::optional<Json> someCharge(bool toDelete, std::optional<qint64> memId) {
        std::vector<Json> charges;
        for (const Json& message : _world.server.messagesOf(_world.home)) {
            const Json item = message.value("loadData", Json::object()).value("accountingItem", Json());
            const QString guid = q(message.value("guid", std::string()));
            if ((toDelete && (_aliceSends.contains(guid) || _bobSends.contains(guid))) ||
                (memId && message.value("memId", qint64(0)) != *memId)) {
                continue;
            }
            if (item.is_object() && message.value("status", 1) == qbtest::message_status::normal) {
                charges.push_back(message);
            }
        }
        if (charges.empty()) {
            return std::nullopt;
        }
        return charges[std::uniform_int_distribution<std::size_t>(0, charges.size() - 1)(_random)];
    }
    // An amount on the other side of Alice's filter than the charge's.
    qint64 acrossTheFilter(const Json& stored) {
        const qint64 held = qbtest::ChargeOverview::centsOf(stored["loadData"]["accountingItem"]["money"]);
        return held >= kAliceMinCents ? std::uniform_int_distribution<qint64>(5, 29)(_random) * 100
                                      : std::uniform_int_distribution<qint64>(30, 95)(_random) * 100;
    }

    // One change by Alice or Bob: a new charge, a change of a charge (its amount across the filter,
    // perhaps its day) or, with the server up (`serverUp`), a deletion.
    void change(std::string& where, bool serverUp) {
        const bool byAlice = chance(0.5);
        const double what = std::uniform_real_distribution<double>(0, 1)(_random);
        const std::string who = byAlice ? " alice-" : " bob-";
        if (what < 0.35) {
            where += who + "add";
            const int kind = chance(0.15) ? 1 : 2;
            const qint64 money = amount();
            const QDateTime at = someTime();
            const QString guid = byAlice ? q(aliceAsk("add " + std::to_string(money) + " " + std::to_string(kind) + " " +
                                                      std::to_string(at.toMSecsSinceEpoch()))
                                                 .value_or(Json())
                                                 .value("guid", std::string()))
                                         : _bob->add(money, kind, at);
            EXPECT_FALSE(guid.isEmpty()) << where;
            (byAlice ? _aliceSends : _bobSends) << guid;
            return;
        }
        const bool edit = what < 0.8 || !serverUp;
        const auto stored = someCharge(!edit, edit ? std::optional(byAlice ? _world.aliceMember : _world.bobMember)
                                                   : std::nullopt);
        if (!stored) {
            return;
        }
        const QString guid = q(stored->value("guid", std::string()));
        if (edit) {
            const qint64 money = acrossTheFilter(*stored);
            const std::optional<QDateTime> at = chance(0.3) ? std::optional(someTime()) : std::nullopt;
            where += who + (at ? "edit-moved" : "edit");
            const bool taken = byAlice ? aliceAsk("edit " + std::to_string(money) + " " +
                                                  std::to_string(at ? at->toMSecsSinceEpoch() : -1) + " " + stored->dump())
                                             .value_or(Json())
                                             .value("done", false)
                                       : _bob->edit(*stored, money, at);
            EXPECT_TRUE(taken) << where;
            (byAlice ? _aliceSends : _bobSends) << guid;
            return;
        }
        where += who + "delete";
        const bool deleted = byAlice ? aliceAsk("delete " + stored->dump()).value_or(Json()).value("done", false)
                                     : _bob->remove(*stored);
        EXPECT_TRUE(deleted) << where;
    }

    // Whether every send and edit of the round reached the server, within the cap (Bob's time
    // running, so that his retries come); the ones that did not otherwise.
    std::string unsentWithin() {
        std::string unsent;
        _bob->waitRunning([&] {
            return std::all_of(_bobSends.cbegin(), _bobSends.cend(), [&](const QString& guid) { return _bob->sent(guid); });
        });
        for (const QString& guid : _bobSends) {
            unsent += _bob->sent(guid) ? "" : " bob:" + guid.toStdString();
        }
        for (const QString& guid : _aliceSends) {
            if (!waitUntil([&] { return _alice->ask("sent " + guid.toStdString()).value_or(Json()).value("sent", false); },
                           kPeerCapMs)) {
                unsent += " alice:" + guid.toStdString();
            }
        }
        _bobSends.clear();
        _aliceSends.clear();
        return unsent;
    }

    std::optional<Json> aliceAsk(const std::string& command) {
        const auto answer = _alice->ask(command);
        EXPECT_TRUE(answer && answer->value("ok", false)) << command.substr(0, 80) << ": " << _alice->errors().toStdString();
        return answer;
    }

    LogScope _logs{true};
    ChatServer _world;
    FakeClock _clock{QDateTime::currentDateTime()};
    QTemporaryDir _aliceDir;
    QTemporaryDir _bobDir;
    std::unique_ptr<Peer> _alice;
    std::unique_ptr<StatsClient> _bob;
    QStringList _aliceSends;
    QStringList _bobSends;
    std::mt19937 _random;
    int _port = 0;
};

}  // namespace

// Alice's side: the peer process the soak starts, answering its commands on her own clock, which
// runs fast. "scroll" (a page more), "end" (pages until there is no more), "add <cents> <kind>
// <utc ms>" (the guid), "edit <cents> <utc ms or -1> <stored json>" and "delete <stored json>"
// ("done"), "sent <guid>", "away" and "back" (her stream), "state" (what her screen shows).
TEST(StatisticsSoakPeer, Alice) {
    const QByteArray text = qgetenv(kSoakPeer);
    if (text.isEmpty()) {
        GTEST_SKIP() << "the second client of StatisticsSoakTest";
    }
    const Json config = Json::parse(text.toStdString());
    LogScope logs(true);
    overviewLanguage();
    FakeClock clock(QDateTime::currentDateTime());
    QElapsedTimer alive;
    alive.start();
    qint64 advanced = 0;
    const auto runOn = [&] {
        // Her time runs ten times as fast: her retries and her stream's rules come within seconds.
        while (advanced < alive.elapsed() * 10) {
            clock.advance(100);
            advanced += 100;
        }
    };
    StatsClient alice(StatsClient::Setup{q(config["root"].get<std::string>()), q(config["folder"].get<std::string>()),
                                         config["user"].get<qint64>(), config["token"].get<std::string>(),
                                         config["home"].get<qint64>(), config["minCents"].get<qint64>(), runOn});
    peerSay(Json{{"ready", !::testing::Test::HasFailure()}});
    std::string buffer;
    while (alive.elapsed() < 10 * 60 * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        runOn();
        const std::string command = peerNextCommand(buffer);
        if (command == "quit") {
            break;
        }
        if (command.empty()) {
            continue;
        }
        const QString line = q(command);
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        Json answer{{"ok", true}};
        if (verb == QLatin1String("scroll")) {
            answer["asked"] = alice.scroll();
        } else if (verb == QLatin1String("end")) {
            answer["noMore"] = alice.toTheEnd();
        } else if (verb == QLatin1String("add")) {
            answer["guid"] = alice
                                 .add(line.section(QLatin1Char(' '), 1, 1).toLongLong(),
                                      line.section(QLatin1Char(' '), 2, 2).toInt(),
                                      QDateTime::fromMSecsSinceEpoch(line.section(QLatin1Char(' '), 3, 3).toLongLong(),
                                                                     QTimeZone::utc()))
                                 .toStdString();
        } else if (verb == QLatin1String("edit")) {
            const qint64 at = line.section(QLatin1Char(' '), 2, 2).toLongLong();
            answer["done"] = alice.edit(Json::parse(line.section(QLatin1Char(' '), 3).toStdString()),
                                        line.section(QLatin1Char(' '), 1, 1).toLongLong(),
                                        at < 0 ? std::nullopt
                                               : std::optional(QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc())));
        } else if (verb == QLatin1String("delete")) {
            answer["done"] = alice.remove(Json::parse(line.section(QLatin1Char(' '), 1).toStdString()));
        } else if (verb == QLatin1String("sent")) {
            answer["sent"] = alice.sent(line.section(QLatin1Char(' '), 1, 1));
        } else if (verb == QLatin1String("away")) {
            alice.away();
        } else if (verb == QLatin1String("back")) {
            answer["connected"] = alice.back();
        } else if (verb == QLatin1String("state")) {
            const Json state = alice.state();
            for (const auto& [key, value] : state.items()) {
                answer[key] = value;
            }
        } else {
            answer = Json{{"ok", false}, {"unknown", command}};
        }
        peerSay(answer);
    }
}

// Each round draws what happens in it; after the last, both screens show the server's figures for
// their range and filter.
TEST(StatisticsSoakTest, BothScreensShowTheServersFiguresAfterEveryChange) {
    if (qEnvironmentVariableIsSet(kSoakPeer)) {
        GTEST_SKIP() << "the peer";
    }
    overviewLanguage();
    const unsigned seed = envNumber("QB_SOAK_SEED", 20261218);
    const int rounds = int(envNumber("QB_SOAK_ROUNDS", 8));
    StatisticsSoak soak(seed);
    ASSERT_TRUE(soak.start()) << "seed " << seed;
    std::string history;
    for (int round = 1; round <= rounds && !::testing::Test::HasFatalFailure(); ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        std::string where;
        soak.round(round, where);
        history += "\n  " + where;
    }
    const std::string difference = soak.converge();
    EXPECT_TRUE(difference.empty()) << "seed " << seed << ":" << difference;
    if (::testing::Test::HasFailure()) {
        std::cout << "seed " << seed << ", the rounds:" << history << std::endl;
    }
    soak.finish();
}

}  // namespace statistics_soak
