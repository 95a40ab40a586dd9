// Opening and committing the local database when the file is damaged, unreadable, read-only, locked by
// another process or on a full disk. Only damage sets the file aside; every other failure keeps it as
// it is, logs SQLite's own error and lets the run go on in memory.
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/stored_box.h"
#include "tests/common/utils/storage/storage_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

const QString kBox = QStringLiteral("room_values_1");
const QString kLocaleKey = QStringLiteral("app.key_locale");
constexpr int kRows = 1040;
constexpr DatabaseOptions kQuickBusy{50, 0};

QString rowKey(int i) {
    return QStringLiteral("%1_values").arg(i);
}

// While it lives, file access is that of an ordinary user: root reads and writes any file, so a
// permission test run as root would test nothing.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (::geteuid() == 0) {
            _wasRoot = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        }
    }
    ~AsOrdinaryUser() {
        if (_wasRoot) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool _wasRoot = false;
};

// Whatever keeps the database from being used while it lives, and gives it back when it goes.
class Obstacle {
public:
    virtual ~Obstacle() = default;
};

class FilePermissions : public Obstacle {
public:
    // The folder is open to everyone (for the ordinary user of a root run); the file has `permissions`.
    FilePermissions(const QString& folder, QFile::Permissions permissions) : _path(databasePath(folder)) {
        _saved = QFile::permissions(_path);
        QFile::setPermissions(folder, QFile::Permissions(0x7777));
        QFile::setPermissions(_path, permissions);
        _user.emplace();
    }
    ~FilePermissions() override {
        _user.reset();
        QFile::setPermissions(_path, _saved);
    }

private:
    QString _path;
    QFile::Permissions _saved;
    std::optional<AsOrdinaryUser> _user;
};

class HeldLock : public Obstacle {
public:
    HeldLock(const QString& folder, const char* sql) : _db(folder) { EXPECT_EQ(_db.exec(sql), QString()); }

private:
    RawConnection _db;
};

class DatabaseFailureTest : public StorageTestBase {
protected:
    // A database of kRows rows and one preference, committed and closed.
    void writeSample() { writeSample(folder()); }
    void writeSample(const QString& folder) {
        auto database = LocalDatabase::forFolder(folder);
        auto box = database->box(kBox);
        for (int i = 0; i < kRows; ++i) {
            box->put(rowKey(i), QStringLiteral("value %1").arg(i));
        }
        database->setPreference(kLocaleKey, {PreferenceKind::text, QStringLiteral("en")});
        ASSERT_TRUE(database->flushNow());
    }

