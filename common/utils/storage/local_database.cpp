#include "common/utils/storage/local_database.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/stored_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

QHash<QString, std::weak_ptr<LocalDatabase>>& openDatabases() {
    static QHash<QString, std::weak_ptr<LocalDatabase>> databases;
    return databases;
}

int nextConnectionNumber() {
    static int number = 0;
    return ++number;
}

// Runs when the application object goes away: every database still held commits and closes before
// Qt's SQL layer is torn down.
void closeAllAtExit() {
    const auto all = openDatabases().values();
    for (const auto& weak : all) {
        if (auto database = weak.lock()) {
            database->close();
        }
    }
}

const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS box_entries (box TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (box, key)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value) "
    "WITHOUT ROWID",
};

QVariant boundPreference(const PreferenceEntry& entry) {
    switch (entry.kind) {
    case PreferenceKind::integer:
        return QVariant::fromValue<qint64>(entry.value.toLongLong());
    case PreferenceKind::boolean:
        return QVariant::fromValue<qint64>(entry.value.toBool() ? 1 : 0);
    case PreferenceKind::real:
        return entry.value.toDouble();
    case PreferenceKind::text:
        break;
    }
    return entry.value.toString();
}

QVariant readPreference(PreferenceKind kind, const QVariant& raw) {
    switch (kind) {
    case PreferenceKind::integer:
        return QVariant::fromValue<qint64>(raw.toLongLong());
    case PreferenceKind::boolean:
        return raw.toLongLong() != 0;
    case PreferenceKind::real:
        return raw.toDouble();
    case PreferenceKind::text:
        break;
    }
    return raw.toString();
}

}  // namespace

QString LocalDatabase::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::shared_ptr<LocalDatabase> LocalDatabase::forFolder(const QString& folder) {
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    const QString key = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    auto& databases = openDatabases();
    if (auto existing = databases.value(key).lock()) {
        return existing;
    }
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        exitHookInstalled = true;
        qAddPostRoutine(closeAllAtExit);
    }
    std::shared_ptr<LocalDatabase> database(new LocalDatabase(key));
    databases.insert(key, database);
    return database;
}

LocalDatabase::LocalDatabase(QString folder)
    : _folder(std::move(folder)), _connectionName(QStringLiteral("qb-storage-%1").arg(nextConnectionNumber())) {
    _openOrRecover();
    if (auto* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushNow(); });
    }
}

LocalDatabase::~LocalDatabase() {
    close();
    auto& databases = openDatabases();
    auto it = databases.find(_folder);
    if (it != databases.end() && it->expired()) {
        databases.erase(it);
    }
}

QString LocalDatabase::filePath() const {
    return QDir(_folder).filePath(QString::fromLatin1(kFileName));
}

void LocalDatabase::_openOrRecover() {
    if (_openAt(filePath())) {
        return;
    }
    Log::e(QStringLiteral("storage: the database %1 cannot be read (%2); it is set aside and a new one started")
               .arg(filePath(), _db.lastError().text()));
    _closeConnection();
    _setAside();
    if (_openAt(filePath())) {
        return;
    }
    Log::e(QStringLiteral("storage: no database can be made in %1 (%2); storage lasts for this run only")
               .arg(_folder, _db.lastError().text()));
    _closeConnection();
    _openAt(QStringLiteral(":memory:"));
}

bool LocalDatabase::_openAt(const QString& path) {
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
    _db.setDatabaseName(path);
    _db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!_db.open()) {
        return false;
    }
    QSqlQuery query(_db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) {
        return false;
    }
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next() ||
        query.value(0).toString() != QStringLiteral("ok")) {
        return false;
    }
    // A commit survives a crash of the process at once; only a power cut may lose the last commits.
    if (!query.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        return false;
    }
    for (const char* statement : kSchema) {
        if (!query.exec(QString::fromLatin1(statement))) {
            return false;
        }
    }
    return true;
}

void LocalDatabase::_closeConnection() {
    if (_db.isOpen()) {
        _db.close();
    }
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
}

void LocalDatabase::_setAside() {
    const QString path = filePath();
    const QString stamp = Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    if (QFileInfo::exists(path) && !QFile::rename(path, target)) {
        Log::e(QStringLiteral("storage: cannot move %1 aside").arg(path));
        return;
    }
    // The write-ahead log and its index belong to the damaged file; keep them beside it.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix)) {
            QFile::rename(path + suffix, target + suffix);
        }
    }
    _setAsidePath = target;
    Log::w(QStringLiteral("storage: damaged database kept as %1").arg(target));
}

std::shared_ptr<StoredBox> LocalDatabase::box(const QString& name) {
    if (auto existing = _boxes.value(name)) {
        return existing;
    }
    QHash<QString, StorageValue> values;
    if (!_closed) {
        QSqlQuery query(_db);
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT key, value FROM box_entries WHERE box = ?"));
        query.addBindValue(name);
        if (query.exec()) {
            while (query.next()) {
                const QString key = query.value(0).toString();
                const QByteArray text = query.value(1).toString().toUtf8();
                Json json = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
                if (json.is_discarded()) {
                    Log::e(QStringLiteral("storage: box %1 key %2 holds unreadable JSON; skipped").arg(name, key));
                    continue;
                }
                values.insert(key, StorageValue(std::move(json)));
            }
        } else {
            Log::e(QStringLiteral("storage: cannot load box %1: %2").arg(name, query.lastError().text()));
        }
    }
    auto loaded = std::make_shared<StoredBox>(name, weak_from_this(), std::move(values));
    _boxes.insert(name, loaded);
    return loaded;
}

