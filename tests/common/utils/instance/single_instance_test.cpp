/*
 * Checks that one SingleInstance at a time holds the lock of a folder, and that a refused one can
 * ask the holder to come to the front. The lock is a file in the folder, while the request goes
 * over a local socket whose name is derived from the same folder. Waiting for the answer follows
 * the FakeClock. For the crash case the test program starts itself as a child process, which reads
 * the folder from an environment variable.
 */
#include "common/utils/instance/single_instance.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char* const kChildFolderVariable = "QB_INSTANCE_CHILD_FOLDER";

class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString folder() const { return dir.path(); }

    FakeClock clock;
    // A fresh folder for each test gives it a lock file and a server name of its own.
    QTemporaryDir dir;
};

TEST_F(SingleInstanceTest, ASecondCopyOnTheFolderIsRefusedAndBringsTheFirstToTheFront) {
    // Held by pointer so that the test can destroy it halfway and free the folder.
    auto first = std::make_unique<SingleInstance>(folder());
    ASSERT_EQ(first->tryLock(), SingleInstance::Lock::taken);
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QString::fromLatin1(SingleInstance::kLockFileName))));
    QSignalSpy raised(first.get(), &SingleInstance::raiseRequested);

    SingleInstance second(folder());
    // Both objects live in one process, so the lock has to tell instances apart, not just
    // processes.
    EXPECT_EQ(second.tryLock(), SingleInstance::Lock::heldElsewhere);
    EXPECT_FALSE(second.isLocked());
    EXPECT_TRUE(runTask(second.askToRaise()));
    EXPECT_EQ(raised.count(), 1);

    // Once the first copy has gone, the folder is free again.
    first.reset();
    EXPECT_FALSE(runTask(second.askToRaise()));
    EXPECT_EQ(second.tryLock(), SingleInstance::Lock::taken);
}

TEST_F(SingleInstanceTest, ARunningCopyThatDoesNotAnswerKeepsTheNewStartWaitingOneSecondAtMost) {
    // Plays a hung first copy: it takes the connection and never answers.
    QLocalServer hung;
    // On Unix a socket file left under this name would make listen fail.
    QLocalServer::removeServer(SingleInstance::serverName(folder()));
    ASSERT_TRUE(hung.listen(SingleInstance::serverName(folder())));

    SingleInstance second(folder());
    // Starts as true, so the final false can only come from askToRaise.
    bool answered = true;
    bool done = false;
    auto ask = [](SingleInstance* instance, bool* answered, bool* done) -> QCoro::Task<void> {
        *answered = co_await instance->askToRaise();
        *done = true;
    }(&second, &answered, &done);
    // Waits up to 20 × 50 ms of real time for the connection. The fake clock stands still
    // meanwhile.
    for (int i = 0; i < 20 && !hung.hasPendingConnections(); ++i) {
        hung.waitForNewConnection(50);
    }
    EXPECT_TRUE(hung.hasPendingConnections());
    // One millisecond before the limit the call still waits, and the next one ends it.
    clock.advance(SingleInstance::kAnswerTimeoutMs - 1);
    EXPECT_FALSE(done);
    clock.advance(1);
    EXPECT_TRUE(done);
    EXPECT_FALSE(answered);
}

TEST(SingleInstanceClaim, OneClaimPerProcessAndFolder) {
    // A claim lasts as long as the application object; its folder has to outlive that.
    static QTemporaryDir claimed;
    auto claim = SingleInstance::claim(claimed.path());
    ASSERT_NE(claim, nullptr);
    EXPECT_TRUE(claim->isLocked());
    EXPECT_EQ(SingleInstance::claim(claimed.path()), claim);
    // The path is spelled differently but names the same folder, so it has to give the same claim.
    EXPECT_EQ(SingleInstance::claim(claimed.path() + QStringLiteral("/.")), claim);
    EXPECT_EQ(SingleInstance(claimed.path()).tryLock(), SingleInstance::Lock::heldElsewhere);
}

// The child takes the lock and dies without releasing it, as a crashed copy would.
TEST(SingleInstanceChild, TakesTheLockAndDies) {
    const QString folder = qEnvironmentVariable(kChildFolderVariable);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of SingleInstanceTest";
    }
    SingleInstance instance(folder);
    // _Exit skips destructors, so nothing releases the lock. Exit code 0 tells the parent that the
    // lock was really taken.
    std::_Exit(instance.tryLock() == SingleInstance::Lock::taken ? 0 : 3);
}

TEST_F(SingleInstanceTest, TheLockOfACopyThatCrashedIsTakenOver) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolderVariable), folder());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SingleInstanceChild.*")});
    ASSERT_TRUE(child.waitForFinished(20000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    // The file is still there, so the new instance takes over a stale lock rather than an empty
    // folder.
    ASSERT_TRUE(QFile::exists(QDir(folder()).filePath(QString::fromLatin1(SingleInstance::kLockFileName))));

    SingleInstance next(folder());
    EXPECT_EQ(next.tryLock(), SingleInstance::Lock::taken);
}

}  // namespace
