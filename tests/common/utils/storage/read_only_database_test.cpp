// A data folder whose database can be read but not written: the run shows what the file holds (its
// log's last commits included), refuses to write and says so, and leaves every file of the folder as
// it was, so a later run with the folder writable again finds all of it.
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/storage/stored_box.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <optional>

namespace {

using ::testing::HasSubstr;

const QString kReadOnlyBox = QStringLiteral("room_values_7");
const QString kReadOnlyLocale = QStringLiteral("app.key_locale");
constexpr int kEarlierRows = 300;
constexpr int kLaterRows = 40;

QString readOnlyKey(int i) {
    return QStringLiteral("%1_values").arg(i);
}

QString readOnlyValue(int i) {
    return QStringLiteral("value %1").arg(i);
}

// Every file of a folder by name, with its bytes.
QMap<QString, QByteArray> folderContent(const QString& folder) {
    QMap<QString, QByteArray> content;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        content.insert(name, fileBytes(QDir(folder).filePath(name)));
    }
    return content;
}

class ReadOnlyDatabaseTest : public StorageTestBase {
protected:
    // A data folder in use: rows committed and copied into the file, then later rows committed into
    // the log only. `crashed`: the folder is copied while its database is still open, as a run that
    // ended without closing leaves it; otherwise after the run closed it (the log copied in and gone).
    // `withIndex`: the log's index file comes along.
    static void populate(const QString& source, const QString& target, bool crashed, bool withIndex) {
        {
            auto database = LocalDatabase::forFolder(source);
            auto box = database->box(kReadOnlyBox);
            for (int i = 0; i < kEarlierRows; ++i) {
                box->put(readOnlyKey(i), readOnlyValue(i));
            }
            database->setPreference(kReadOnlyLocale, {PreferenceKind::text, QStringLiteral("en")});
            ASSERT_TRUE(database->flushNow());
        }
        auto database = LocalDatabase::forFolder(source);
        auto box = database->box(kReadOnlyBox);
        for (int i = kEarlierRows; i < kEarlierRows + kLaterRows; ++i) {
            box->put(readOnlyKey(i), readOnlyValue(i));
        }
        ASSERT_TRUE(database->flushNow());
        if (!crashed) {
            database.reset();
        }
        for (const QString& name : QDir(source).entryList(QDir::Files | QDir::Hidden)) {
            if (withIndex || !name.endsWith(QStringLiteral("-shm"))) {
                ASSERT_TRUE(QFile::copy(QDir(source).filePath(name), QDir(target).filePath(name))) << name.toStdString();
            }
        }
        ASSERT_EQ(QFileInfo::exists(databasePath(target) + QStringLiteral("-wal")), crashed);
    }

    // Whether the database shows every row and the preference the folder was given.
    static void expectEverythingShown(LocalDatabase& database) {
        auto box = database.box(kReadOnlyBox);
        int found = 0;
        for (int i = 0; i < kEarlierRows + kLaterRows; ++i) {
            found += box->value(readOnlyKey(i)).as<QString>() == readOnlyValue(i) ? 1 : 0;
        }
        EXPECT_EQ(found, kEarlierRows + kLaterRows);
        EXPECT_EQ(database.preference(kReadOnlyLocale).value_or(PreferenceEntry{}).value.toString(),
                  QStringLiteral("en"));
    }
};

