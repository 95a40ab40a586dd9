#pragma once

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/credential_store.h"
#include "common/utils/storage/local_database.h"
#include "tests/support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>
#include <unistd.h>
#include <memory>

// An in-memory credential store. `available = false` plays a machine without one; `answers = false`
// one whose store never answers at all.
class FakeCredentialStore : public CredentialStore {
public:
    bool available = true;
    bool answers = true;
    QMap<QString, QString> secrets;

    QCoro::Task<ReadResult> readSecret(QString key) override {
        co_await silenceUnlessAnswering();
        if (!available) {
            co_return ReadResult{Status::unavailable, {}};
        }
        if (!secrets.contains(key)) {
            co_return ReadResult{Status::notFound, {}};
        }
        co_return ReadResult{Status::found, secrets.value(key)};
    }
    QCoro::Task<bool> writeSecret(QString key, QString secret) override {
        co_await silenceUnlessAnswering();
        if (available) {
            secrets.insert(key, secret);
        }
        co_return available;
    }
    QCoro::Task<bool> deleteSecret(QString key) override {
        co_await silenceUnlessAnswering();
        if (available) {
            secrets.remove(key);
        }
        co_return available;
    }

private:
    // Waits longer than any test runs: the call stays pending after the store is gone.
    QCoro::Task<void> silenceUnlessAnswering() {
        if (!answers) {
            co_await Clock::delay(std::numeric_limits<int>::max());
        }
    }
};

// Records every log line ("d: ", "w: ", "e: " + text) while it lives.
class RecordingLog : public AbstractLogger {
public:
    void d(const QString& text) override { lines << QStringLiteral("d: ") + text; }
    void w(const QString& text) override { lines << QStringLiteral("w: ") + text; }
    void e(const QString& text) override { lines << QStringLiteral("e: ") + text; }

    QStringList matching(const QString& part) const { return lines.filter(part); }
    QStringList lines;
};

class ScopedRecordingLog {
public:
    ScopedRecordingLog() : _log(std::make_shared<RecordingLog>()), _scope(_log) {}
    ScopedRecordingLog(const ScopedRecordingLog&) = delete;
    ScopedRecordingLog& operator=(const ScopedRecordingLog&) = delete;

    RecordingLog* operator->() const { return _log.get(); }

private:
    std::shared_ptr<RecordingLog> _log;
    ScopedService<AbstractLogger> _scope;
};

inline QString databasePath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName));
}

// A second connection to the database of `folder`, through the SQLite C API, closed when it goes.
class RawConnection {
public:
    explicit RawConnection(const QString& folder) {
        sqlite3_open_v2(databasePath(folder).toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
    }
    ~RawConnection() { sqlite3_close_v2(_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs `sql`; the error text when it failed, empty when it worked.
    QString exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) == SQLITE_OK) {
            return {};
        }
        const QString text = QString::fromUtf8(error);
        sqlite3_free(error);
        return text.isEmpty() ? QStringLiteral("error") : text;
    }
    // The rows of a query, each row's columns joined by '|'.
    QStringList rows(const char* sql) {
        QStringList result;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            return result;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
            }
            result << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(statement);
        return result;
    }

private:
    sqlite3* _db = nullptr;
};

// What a separate connection sees committed in the database of `folder`: "<table>/<key>" to value.
inline QMap<QString, QString> committedRows(const QString& folder) {
    QMap<QString, QString> rows;
    if (!QFile::exists(databasePath(folder))) {
        return rows;
    }
    RawConnection db(folder);
    for (const QString& row : db.rows("SELECT box, key, value FROM box_entries")) {
        const QStringList c = row.split(QLatin1Char('|'));
        rows.insert(c.value(0) + QLatin1Char('/') + c.value(1), c.mid(2).join(QLatin1Char('|')));
    }
    for (const QString& row : db.rows("SELECT key, value FROM preferences")) {
        const QStringList c = row.split(QLatin1Char('|'));
        rows.insert(QStringLiteral("preferences/") + c.value(0), c.mid(1).join(QLatin1Char('|')));
    }
    return rows;
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

// A fresh data folder and a fake clock for every test.
class StorageTestBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString folder() const { return dir.path(); }

    FakeClock clock;
    QTemporaryDir dir;
};
