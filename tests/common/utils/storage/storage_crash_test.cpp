// A process killed with SIGKILL right after flushAll keeps what flushAll committed. The test runs this
// executable again as a child (selected by a gtest filter and an environment variable), waits for it to
// say it has flushed, kills it and opens its data folder.
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char* const kChildFolderVariable = "QB_STORAGE_CRASH_CHILD_FOLDER";
const QString kCrashBox = QStringLiteral("room_values_77");
constexpr int kCommittedKeys = 200;

TEST(StorageCrashChild, WritesFlushesAndWaitsToBeKilled) {
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of StorageCrash";
    }
    runTask(StorageUtil::initAsync(folder));
    auto box = runTask(StorageUtil::openAsync(kCrashBox));
    for (int i = 0; i < kCommittedKeys; ++i) {
        runTask(box->write(QStringLiteral("key%1").arg(i), QStringLiteral("value %1").arg(i)));
    }
    runTask(StorageUtil::flushAll());
    // Written after the flush: still only in memory when the kill comes.
    runTask(box->write(QStringLiteral("tail"), QStringLiteral("uncommitted")));
    std::fputs("flushed\n", stdout);
    std::fflush(stdout);
    // Blocks until the parent kills us (or closes our input when it goes away).
    std::getchar();
}

TEST(StorageCrash, CommittedWritesSurviveAKillRightAfterFlushAll) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolderVariable), dir.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StorageCrashChild.*")});
    ASSERT_TRUE(child.waitForStarted(10000));

    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (!output.contains("flushed\n") && waited.elapsed() < 20000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(200);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("flushed\n")) << output.toStdString() << child.readAllStandardError().toStdString();

    child.kill();  // SIGKILL: no exit handlers, no destructors
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    runTask(StorageUtil::initAsync(dir.path()));
    EXPECT_TRUE(StorageUtil::database()->setAsidePath().isEmpty()) << "the database was damaged";
    auto box = runTask(StorageUtil::openAsync(kCrashBox));
    for (int i = 0; i < kCommittedKeys; ++i) {
        EXPECT_EQ(box->read<QString>(QStringLiteral("key%1").arg(i)), QStringLiteral("value %1").arg(i));
    }
    StorageUtil::shutdown();
}

}  // namespace