QHash<QString, PreferenceEntry> LocalDatabase::loadPreferences(const QString& prefix) {
    QHash<QString, PreferenceEntry> entries;
    if (_closed) {
        return entries;
    }
    QSqlQuery query(_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT key, kind, value FROM preferences"))) {
        Log::e(QStringLiteral("storage: cannot load the preferences: %1").arg(query.lastError().text()));
        return entries;
    }
    while (query.next()) {
        const QString key = query.value(0).toString();
        if (!key.startsWith(prefix)) {
            continue;
        }
        const int kind = query.value(1).toInt();
        if (kind < 0 || kind > static_cast<int>(PreferenceKind::real)) {
            continue;
        }
        const auto k = static_cast<PreferenceKind>(kind);
        entries.insert(key, PreferenceEntry{k, readPreference(k, query.value(2))});
    }
    // Queued but not yet committed preferences are newer than the rows.
    for (auto it = _pendingPreferences.cbegin(); it != _pendingPreferences.cend(); ++it) {
        if (it.key().startsWith(prefix)) {
            entries.insert(it.key(), it.value());
        }
    }
    return entries;
}

void LocalDatabase::putPreference(const QString& key, PreferenceEntry entry) {
    _pendingPreferences.insert(key, std::move(entry));
    requestCommit();
}

void LocalDatabase::markDirty(const QString& boxName) {
    _dirtyBoxes.insert(boxName);
    requestCommit();
}

void LocalDatabase::requestCommit() {
    if (_commitTimer && _commitTimer->isActive()) {
        return;
    }
    delete _commitTimer.data();
    _commitTimer = Clock::instance().createTimer(this);
    _commitTimer->setSingleShot(true);
    connect(_commitTimer.data(), &ClockTimer::timeout, this, [this] { flushNow(); });
    _commitTimer->start(kCommitDelayMs);
}

bool LocalDatabase::hasPendingChanges() const {
    return !_dirtyBoxes.isEmpty() || !_pendingPreferences.isEmpty();
}

bool LocalDatabase::flushNow() {
    if (_commitTimer) {
        _commitTimer->stop();
    }
    if (!hasPendingChanges() || _closed) {
        return true;
    }
    QString error;
    if (_commit(&error)) {
        return true;
    }
    GuardedZone::report(std::make_exception_ptr(std::runtime_error(
                            QStringLiteral("storage commit failed: %1").arg(error).toStdString())),
                        QStringLiteral("LocalDatabase::flushNow"));
    return false;
}

bool LocalDatabase::_commit(QString* error) {
    if (!_db.transaction()) {
        *error = _db.lastError().text();
        return false;
    }
    auto fail = [&](const QSqlQuery& query) {
        *error = query.lastError().text();
        _db.rollback();
        return false;
    };

    QSqlQuery putEntry(_db);
    putEntry.prepare(QStringLiteral(
        "INSERT INTO box_entries (box, key, value) VALUES (?, ?, ?) "
        "ON CONFLICT (box, key) DO UPDATE SET value = excluded.value"));
    for (const QString& name : std::as_const(_dirtyBoxes)) {
        const auto box = _boxes.value(name);
        if (!box) {
            continue;
        }
        for (const QString& key : std::as_const(box->_dirty)) {
            std::string text;
            try {
                text = box->_values.value(key).json().dump(-1, ' ', false, Json::error_handler_t::replace);
            } catch (const std::exception& e) {
                Log::e(QStringLiteral("storage: box %1 key %2 cannot be written as JSON: %3")
                           .arg(name, key, QString::fromUtf8(e.what())));
                continue;
            }
            putEntry.bindValue(0, name);
            putEntry.bindValue(1, key);
            putEntry.bindValue(2, QString::fromStdString(text));
            if (!putEntry.exec()) {
                return fail(putEntry);
            }
        }
    }

    QSqlQuery putPref(_db);
    putPref.prepare(QStringLiteral(
        "INSERT INTO preferences (key, kind, value) VALUES (?, ?, ?) "
        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value"));
    for (auto it = _pendingPreferences.cbegin(); it != _pendingPreferences.cend(); ++it) {
        putPref.bindValue(0, it.key());
        putPref.bindValue(1, static_cast<int>(it.value().kind));
        putPref.bindValue(2, boundPreference(it.value()));
        if (!putPref.exec()) {
            return fail(putPref);
        }
    }

    if (!_db.commit()) {
        *error = _db.lastError().text();
        _db.rollback();
        return false;
    }
    for (const QString& name : std::as_const(_dirtyBoxes)) {
        if (const auto box = _boxes.value(name)) {
            box->_dirty.clear();
        }
    }
    _dirtyBoxes.clear();
    _pendingPreferences.clear();
    return true;
}

void LocalDatabase::close() {
    if (_closed) {
        return;
    }
    flushNow();
    _closed = true;
    _closeConnection();
}