    // The box "_common_" with one row, kBox with kRows long rows and one preference, committed and
    // closed; then the last page, which holds rows of kBox only, overwritten with garbage. The file
    // header, the schema, "_common_" and the preferences stay whole.
    void writeBigBoxWithAGarbagePage() {
        {
            auto database = LocalDatabase::forFolder(folder());
            database->box(QStringLiteral("_common_"))->put(QStringLiteral("_iconlist"), QStringLiteral("icons"));
            auto box = database->box(kBox);
            for (int i = 0; i < kRows; ++i) {
                box->put(rowKey(i), QString(100, QLatin1Char('v')));
            }
            database->setPreference(kLocaleKey, {PreferenceKind::text, QStringLiteral("en")});
            ASSERT_TRUE(database->flushNow());
        }
        QFile file(databasePath(folder()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 page = 4096;
        ASSERT_GT(file.size(), 8 * page);
        file.seek(file.size() - page);
        file.write(QByteArray(page, '\xA5'));
    }

    // A new run finds every row of the sample, in a healthy file.
    void expectSampleIntact() { expectSampleIntact(folder()); }
    void expectSampleIntact(const QString& folder) {
        auto database = LocalDatabase::forFolder(folder);
        EXPECT_TRUE(database->isPersistent());
        EXPECT_TRUE(database->setAsidePath().isEmpty());
        auto box = database->box(kBox);
        int found = 0;
        for (int i = 0; i < kRows; ++i) {
            found += box->value(rowKey(i)).as<QString>() == QStringLiteral("value %1").arg(i) ? 1 : 0;
        }
        EXPECT_EQ(found, kRows);
        EXPECT_EQ(database->preference(kLocaleKey).value_or(PreferenceEntry{}).value.toString(), QStringLiteral("en"));
    }
};

TEST_F(DatabaseFailureTest, OtherFailuresKeepTheFileLogSqlitesErrorAndRunInMemory) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Obstacle>(const QString& folder)> obstruct;
        const char* error;
        std::function<void(const QString& folder)> prepare = [](const QString&) {};
    };
    const std::vector<Case> cases = {
        {"unreadable file",
         [](const QString& f) { return std::make_unique<FilePermissions>(f, QFile::Permissions()); },
         "unable to open database file"},
        {"read-only file",
         [](const QString& f) {
             return std::make_unique<FilePermissions>(f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         "readonly database"},
        {"another process holds an exclusive lock",
         [](const QString& f) {
             return std::make_unique<HeldLock>(f, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");
         },
         "database is locked"},
        {"another process reads while the file is switched to WAL",
         [](const QString& f) { return std::make_unique<HeldLock>(f, "BEGIN; SELECT count(*) FROM box_entries;"); },
         "database is locked",
         [](const QString& f) { EXPECT_EQ(RawConnection(f).exec("PRAGMA journal_mode=DELETE"), QString()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString folder = caseDir.path();
        writeSample(folder);
        c.prepare(folder);
        const QByteArray before = fileBytes(databasePath(folder));
        ASSERT_FALSE(before.isEmpty());
        {
            ScopedRecordingLog log;
            auto obstacle = c.obstruct(folder);
            auto database = LocalDatabase::forFolder(folder, kQuickBusy);

            EXPECT_FALSE(database->isPersistent());
            EXPECT_TRUE(database->setAsidePath().isEmpty());
            EXPECT_THAT(database->lastError().toStdString(), HasSubstr(c.error));
            const QStringList logged = log->matching(QStringLiteral("cannot use the database"));
            ASSERT_EQ(logged.size(), 1);
            EXPECT_TRUE(logged.first().startsWith(QStringLiteral("e: ")));
            EXPECT_THAT(logged.first().toStdString(), HasSubstr(c.error));

            // The run goes on: values live in memory and flushing has nothing to fail on.
            auto box = database->box(kBox);
            box->put(QStringLiteral("new"), 1);
            EXPECT_EQ(box->value(QStringLiteral("new")).as<int>(), 1);
            EXPECT_TRUE(database->flushNow());
            EXPECT_FALSE(database->hasPendingChanges());
        }
        EXPECT_EQ(fileBytes(databasePath(folder)), before);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        EXPECT_TRUE(files.filter(QStringLiteral("damaged")).isEmpty()) << files.join(' ').toStdString();
        expectSampleIntact(folder);
    }
}

TEST_F(DatabaseFailureTest, ANewDatabaseOnAFullDiskRunsInMemoryWithoutSettingAnythingAside) {
    ScopedRecordingLog log;
    auto database = LocalDatabase::forFolder(folder(), {50, 1});
    EXPECT_FALSE(database->isPersistent());
    EXPECT_TRUE(database->setAsidePath().isEmpty());
    EXPECT_THAT(database->lastError().toStdString(), HasSubstr("database or disk is full"));
    EXPECT_EQ(log->matching(QStringLiteral("cannot use the database")).size(), 1);

    database->setPreference(kLocaleKey, {PreferenceKind::text, QStringLiteral("zh")});
    EXPECT_EQ(database->preference(kLocaleKey).value_or(PreferenceEntry{}).value.toString(), QStringLiteral("zh"));
}

TEST_F(DatabaseFailureTest, ACommitOnAFullDiskKeepsTheChangesPendingAndTheFileIntact) {
    writeSample();
    std::vector<QString> reported;
    ScopedService<GuardedZone::Handler> zone(std::make_shared<GuardedZone::Handler>(GuardedZone::Handler{
        [&](std::exception_ptr error, const QString&) { reported.push_back(GuardedZone::describe(error)); }}));
    {
        ScopedRecordingLog log;
        // The file may not grow: the disk is full.
        auto database = LocalDatabase::forFolder(folder(), {50, 1});
        ASSERT_TRUE(database->isPersistent());
        auto box = database->box(kBox);
        EXPECT_EQ(box->size(), kRows);
        for (int i = 0; i < 500; ++i) {
            box->put(QStringLiteral("more %1").arg(i), QString(200, QLatin1Char('x')));
        }
        EXPECT_FALSE(database->flushNow());
        EXPECT_FALSE(database->flushNow());
        EXPECT_TRUE(database->hasPendingChanges());
        EXPECT_TRUE(database->setAsidePath().isEmpty());
        EXPECT_THAT(database->lastError().toStdString(), HasSubstr("database or disk is full"));
        EXPECT_EQ(log->matching(QStringLiteral("commit to")).size(), 2);
        // One report for a run of failures, not one per attempt.
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_THAT(reported.front().toStdString(), HasSubstr("database or disk is full"));
    }
    expectSampleIntact();
}

TEST_F(DatabaseFailureTest, AFileThatIsNotADatabaseIsSetAsideAndANewOneStarted) {
    const QByteArray garbage = QByteArray("not a database at all ").repeated(300);
    {
        QFile file(databasePath(folder()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    ScopedRecordingLog log;
    {
        auto database = LocalDatabase::forFolder(folder());
        EXPECT_TRUE(database->isPersistent());
        const QString aside = database->setAsidePath();
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(fileBytes(aside), garbage);
        EXPECT_THAT(database->lastError().toStdString(), HasSubstr("file is not a database"));
        EXPECT_EQ(log->matching(QStringLiteral("is damaged")).size(), 1);
        database->box(kBox)->put(QStringLiteral("k"), 7);
    }
    auto database = LocalDatabase::forFolder(folder());
    EXPECT_TRUE(database->setAsidePath().isEmpty());
    EXPECT_EQ(database->box(kBox)->value(QStringLiteral("k")).as<int>(), 7);
}

TEST_F(DatabaseFailureTest, DamageFoundWhileLoadingABoxMovesWhatTheRunHoldsIntoANewFile) {
    writeBigBoxWithAGarbagePage();

    ScopedRecordingLog log;
    {
        auto database = LocalDatabase::forFolder(folder());
        ASSERT_TRUE(database->isPersistent());
        EXPECT_EQ(database->box(QStringLiteral("_common_"))->value(QStringLiteral("_iconlist")).as<QString>(),
                  QStringLiteral("icons"));
        EXPECT_TRUE(database->setAsidePath().isEmpty());

        auto box = database->box(kBox);
        EXPECT_FALSE(database->setAsidePath().isEmpty());
        EXPECT_THAT(database->lastError().toStdString(), HasSubstr("malformed"));
        EXPECT_TRUE(database->isPersistent());
        EXPECT_LT(box->size(), kRows);
        database->box(kBox)->put(QStringLiteral("after"), 1);
    }
    EXPECT_EQ(log->matching(QStringLiteral("is damaged")).size(), 1);

    auto database = LocalDatabase::forFolder(folder());
    EXPECT_TRUE(database->setAsidePath().isEmpty());
    EXPECT_EQ(database->box(QStringLiteral("_common_"))->value(QStringLiteral("_iconlist")).as<QString>(),
              QStringLiteral("icons"));
    EXPECT_EQ(database->box(kBox)->value(QStringLiteral("after")).as<int>(), 1);
    EXPECT_EQ(database->preference(kLocaleKey).value_or(PreferenceEntry{}).value.toString(), QStringLiteral("en"));
    EXPECT_EQ(RawConnection(folder()).rows("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
}

// A garbage page that no statement of the run reads (a box the run never opens) would let the run go
// on with a corrupt file: the check of every page shortly after opening finds it, and it counts as
// damage like any other.
TEST_F(DatabaseFailureTest, AGarbagePageNoStatementReadsIsFoundByTheCheckAfterOpening) {
    const QString common = QStringLiteral("_common_");
    writeBigBoxWithAGarbagePage();

    ScopedRecordingLog log;
    {
        auto database = LocalDatabase::forFolder(folder());
        ASSERT_TRUE(database->isPersistent());
        EXPECT_EQ(database->box(common)->value(QStringLiteral("_iconlist")).as<QString>(), QStringLiteral("icons"));
        database->box(common)->put(QStringLiteral("late"), 1);
        ASSERT_TRUE(database->flushNow());
        EXPECT_TRUE(database->setAsidePath().isEmpty());

        clock.advance(LocalDatabase::kIntegrityCheckDelayMs);
        EXPECT_FALSE(database->setAsidePath().isEmpty());
        EXPECT_TRUE(database->isPersistent());
        EXPECT_EQ(log->matching(QStringLiteral("is damaged")).size(), 1);
    }

    auto database = LocalDatabase::forFolder(folder());
    EXPECT_TRUE(database->setAsidePath().isEmpty());
    EXPECT_EQ(database->box(common)->value(QStringLiteral("_iconlist")).as<QString>(), QStringLiteral("icons"));
    EXPECT_EQ(database->box(common)->value(QStringLiteral("late")).as<int>(), 1);
    EXPECT_EQ(RawConnection(folder()).rows("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    // A healthy file passes its check.
    clock.advance(LocalDatabase::kIntegrityCheckDelayMs);
    EXPECT_TRUE(database->setAsidePath().isEmpty());
    EXPECT_EQ(log->matching(QStringLiteral("is damaged")).size(), 1);
}

}  // namespace
