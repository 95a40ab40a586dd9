// Opening and committing the local database when the file is damaged, unreadable, locked by another
// process or on a full disk. Only damage sets the file aside; every other failure keeps it as it is,
// logs SQLite's own error and lets the run go on in memory. (A file that can be read but not written:
// read_only_database_test.cpp.)
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/stored_box.h"
#include "tests/common/utils/storage/storage_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <thread>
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

            // The run goes on: values live in memory, and a flush says they did not reach the file.
            auto box = database->box(kBox);
            box->put(QStringLiteral("new"), 1);
            EXPECT_EQ(box->value(QStringLiteral("new")).as<int>(), 1);
            EXPECT_FALSE(database->flushNow());
            EXPECT_TRUE(database->hasPendingChanges());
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

// A garbage page is found before anything is read: the run neither reads from nor writes into the
// damaged file. The file is set aside exactly as it was, and the new one holds every row that can still
// be read, that is all but those on the garbage page.
TEST_F(DatabaseFailureTest, AGarbagePageIsFoundBeforeTheFirstReadAndEveryReadableRowIsKept) {
    const QString common = QStringLiteral("_common_");
    writeBigBoxWithAGarbagePage();
    const QByteArray damaged = fileBytes(databasePath(folder()));

    ScopedRecordingLog log;
    qsizetype kept = 0;
    {
        auto database = LocalDatabase::forFolder(folder());
        ASSERT_TRUE(database->isPersistent());
        const QString aside = database->setAsidePath();
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_EQ(fileBytes(aside), damaged);
        EXPECT_THAT(database->lastError().toStdString(), HasSubstr("quick_check"));
        EXPECT_EQ(log->matching(QStringLiteral("is damaged")).size(), 1);
        EXPECT_EQ(database->box(common)->value(QStringLiteral("_iconlist")).as<QString>(), QStringLiteral("icons"));
        EXPECT_EQ(database->preference(kLocaleKey).value_or(PreferenceEntry{}).value.toString(), QStringLiteral("en"));
        auto box = database->box(kBox);
        kept = box->size();
        // A page holds some 30 of these rows.
        EXPECT_LT(kept, kRows);
        EXPECT_GE(kept, kRows - 40);
        for (const QString& key : box->keys()) {
            EXPECT_EQ(box->value(key).as<QString>(), QString(100, QLatin1Char('v'))) << key.toStdString();
        }
        box->put(QStringLiteral("after"), 1);
    }
    EXPECT_EQ(log->matching(QStringLiteral("is damaged")).size(), 1);

    auto database = LocalDatabase::forFolder(folder());
    EXPECT_TRUE(database->setAsidePath().isEmpty());
    EXPECT_EQ(database->box(common)->value(QStringLiteral("_iconlist")).as<QString>(), QStringLiteral("icons"));
    EXPECT_EQ(database->box(kBox)->size(), kept + 1);
    EXPECT_EQ(database->box(kBox)->value(QStringLiteral("after")).as<int>(), 1);
    EXPECT_EQ(database->preference(kLocaleKey).value_or(PreferenceEntry{}).value.toString(), QStringLiteral("en"));
    EXPECT_EQ(RawConnection(folder()).rows("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
}

// The boxes a recovery makes while the database opens are linked to it like any other: writes after the
// first commit reach the new file too.
TEST_F(DatabaseFailureTest, ABoxReadBackFromADamagedFileKeepsCommittingItsWrites) {
    writeBigBoxWithAGarbagePage();
    {
        auto database = LocalDatabase::forFolder(folder());
        ASSERT_FALSE(database->setAsidePath().isEmpty());
        auto box = database->box(kBox);
        box->put(QStringLiteral("a"), 1);
        ASSERT_TRUE(database->flushNow());
        clock.advance(1000);
        box->put(QStringLiteral("b"), 2);
        EXPECT_TRUE(database->hasPendingChanges());
        ASSERT_TRUE(database->flushNow());
    }
    auto database = LocalDatabase::forFolder(folder());
    EXPECT_EQ(database->box(kBox)->value(QStringLiteral("a")).as<int>(), 1);
    EXPECT_EQ(database->box(kBox)->value(QStringLiteral("b")).as<int>(), 2);
}

// A page of garbage at the end of a long value's overflow chain: SQLite reads the value back without an
// error, its tail random bytes. The new file gets every intact row and preference, and none of the
// damaged ones.
TEST_F(DatabaseFailureTest, SalvageLeavesOutValuesThatAPageOfGarbageDamaged) {
    constexpr int kLongRows = 12;
    const QString longPreference = QStringLiteral("app.key_draft");
    auto longValue = [](int i) { return QStringLiteral("row %1 ").arg(i) + QString(12000, u'x') + u'|' + rowKey(i); };
    const QString preferenceText = QStringLiteral("draft ") + QString(12000, u'y') + QStringLiteral("|draft end");
    struct Case {
        const char* what;
        // Found only on the last page of the damaged value's chain.
        QString tail;
    };
    const std::vector<Case> cases = {{"a box value", QLatin1Char('|') + rowKey(7) + QLatin1Char('"')},
                                     {"a text preference", QStringLiteral("|draft end")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = dir.filePath(QString::fromLatin1(c.what));
        {
            auto database = LocalDatabase::forFolder(folder);
            auto box = database->box(kBox);
            for (int i = 0; i < kLongRows; ++i) {
                box->put(rowKey(i), longValue(i));
            }
            database->setPreference(kLocaleKey, {PreferenceKind::text, QStringLiteral("en")});
            database->setPreference(longPreference, {PreferenceKind::text, preferenceText});
            ASSERT_TRUE(database->flushNow());
        }
        {
            QFile file(databasePath(folder));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            const QByteArray bytes = file.readAll();
            const qint64 page = 4096;
            const qint64 at = bytes.indexOf(c.tail.toUtf8());
            ASSERT_GE(at, 0);
            ASSERT_EQ(at / page, (at + c.tail.size() - 1) / page);
            QByteArray garbage(page, '\0');
            std::mt19937 random(20240301);
            for (char& byte : garbage) {
                byte = static_cast<char>(random() & 0xff);
            }
            file.seek(at / page * page);
            file.write(garbage);
        }

        ScopedRecordingLog log;
        const bool boxDamaged = c.tail.startsWith(u'|' + rowKey(7));
        {
            auto database = LocalDatabase::forFolder(folder);
            ASSERT_FALSE(database->setAsidePath().isEmpty());
            auto box = database->box(kBox);
            EXPECT_EQ(box->size(), boxDamaged ? kLongRows - 1 : kLongRows);
            for (int i = 0; i < kLongRows; ++i) {
                if (boxDamaged && i == 7) {
                    EXPECT_FALSE(box->contains(rowKey(i)));
                } else {
                    EXPECT_EQ(box->value(rowKey(i)).as<QString>(), longValue(i)) << i;
                }
            }
            EXPECT_EQ(database->preference(kLocaleKey).value_or(PreferenceEntry{}).value.toString(), QStringLiteral("en"));
            EXPECT_EQ(database->preference(longPreference).has_value(), boxDamaged);
            EXPECT_EQ(log->matching(QStringLiteral("left out")).size(), 2);
        }
        // What the new file holds.
        const QMap<QString, QString> committed = committedRows(folder);
        EXPECT_EQ(committed.size(), kLongRows + 2 - 1);
        for (int i = 0; i < kLongRows; ++i) {
            const QString key = kBox + u'/' + rowKey(i);
            if (boxDamaged && i == 7) {
                EXPECT_FALSE(committed.contains(key));
            } else {
                EXPECT_EQ(committed.value(key), u'"' + longValue(i) + u'"') << i;
            }
        }
        EXPECT_EQ(committed.contains(QStringLiteral("preferences/") + longPreference), boxDamaged);
    }
}

// Damage that a statement meets later (a page turned to garbage on the disk after the check, met by a
// commit) is handled the same way: the file and its write-ahead log are set aside exactly as they are,
// and nothing that can still be read is lost, a box the run never opened included.
TEST_F(DatabaseFailureTest, DamageAStatementMeetsLaterKeepsTheFileAsItIsAndLosesNothingReadable) {
    const QString unopened = QStringLiteral("zz_unopened");
    constexpr int kUnopened = 300;
    {
        auto database = LocalDatabase::forFolder(folder());
        auto box = database->box(kBox);
        for (int i = 0; i < kRows; ++i) {
            box->put(rowKey(i), QString(100, QLatin1Char('v')));
        }
        auto other = database->box(unopened);
        for (int i = 0; i < kUnopened; ++i) {
            other->put(rowKey(i), QStringLiteral("u%1").arg(i));
        }
        ASSERT_TRUE(database->flushNow());
    }
    const QString path = databasePath(folder());
    auto database = LocalDatabase::forFolder(folder());
    ASSERT_TRUE(database->setAsidePath().isEmpty());
    auto box = database->box(kBox);
    ASSERT_EQ(box->size(), kRows);

    // Another connection commits a preference (it waits in the write-ahead log), and a leaf page of the
    // loaded box turns to garbage on the disk.
    ASSERT_EQ(RawConnection(folder()).exec("INSERT INTO preferences (key, kind, value) VALUES ('other', 0, 'x')"),
              QString());
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = file.readAll();
        const qint64 page = 4096;
        qint64 garbled = -1;
        for (qint64 at = page; at + page <= bytes.size() && garbled < 0; at += page) {
            // 0x0a: a leaf page of the table's tree.
            const QByteArray content = bytes.mid(at, page);
            if (content.at(0) == 0x0a && content.contains(rowKey(517).toUtf8())) {
                garbled = at;
            }
        }
        ASSERT_GE(garbled, 0);
        file.seek(garbled);
        file.write(QByteArray(page, '\xA5'));
    }
    const QByteArray damaged = fileBytes(path);
    const QByteArray log = fileBytes(path + QStringLiteral("-wal"));
    ASSERT_FALSE(log.isEmpty());

    box->put(rowKey(517), QStringLiteral("changed"));
    EXPECT_FALSE(database->flushNow());
    const QString aside = database->setAsidePath();
    ASSERT_FALSE(aside.isEmpty());
    EXPECT_THAT(database->lastError().toStdString(), HasSubstr("malformed"));
    EXPECT_EQ(fileBytes(aside), damaged);
    EXPECT_EQ(fileBytes(aside + QStringLiteral("-wal")), log);
    ASSERT_TRUE(database->flushNow());

    RawConnection fresh(folder());
    EXPECT_EQ(fresh.rows("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(fresh.rows("SELECT count(*) FROM box_entries WHERE box = 'room_values_1'"),
              QStringList{QString::number(kRows)});
    EXPECT_EQ(fresh.rows("SELECT value FROM box_entries WHERE box = 'room_values_1' AND key = '517_values'"),
              QStringList{QStringLiteral("\"changed\"")});
    EXPECT_EQ(fresh.rows("SELECT count(*) FROM box_entries WHERE box = 'zz_unopened'"),
              QStringList{QString::number(kUnopened)});
    EXPECT_EQ(fresh.rows("SELECT value FROM preferences WHERE key = 'other'"), QStringList{QStringLiteral("x")});
    EXPECT_EQ(database->box(unopened)->value(rowKey(299)).as<QString>(), QStringLiteral("u299"));
}

// Two processes opening one new file at the same moment: while the other one is writing it (making
// it, switching it to WAL), SQLite refuses this one's switch to WAL at once, without waiting (its
// busy handler would wait for a lock the other one waits for in turn). Opening tries again until the
// busy time-out has passed, and uses the file once it is free.
TEST_F(DatabaseFailureTest, AFileAnotherOpenerHoldsForAMomentIsUsedOnceItIsFree) {
    RawConnection other(folder());
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS box_entries (box TEXT NOT NULL, "
                         "key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY (box, key)) WITHOUT ROWID;"),
              QString());
    std::thread release([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(other.exec("COMMIT"), QString());
    });
    ScopedRecordingLog log;
    auto database = LocalDatabase::forFolder(folder());
    release.join();
    EXPECT_TRUE(database->isPersistent()) << database->lastError().toStdString();
    EXPECT_TRUE(database->setAsidePath().isEmpty());
    EXPECT_TRUE(log->matching(QStringLiteral("cannot use the database")).isEmpty());
    database->box(kBox)->put(QStringLiteral("k"), 7);
    ASSERT_TRUE(database->flushNow());
    RawConnection reader(folder());
    EXPECT_EQ(reader.rows("PRAGMA journal_mode"), QStringList{QStringLiteral("wal")});
    EXPECT_EQ(reader.rows("SELECT value FROM box_entries WHERE key = 'k'"), QStringList{QStringLiteral("7")});
}

}  // namespace
