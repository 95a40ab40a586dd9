// A process killed with SIGKILL keeps what flushAll said it committed: right after one flush, and after
// seconds of writes and flushes in a run that started by recovering a damaged file. The tests run this
// executable again as a child (selected by a gtest filter and an environment variable), read what it
// says it has flushed, kill it and open its data folder.
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/stored_box.h"
#include "common/utils/storage/storage_util.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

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
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    // Written after the flush: still only in memory when the kill comes.
    runTask(box->write(QStringLiteral("tail"), QStringLiteral("uncommitted")));
    std::fputs("flushed\n", stdout);
    std::fflush(stdout);
    // Blocks until the parent kills us (or closes our input when it goes away).
    std::getchar();
}

// This executable again, as the child test `filter` on the data folder `folder`.
void startChild(QProcess& child, const char* variable, const QString& folder, const QString& filter) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), folder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
}

// What the child says until it has said `enough`, `ms` have passed or it has ended.
QByteArray readChild(QProcess& child, int ms, const QByteArray& enough = {}) {
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while ((enough.isEmpty() || !output.contains(enough)) && waited.elapsed() < ms &&
           child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    return output;
}

TEST(StorageCrash, CommittedWritesSurviveAKillRightAfterFlushAll) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QProcess child;
    startChild(child, kChildFolderVariable, dir.path(), QStringLiteral("StorageCrashChild.*"));
    ASSERT_TRUE(child.waitForStarted(10000));

    const QByteArray output = readChild(child, 20000, "flushed\n");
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

// ---- a run that began by recovering a damaged file

const char* const kRecoveredFolderVariable = "QB_STORAGE_RECOVERED_CHILD_FOLDER";
// In the damaged file: the recovery makes this box from the rows it reads back.
const QString kRecoveredBox = QStringLiteral("room_values_78");
// Not in the damaged file: opened fresh after the recovery.
const QString kFreshBox = QStringLiteral("room_cache_78");
constexpr int kOldRows = 1000;
constexpr int kKeysPerRound = 40;
// How long the child writes before the parent kills it.
constexpr int kWritingMs = 3000;

QString newKey(int i) {
    return QStringLiteral("new%1").arg(i);
}

// Commits kOldRows rows of kRecoveredBox, then turns the file's last page (rows of that box only) to
// garbage, as a disk fault would.
void writeDamagedDatabase(const QString& folder) {
    {
        auto database = LocalDatabase::forFolder(folder);
        auto box = database->box(kRecoveredBox);
        for (int i = 0; i < kOldRows; ++i) {
            box->put(QStringLiteral("old%1").arg(i), QString(100, QLatin1Char('o')));
        }
        ASSERT_TRUE(database->flushNow());
    }
    QFile file(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    ASSERT_GT(file.size(), 8 * page);
    file.seek(file.size() - page);
    file.write(QByteArray(page, '\xA5'));
}

// Writes rounds of new keys into a recovered box and a fresh one, each round flushed, with pauses
// in which the commit timer runs as well; after each flushAll of the first N keys it says "flushed N",
// or "failed N" and the reason when flushAll reports a failure.
TEST(StorageRecoveredChild, WritesAndFlushesUntilKilled) {
    const QString folder = qEnvironmentVariable(kRecoveredFolderVariable);
    if (folder.isEmpty()) {
        GTEST_SKIP() << "runs only as the child of StorageCrash";
    }
    runTask(StorageUtil::initAsync(folder));
    std::printf("recovered %d\n", StorageUtil::database()->setAsidePath().isEmpty() ? 0 : 1);
    auto recovered = runTask(StorageUtil::openAsync(kRecoveredBox));
    auto fresh = runTask(StorageUtil::openAsync(kFreshBox));
    QElapsedTimer running;
    running.start();
    // Bounded, in case the parent is gone without killing us.
    for (int written = 0; running.elapsed() < 60000;) {
        for (int i = 0; i < kKeysPerRound; ++i, ++written) {
            runTask(recovered->write(newKey(written), written));
            runTask(fresh->write(newKey(written), written));
        }
        const auto flushed = runTask(StorageUtil::flushAll());
        std::printf("%s %d %s\n", flushed ? "flushed" : "failed", written,
                    flushed ? "" : qPrintable(flushed.error()));
        std::fflush(stdout);
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 150) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
}

TEST(StorageCrash, AfterARecoveredStartEveryFlushedKeySurvivesAKill) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeDamagedDatabase(dir.path());

    QProcess child;
    startChild(child, kRecoveredFolderVariable, dir.path(), QStringLiteral("StorageRecoveredChild.*"));
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray output = readChild(child, kWritingMs);
    child.kill();  // SIGKILL: no exit handlers, no destructors
    ASSERT_TRUE(child.waitForFinished(10000));
    output += child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

    int flushed = 0;
    int rounds = 0;
    int failures = 0;
    for (const QByteArray& line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() >= 2 && (words[0] == "flushed" || words[0] == "failed")) {
            flushed = words[1].toInt();
            ++rounds;
            if (words[0] == "failed" && failures++ == 0) {
                ADD_FAILURE() << "flushAll reported a failure: " << line.toStdString();
            }
        }
    }
    ASSERT_TRUE(output.contains("recovered 1\n")) << output.toStdString();
    // Several seconds of rounds, many commits.
    ASSERT_GE(rounds, 5) << output.toStdString();

    runTask(StorageUtil::initAsync(dir.path()));
    EXPECT_TRUE(StorageUtil::database()->setAsidePath().isEmpty()) << "the database was damaged";
    for (const QString& name : {kRecoveredBox, kFreshBox}) {
        SCOPED_TRACE(name.toStdString());
        auto box = runTask(StorageUtil::openAsync(name));
        int missing = 0;
        for (int i = 0; i < flushed; ++i) {
            missing += box->read<int>(newKey(i)) == i ? 0 : 1;
        }
        EXPECT_EQ(missing, 0) << "of " << flushed << " flushed keys";
    }
    StorageUtil::shutdown();
}

}  // namespace
