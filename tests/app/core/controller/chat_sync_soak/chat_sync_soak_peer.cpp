// Alice's side of the two-process soak: the peer process the soak starts, which answers its
// commands on her own clock.

#include "tests/app/core/controller/chat_sync_soak/sync_client.h"

#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"

#include <QDir>

using namespace chat_test;

namespace sync_soak {

// ---- Alice, in the peer process

// "post <ledger> <text>" and "charge <ledger> <cents>" (the guid at once), "edit <ledger> <guid>
// <cents>", "recall <ledger> <guid>" ("done": whether the server took it), "sent <ledger> <guid>",
// "restart", "down" and "up" (her application ends, and starts again), "state <ledger>..." (whether
// her stream is connected, and each ledger's list after paging back to its first page), "shown
// <ledger>..." (each ledger's list as her loads left it, without paging back) and "loaded <ledger>"
// (whether a list answer of the server came for it since her start).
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
        const QString& verb = words.value(0);
        const qint64 ledger = words.value(1).toLongLong();
        if (verb != QLatin1String("up") && !alice) {
            answer = Json{{"ok", false}, {"down", command}};
        } else if (verb == QLatin1String("post")) {
            answer["guid"] = alice->post(ledger, words.mid(2).join(QLatin1Char(' '))).toStdString();
        } else if (verb == QLatin1String("charge")) {
            answer["guid"] = alice->charge(ledger, words.value(2).toLongLong()).toStdString();
        } else if (verb == QLatin1String("edit")) {
            answer["done"] = alice->edit(ledger, words.value(2), words.value(3).toLongLong());
        } else if (verb == QLatin1String("recall")) {
            answer["done"] = alice->recall(ledger, words.value(2));
        } else if (verb == QLatin1String("sent")) {
            answer["sent"] = alice->sent(ledger, words.value(2));
        } else if (verb == QLatin1String("restart") || verb == QLatin1String("down")) {
            alice.reset();
            if (verb == QLatin1String("restart")) {
                alice = std::make_unique<SoakRun>(root, folder, user, token);
            }
        } else if (verb == QLatin1String("up")) {
            alice = std::make_unique<SoakRun>(root, folder, user, token);
        } else if (verb == QLatin1String("state")) {
            answer["connected"] = alice->connected();
            Json lists = Json::object();
            for (const QString& id : words.mid(1)) {
                alice->pageBack(id.toLongLong(), clock);
                lists[id.toStdString()] = alice->listOf(id.toLongLong());
            }
            answer["lists"] = std::move(lists);
        } else if (verb == QLatin1String("shown")) {
            Json lists = Json::object();
            for (const QString& id : words.mid(1)) {
                lists[id.toStdString()] = alice->listOf(id.toLongLong());
            }
            answer["lists"] = std::move(lists);
        } else if (verb == QLatin1String("loaded")) {
            answer["loaded"] = alice->loaded(ledger);
        } else {
            answer = Json{{"ok", false}, {"unknown", command}};
        }
        peerSay(answer);
    }
    alice.reset();
}

}  // namespace sync_soak
