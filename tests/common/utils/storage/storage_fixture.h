#pragma once

#include "common/utils/storage/credential_store.h"
#include "common/utils/storage/local_database.h"
#include "tests/support/fake_clock.h"

#include <QDir>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// An in-memory credential store; `available = false` plays a machine without one.
class FakeCredentialStore : public CredentialStore {
public:
    bool available = true;
    QMap<QString, QString> secrets;

    QCoro::Task<ReadResult> readSecret(const QString& key) override {
        if (!available) {
            co_return ReadResult{Status::unavailable, {}};
        }
        if (!secrets.contains(key)) {
            co_return ReadResult{Status::notFound, {}};
        }
        co_return ReadResult{Status::found, secrets.value(key)};
    }
    QCoro::Task<bool> writeSecret(const QString& key, const QString& secret) override {
        if (available) {
            secrets.insert(key, secret);
        }
        co_return available;
    }
    QCoro::Task<bool> deleteSecret(const QString& key) override {
        if (available) {
            secrets.remove(key);
        }
        co_return available;
    }
};

// What a separate connection sees committed in the database of `folder`: "<table>/<key>" to value.
inline QMap<QString, QString> committedRows(const QString& folder) {
    QMap<QString, QString> rows;
    const QString name = QStringLiteral("storage-test-reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QDir(folder).filePath(QString::fromLatin1(LocalDatabase::kFileName)));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT box, key, value FROM box_entries"))) {
                while (query.next()) {
                    rows.insert(query.value(0).toString() + QLatin1Char('/') + query.value(1).toString(),
                                query.value(2).toString());
                }
            }
            if (query.exec(QStringLiteral("SELECT key, value FROM preferences"))) {
                while (query.next()) {
                    rows.insert(QStringLiteral("preferences/") + query.value(0).toString(),
                                query.value(1).toString());
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// A fresh data folder and a fake clock for every test.
class StorageTestBase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString folder() const { return dir.path(); }

    FakeClock clock;
    QTemporaryDir dir;
};
