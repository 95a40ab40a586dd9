// A client killed at any moment loses no queued charge and doubles none: a child process (this test
// program in child mode) queues charges and reports each one the queue accepted, the test kills it
// with SIGKILL at a random moment, starts the client again on the same data and lets it drain.

#include "tests/app/core/controller/chat/chat_world.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <set>

using namespace chat_test;

namespace {

const char* const kChildRoot = "QB_CHAT_CHILD_ROOT";
const char* const kChildDir = "QB_CHAT_CHILD_DIR";
const char* const kChildUser = "QB_CHAT_CHILD_USER";
const char* const kChildToken = "QB_CHAT_CHILD_TOKEN";
const char* const kChildFamily = "QB_CHAT_CHILD_FAMILY";

// The child: opens the ledger and queues a charge every few milliseconds until it is killed (or
// five seconds passed), printing "QUEUED <guid>" for each charge the queue accepted.
TEST(ChatQueueChild, Run) {
    if (!qEnvironmentVariableIsSet(kChildRoot)) {
        GTEST_SKIP() << "runs only as the child of ChatQueueKill";
    }
    const qint64 familyId = qEnvironmentVariable(kChildFamily).toLongLong();
    ChatClient client(qEnvironmentVariable(kChildRoot), qEnvironmentVariable(kChildDir),
                      qEnvironmentVariable(kChildUser).toLongLong(), qEnvironmentVariable(kChildToken).toStdString());
    EXPECT_TRUE(runTask(client.chat->sync().init()));
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    auto room = client.chat->openFamily(familyId, nullptr);
    ASSERT_NE(room, nullptr);
    std::printf("READY\n");
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    qint64 cents = 100;
    while (timer.elapsed() < 5000) {
        auto message = room->room()->newOwnMessage(QStringLiteral("kill test"), testCharge(cents++));
        if (message) {
            const QString guid = message->guid();
            startSend(client.chat->sendQueue().send(room->room(), std::move(*message)));
            std::printf("QUEUED %s\n", qPrintable(guid));
            std::fflush(stdout);
        }
        spinMs(3);
    }
}

TEST(ChatQueueKill, EveryChargeTheQueueAcceptedReachesTheServerOnceOrStaysPending) {
    ChatServer world;
    QTemporaryDir dir;
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator random(seed);
    std::set<QString> reported;

    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kChildRoot, q(world.server.rootUrl()));
        environment.insert(kChildDir, dir.path());
        environment.insert(kChildUser, QString::number(world.alice));
        environment.insert(kChildToken, q(world.aliceToken));
        environment.insert(kChildFamily, QString::number(world.home));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ChatQueueChild.Run")});
        ASSERT_TRUE(child.waitForStarted(5000));
        QByteArray output;
        const auto readOutput = [&] { output += child.readAllStandardOutput(); };
        ASSERT_TRUE(waitUntil(
            [&] {
                readOutput();
                return output.contains("READY");
            },
            15000));
        // Killed at a random moment while it queues and sends.
        const int killAfterMs = int(random.bounded(5, 400));
        QElapsedTimer timer;
        timer.start();
        waitUntil([&] { return timer.elapsed() >= killAfterMs; }, killAfterMs + 100);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(5000));
        readOutput();
        // Only complete lines count: a report cut by the kill was not made.
        const QList<QByteArray> lines = output.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].startsWith("QUEUED ")) {
                reported.insert(QString::fromLatin1(lines[i].mid(7)));
            }
        }

        // The next start: the cut-off sends count as failed and drain one by one.
        ChatClient client(world, dir.path());
        EXPECT_TRUE(runTask(client.chat->sync().init()));
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
        client.chat->sendQueue().trySendFailedMessage(world.home);
        const auto drained = [&] {
            if (!client.chat->sendQueue().sendingGuids().isEmpty()) {
                return false;
            }
            for (const ChatMessageItem& m : client.list(world.home)) {
                if (m.isSender().value_or(false) && m.sendStatus() != ChatSendStatus::success) {
                    return false;
                }
            }
            return true;
        };
        ASSERT_TRUE(waitUntil(drained, 20000));
        for (const QString& guid : reported) {
            const int stored = world.storedOf(guid);
            const auto status = client.statusOf(world.home, guid);
            EXPECT_TRUE(stored == 1 || (stored == 0 && status && *status != ChatSendStatus::success))
                << guid.toStdString() << " stored " << stored;
        }
    }
    EXPECT_GT(reported.size(), 20U);
    // No charge twice on the server.
    std::map<std::string, int> counts;
    for (const Json& message : world.server.messagesOf(world.home)) {
        ++counts[message.value("guid", std::string())];
    }
    for (const auto& [guid, count] : counts) {
        EXPECT_EQ(count, 1) << guid;
    }
}

}  // namespace