TEST_F(ReadOnlyDatabaseTest, AFolderThatCanOnlyBeReadShowsItsDataRefusesWritesAndStaysAsItWas) {
    const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions writable = readable | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    const QFile::Permissions traversable = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    struct Case {
        const char* name;
        bool crashed;
        bool withIndex;
        QFile::Permissions files;
        QFile::Permissions folder;
    };
    const std::vector<Case> cases = {
        {"a read-only file in a writable folder", false, false, readable, writable | traversable},
        {"a writable file in a read-only folder", false, false, writable, readable | traversable},
        {"a read-only folder and file", false, false, readable, readable | traversable},
        {"a read-only folder a crashed run left, its last commits in the log", true, true, readable,
         readable | traversable},
        {"the same without the log's index file", true, false, readable, readable | traversable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir source;
        QTemporaryDir copy;
        const QString data = copy.path();
        ASSERT_NO_FATAL_FAILURE(populate(source.path(), data, c.crashed, c.withIndex));
        for (const QString& name : QDir(data).entryList(QDir::Files | QDir::Hidden)) {
            QFile::setPermissions(QDir(data).filePath(name), c.files);
        }
        QFile::setPermissions(data, c.folder);
        const QMap<QString, QByteArray> before = folderContent(data);
        {
            AsOrdinaryUser user;
            ScopedRecordingLog log;
            auto database = LocalDatabase::forFolder(data);
            EXPECT_TRUE(database->isReadOnly());
            EXPECT_EQ(database->writeRefusal(), WriteRefusal::readOnly);
            EXPECT_FALSE(database->isPersistent());
            EXPECT_EQ(log->matching(QStringLiteral("cannot write the database")).size(), 1);
            expectEverythingShown(*database);

            // A write lives in memory for the run, and every save says it did not reach the file.
            runTask(StorageUtil::initAsync(data));
            auto box = runTask(StorageUtil::openAsync(kReadOnlyBox));
            runTask(box->write(QStringLiteral("new"), 1));
            database->setPreference(kReadOnlyLocale, {PreferenceKind::text, QStringLiteral("zh")});
            EXPECT_EQ(box->read<int>(QStringLiteral("new")), 1);
            clock.advance(LocalDatabase::kCommitDelayMs);
            for (int attempt = 0; attempt < 2; ++attempt) {
                const auto flushed = runTask(StorageUtil::flushAll());
                ASSERT_FALSE(flushed);
                EXPECT_THAT(flushed.error().toStdString(), HasSubstr("can only be read in this run"));
            }
            EXPECT_TRUE(database->hasPendingChanges());
            StorageUtil::shutdown();
            database.reset();
        }
        EXPECT_EQ(folderContent(data), before) << "no file of the folder changed, none was added";

        // Writable again: the next run has everything the folder held, and nothing of the refused run.
        QFile::setPermissions(data, writable | traversable);
        for (const QString& name : QDir(data).entryList(QDir::Files | QDir::Hidden)) {
            QFile::setPermissions(QDir(data).filePath(name), writable);
        }
        auto database = LocalDatabase::forFolder(data);
        ASSERT_TRUE(database->isPersistent());
        expectEverythingShown(*database);
        EXPECT_FALSE(database->box(kReadOnlyBox)->contains(QStringLiteral("new")));
    }
}

// A file that can be read but not opened for writing is read from a copy whatever the cause; the
// user is told the cause: a full disk and an I/O error as such, a read-only folder only when SQLite
// or the files themselves say so.
TEST(WriteRefusalCause, EachFailureIsNamedByItsCause) {
    struct Case {
        const char* what;
        int code;
        bool writable;
        WriteRefusal cause;
    };
    const std::vector<Case> cases{
        {"a full disk", SQLITE_FULL, true, WriteRefusal::diskFull},
        {"a full disk under a read-only folder", SQLITE_FULL, false, WriteRefusal::diskFull},
        {"a failed write", SQLITE_IOERR_WRITE, true, WriteRefusal::ioError},
        {"a short read", SQLITE_IOERR_SHORT_READ, false, WriteRefusal::ioError},
        {"a read-only file", SQLITE_READONLY, true, WriteRefusal::readOnly},
        {"refused rights", SQLITE_PERM, true, WriteRefusal::readOnly},
        {"not opened in a read-only folder", SQLITE_CANTOPEN, false, WriteRefusal::readOnly},
        {"not opened in a writable folder", SQLITE_CANTOPEN, true, WriteRefusal::other},
        {"out of memory", SQLITE_NOMEM, true, WriteRefusal::other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(writeRefusalOf(SqliteStatus{c.code, QStringLiteral("test")}, c.writable), c.cause);
    }
}

// The rights asked are this process's own: a folder taken away from an ordinary user is not
// writable for it, whatever the real user could do.
TEST(WriteRefusalCause, TheFilesAreWritableByTheRightsInForce) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QString::fromLatin1(LocalDatabase::kFileName));
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther;
    QFile::setPermissions(dir.path(), all);
    QFile::setPermissions(file, all);
    struct Case {
        const char* what;
        QFile::Permissions folder;
        QFile::Permissions files;
        bool writable;
    };
    const std::vector<Case> cases{
        {"both writable", all, all, true},
        {"a read-only folder", all & ~(QFile::WriteOwner | QFile::WriteOther), all, false},
        {"a read-only file", all, all & ~(QFile::WriteOwner | QFile::WriteOther), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::setPermissions(dir.path(), c.folder);
        QFile::setPermissions(file, c.files);
        AsOrdinaryUser user;
        EXPECT_EQ(databaseFilesWritable(file), c.writable);
    }
    QFile::setPermissions(dir.path(), all);
}

}  // namespace
