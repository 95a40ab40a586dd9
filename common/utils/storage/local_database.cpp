/*
 * Keeps boxes of keyed values and typed preferences in memory and writes their changes to one
 * SQLite file per folder. `forFolder` shares a database between callers and opens it; `box` loads
 * a box's rows on first use. Changes mark a box or preference dirty and start a short timer, whose
 * end makes `flushNow` write everything pending in one transaction. Damage found while opening,
 * loading or committing leads to `_recoverFromDamage`, which moves the file aside and refills a
 * new one from memory and readable rows. Other opening failures lead to a readable copy or to
 * memory alone.
 */
#include "common/utils/storage/local_database.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/database_snapshot.h"
#include "common/utils/storage/salvaged_row.h"
#include "common/utils/storage/stored_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

#include <map>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

// A damaged file is replaced at most this often in one run; a disk that keeps damaging new files is
// left alone and the run goes on in memory.
constexpr int kMaxRecoveries = 2;

// WITHOUT ROWID stores rows in primary-key order, so the entries of one box lie together and are
// read as one range. The preference value has no declared type, so SQLite keeps the integer, real
// or text as it was bound.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS box_entries (box TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, "
    "PRIMARY KEY (box, key)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT NOT NULL PRIMARY KEY, kind INTEGER NOT NULL, value) "
    "WITHOUT ROWID;";

// `excluded` is the row that could not be inserted, so writing an existing key replaces its value
// in place.
const char* const kPutEntry =
    "INSERT INTO box_entries (box, key, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (box, key) DO UPDATE SET value = excluded.value";
const char* const kPutPreference =
    "INSERT INTO preferences (key, kind, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
const char* const kSelectBox = "SELECT key, value FROM box_entries WHERE box = ?1";
const char* const kSelectPreferences = "SELECT key, kind, value FROM preferences";
// Read back from a damaged file: in key order up to the first damaged page, then from the end
// backwards down to the last one.
const char* const kSalvageEntries[] = {"SELECT box, key, value FROM box_entries ORDER BY box, key",
                                       "SELECT box, key, value FROM box_entries ORDER BY box DESC, key DESC"};
const char* const kSalvagePreferences[] = {"SELECT key, kind, value FROM preferences ORDER BY key",
                                           "SELECT key, kind, value FROM preferences ORDER BY key DESC"};
// How long to wait before trying a step of opening again while another connection holds the file.
constexpr int kBusyRetryMs = 10;

// Made once and never destroyed: the databases are owned by other files' statics (the storage and
// preference registries), which may let go of them during the exit handlers in any order, and each
// database takes itself out of this table when it goes.
QHash<QString, std::weak_ptr<LocalDatabase>>& openDatabases() {
    static auto* const databases = new QHash<QString, std::weak_ptr<LocalDatabase>>;
    return *databases;
}

// Runs when the application object goes away: every database still held commits and closes.
void closeAllAtExit() {
    // A copy of the table's values, because letting go of a database inside the loop can run its
    // destructor, which erases from the table.
    const auto all = openDatabases().values();
    for (const auto& weak : all) {
        if (auto database = weak.lock()) {
            database->close();
        }
    }
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<PreferenceEntry> readPreference(SqliteStatement& row) {
    // The stored kind decides how the value column is read. An unknown kind gives nothing, and
    // callers pass over that row instead of failing the whole read.
    const qint64 kind = row.columnInt64(1);
    switch (kind) {
    case static_cast<int>(PreferenceKind::integer):
        return PreferenceEntry{PreferenceKind::integer, QVariant::fromValue<qint64>(row.columnInt64(2))};
    case static_cast<int>(PreferenceKind::boolean):
        return PreferenceEntry{PreferenceKind::boolean, row.columnInt64(2) != 0};
    case static_cast<int>(PreferenceKind::real):
        return PreferenceEntry{PreferenceKind::real, row.columnDouble(2)};
    case static_cast<int>(PreferenceKind::text):
        return PreferenceEntry{PreferenceKind::text, fromUtf8(row.columnText(2))};
    default:
        return std::nullopt;
    }
}

// Runs `step` again while another connection holds the file, until `deadline` has passed. SQLite's
// busy handler does not wait everywhere: switching a new file to WAL fails at once while another
// process is making the same file.
template <typename Step>
SqliteStatus untilFree(const QElapsedTimer& deadline, int busyTimeoutMs, Step step) {
    // The step runs at least once, even when earlier steps have used up the shared deadline.
    SqliteStatus status = step();
    while (status.isBusy() && deadline.elapsed() < busyTimeoutMs) {
        QThread::msleep(kBusyRetryMs);
        status = step();
    }
    return status;
}

// Steps `statement` through its rows, handing each to `take`; the code it stopped with.
template <typename Take>
int readRows(SqliteConnection& connection, const char* sql, Take take) {
    SqliteStatement statement;
    if (const SqliteStatus prepared = connection.prepare(sql, &statement); !prepared.ok()) {
        return prepared.code;
    }
    int code = SQLITE_ROW;
    // Rows handed over before an error stay with the caller, which is what lets a salvage keep
    // everything up to a damaged page.
    while ((code = statement.step()) == SQLITE_ROW) {
        take(statement);
    }
    return code;
}

}  // namespace

QString LocalDatabase::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

std::shared_ptr<LocalDatabase> LocalDatabase::forFolder(const QString& folder, DatabaseOptions options) {
    QDir().mkpath(folder);
    const QFileInfo info(folder);
    // The folder is made first because a missing one has no canonical path. With links resolved,
    // two spellings of the same folder share one key and so one connection.
    const QString key = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
    auto& databases = openDatabases();
    // The options passed now have no effect on a database that is already open.
    if (auto existing = databases.value(key).lock()) {
        return existing;
    }
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) {
        exitHookInstalled = true;
        qAddPostRoutine(closeAllAtExit);
    }
    std::shared_ptr<LocalDatabase> database(new LocalDatabase(key, options));
    // The table holds a weak pointer, so it finds a database without keeping it alive.
    databases.insert(key, database);
    // Opened only once it is owned: a recovery while opening makes boxes, and each holds a link back.
    database->_start();
    return database;
}

LocalDatabase::LocalDatabase(QString folder, DatabaseOptions options)
    : _folder(std::move(folder)), _options(options) {}

void LocalDatabase::_start() {
    _open();
    if (auto* app = QCoreApplication::instance()) {
        // The commit timer needs a running event loop, so changes still waiting for it are written
        // when the loop is about to end.
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { flushNow(); });
    }
}

std::shared_ptr<StoredBox> LocalDatabase::_makeBox(const QString& name) {
    // The link back is weak because the database owns its boxes; a strong one would keep both
    // alive for good. It is also expired inside the constructor, which is why opening happens in
    // `_start`.
    std::weak_ptr<LocalDatabase> self = weak_from_this();
    if (self.expired()) {
        throw std::logic_error("a box of the local database made before the database is owned");
    }
    return std::make_shared<StoredBox>(name, std::move(self));
}

LocalDatabase::~LocalDatabase() {
    close();
    auto& databases = openDatabases();
    auto it = databases.find(_folder);
    // While this object was going away, `forFolder` may have registered a successor under the same
    // key. An entry that is still alive belongs to that one and must stay.
    if (it != databases.end() && it->expired()) {
        databases.erase(it);
    }
}

QString LocalDatabase::filePath() const {
    return QDir(_folder).filePath(QString::fromLatin1(kFileName));
}

void LocalDatabase::_noteError(const SqliteStatus& status) {
    _lastError = status.describe();
}

void LocalDatabase::_open() {
    if (_options.readOnly) {
        if (!_openForReading({SQLITE_READONLY, QStringLiteral("the database is opened for reading only")})) {
            _keepInMemoryOnly({SQLITE_CANTOPEN, QStringLiteral("the database cannot be read")});
        }
        return;
    }
    // Opening, checking and loading run as a chain in which the first failure skips the rest.
    // Damage is repaired by replacing the file; any other failure leaves the file alone and tries
    // a copy, then memory.
    SqliteStatus status = _openFile();
    if (status.ok()) {
        status = _checkPages();
    }
    if (status.ok()) {
        status = _loadPreferences();
    }
    if (status.ok()) {
        return;
    }
    if (status.isDamage()) {
        _recoverFromDamage(status);
        return;
    }
    // The same connection object is used again for the copy, so it has to let go of the original
    // first.
    _closeConnection();
    // A lock held elsewhere would hold the copy up as well; a file without content has nothing to show.
    if (status.isBusy() || QFileInfo(filePath()).size() == 0 || !_openForReading(status)) {
        _keepInMemoryOnly(status);
    }
}

bool LocalDatabase::_openForReading(const SqliteStatus& failure) {
    // The snapshot owns the temporary folder, so it must outlive the connection to the copy. That
    // is why the failure path below closes the connection before dropping it.
    _snapshot = DatabaseSnapshot::of(filePath());
    SqliteStatus status = _snapshot ? _connection.open(_snapshot->path(), _options.busyTimeoutMs)
                                    : SqliteStatus{SQLITE_CANTOPEN, QStringLiteral("the file cannot be copied")};
    if (status.ok()) {
        status = _checkPages();
    }
    if (status.ok()) {
        // The two writing statements are left unprepared, as changes made in this run are not
        // meant for the copy.
        status = _connection.prepare(kSelectBox, &_selectBox);
    }
    if (status.ok()) {
        status = _loadPreferences();
    }
    if (!status.ok()) {
        Log::e(QStringLiteral("storage: %1 cannot be read either: %2").arg(filePath(), status.describe()));
        _closeConnection();
        _snapshot.reset();
        return false;
    }
    // Set only after the whole copy has proved readable. `box` looks at it so that damage met
    // later in the copy does not set the original file aside.
    _readOnly = true;
    _writeRefusal = writeRefusalOf(failure, databaseFilesWritable(filePath()));
    _noteError(failure);
    Log::e(QStringLiteral("storage: cannot write the database %1: %2; this run shows what it holds, keeps its "
                          "changes in memory only and leaves the file as it is")
               .arg(filePath(), failure.describe()));
    return true;
}

SqliteStatus LocalDatabase::_openFile() {
    auto fail = [this](SqliteStatus status) {
        // A damaged file is closed without the usual tidying up, so that its log is still there
        // for the salvage.
        _closeConnection(status.isDamage());
        return status;
    };
    // One clock covers the retries of all the steps below. With a limit of 5000 ms, 3000 ms spent
    // on the journal mode leave 2000 ms for retrying the schema.
    QElapsedTimer waited;
    waited.start();
    auto untilFreeOrTimedOut = [&](auto step) { return untilFree(waited, _options.busyTimeoutMs, step); };
    SqliteStatus status = _connection.open(filePath(), _options.busyTimeoutMs);
    if (!status.ok()) {
        return fail(status);
    }
    // SQLite can open a file it may not write and report success. Treating that as a failure here
    // sends `_open` on to the copy instead of failing at the first commit.
    if (_connection.isReadOnly()) {
        return fail({SQLITE_READONLY, QStringLiteral("the database file can be opened for reading only")});
    }
    // The limit belongs to the connection and is not stored in the file, so it is set at each
    // opening. Zero leaves SQLite's own limit.
    if (_options.maxPageCount > 0) {
        const QByteArray pragma = "PRAGMA max_page_count=" + QByteArray::number(_options.maxPageCount);
        std::string pages;
        status = untilFreeOrTimedOut([&] { return _connection.queryText(pragma.constData(), &pages); });
        if (!status.ok()) {
            return fail(status);
        }
    }
    std::string mode;
    status = untilFreeOrTimedOut([&] { return _connection.queryText("PRAGMA journal_mode=WAL", &mode); });
    if (!status.ok()) {
        return fail(status);
    }
    if (mode != "wal") {
        Log::w(QStringLiteral("storage: %1 stays in journal mode %2").arg(filePath(), QString::fromStdString(mode)));
    }
    // A commit survives a crash of the process at once; only a power cut may lose the last commits.
    // Room for up to 32 MB of pages: a box read after another one whose lookup passed a large row
    // (a long message cache) finds that row's pages still here instead of reading them again.
    for (const char* sql : {"PRAGMA synchronous=NORMAL", "PRAGMA cache_size=-32768", kSchema}) {
        // A negative cache size counts KiB: 32768 times 1024 gives 33554432 bytes.
        if (status = untilFreeOrTimedOut([&] { return _connection.exec(sql); }); !status.ok()) {
            return fail(status);
        }
    }
    // Prepared after the schema has run, because preparing fails while the tables do not exist.
    for (auto [sql, statement] : {std::pair{kPutEntry, &_putEntry}, std::pair{kPutPreference, &_putPreference},
                                  std::pair{kSelectBox, &_selectBox}}) {
        status = untilFreeOrTimedOut([&, sql = sql, statement = statement] { return _connection.prepare(sql, statement); });
        if (!status.ok()) {
            return fail(status);
        }
    }
    return {};
}

SqliteStatus LocalDatabase::_checkPages() {
    std::string verdict;
    QElapsedTimer waited;
    waited.start();
    SqliteStatus status = untilFree(waited, _options.busyTimeoutMs,
                                    [&] { return _connection.queryText("PRAGMA quick_check", &verdict); });
    // The check can run without an error and still describe damage in its text. That text becomes
    // a corruption status, so callers handle it like damage SQLite reports itself.
    if (status.ok() && verdict != "ok") {
        status = {SQLITE_CORRUPT, QStringLiteral("quick_check: ") + QString::fromStdString(verdict)};
    }
    return status;
}

SqliteStatus LocalDatabase::_loadPreferences() {
    SqliteStatement select;
    if (SqliteStatus status = _connection.prepare(kSelectPreferences, &select); !status.ok()) {
        return status;
    }
    // Rows are collected apart and merged only after the last one was read, so an error halfway
    // leaves the preferences in memory untouched.
    QHash<QString, PreferenceEntry> loaded;
    int code = SQLITE_ROW;
    while ((code = select.step()) == SQLITE_ROW) {
        if (auto entry = readPreference(select)) {
            loaded.insert(fromUtf8(select.columnText(0)), std::move(*entry));
        }
    }
    if (code != SQLITE_DONE) {
        return _connection.status(code);
    }
    // Values this run holds already (after a replaced file) are newer than any row.
    for (auto it = loaded.begin(); it != loaded.end(); ++it) {
        if (!_preferences.contains(it.key())) {
            _preferences.insert(it.key(), std::move(it.value()));
        }
    }
    return {};
}

void LocalDatabase::_recoverFromDamage(const SqliteStatus& damage) {
    _noteError(damage);
    Log::e(QStringLiteral("storage: the database %1 is damaged: %2; it is set aside and a new one started")
               .arg(filePath(), damage.describe()));
    _closeConnection(true);
    // Counted before the test: the first and second damage give 1 and 2 and are repaired, the
    // third gives 3 and ends the attempts with the file left where it is.
    if (++_recoveries > kMaxRecoveries) {
        _keepInMemoryOnly({damage.code, QStringLiteral("the database was damaged again: ") + damage.message});
        return;
    }
    if (!_setAside()) {
        _keepInMemoryOnly({damage.code, QStringLiteral("the damaged database cannot be moved aside")});
        return;
    }
    // Reads the old rows into memory before the new file is opened; they reach the new file
    // through the dirty marks set below.
    _salvage(_setAsidePath);
    SqliteStatus status = _openFile();
    if (status.ok()) {
        status = _loadPreferences();
    }
    if (!status.ok()) {
        _closeConnection();
        _keepInMemoryOnly(status);
        return;
    }
    // What this run holds goes into the new file.
    for (const auto& box : std::as_const(_boxes)) {
        // Entries committed earlier exist only in the old file and in memory, so all of them are
        // marked, not just recent changes.
        box->_markAllDirty();
        markDirty(box.get());
    }
    for (auto it = _preferences.cbegin(); it != _preferences.cend(); ++it) {
        _dirtyPreferences.insert(it.key());
    }
    if (hasPendingChanges()) {
        requestCommit();
    }
}

void LocalDatabase::_salvage(const QString& path) {
    SqliteConnection damaged;
    if (const SqliteStatus opened = damaged.openForReading(path); !opened.ok()) {
        Log::e(QStringLiteral("storage: nothing can be read from %1: %2").arg(path, opened.describe()));
        return;
    }
    // Keyed by box and key, so the two directions meet without doubles. Rows whose content is damaged
    // are left out, each logged once: a value cut short or run into random bytes would otherwise stand
    // in the new file as if it had been written so.
    std::map<std::pair<std::string, std::string>, std::string> rows;
    std::set<std::pair<std::string, std::string>> dropped;
    for (const char* sql : kSalvageEntries) {
        readRows(damaged, sql, [&rows, &dropped, &path](SqliteStatement& row) {
            // Checked before any column is taken as text, since SQLite may convert a value when
            // asked for text and its type is undefined afterwards.
            const bool intact = SalvagedRow::isIntactEntry(row);
            std::pair<std::string, std::string> at{std::string(row.columnText(0)), std::string(row.columnText(1))};
            if (intact) {
                // The first copy of a row wins. With rows a, b and c and an unreadable page at b,
                // the forward pass gives a and the backward pass gives c; where both passes get
                // through, the second one adds nothing.
                rows.try_emplace(std::move(at), std::string(row.columnText(2)));
            } else if (dropped.insert(at).second) {
                Log::e(QStringLiteral("storage: box %1 key %2 in %3 is damaged (%4 bytes); it is left out")
                           .arg(fromUtf8(at.first), fromUtf8(at.second), path)
                           .arg(row.columnText(2).size()));
            }
        });
    }
    int preferences = 0;
    std::set<std::string> droppedPreferences;
    for (const char* sql : kSalvagePreferences) {
        readRows(damaged, sql, [this, &preferences, &droppedPreferences, &path](SqliteStatement& row) {
            const bool intact = SalvagedRow::isIntactPreference(row);
            const QString key = fromUtf8(row.columnText(0));
            if (!intact) {
                if (droppedPreferences.insert(std::string(row.columnText(0))).second) {
                    Log::e(QStringLiteral("storage: preference %1 in %2 is damaged; it is left out").arg(key, path));
                }
                return;
            }
            // A value already in memory is newer than the damaged file's. The same test skips what
            // the first pass has read, so a preference is counted once.
            if (auto entry = readPreference(row); entry && !_preferences.contains(key)) {
                _preferences.insert(key, std::move(*entry));
                ++preferences;
            }
        });
    }
    damaged.closeLeavingFileAsItIs();
    for (const auto& [at, text] : rows) {
        const QString name = QString::fromStdString(at.first);
        // A reference into the table, so filling an empty slot also registers the box. A box
        // already handed out keeps its object, and its holders see the rows read back.
        std::shared_ptr<StoredBox>& box = _boxes[name];
        if (!box) {
            box = _makeBox(name);
        }
        box->_salvage(at.second, text);
    }
    Log::w(QStringLiteral("storage: %1 rows and %2 preferences read back from %3, %4 damaged ones left out")
               .arg(rows.size())
               .arg(preferences)
               .arg(path)
               .arg(dropped.size() + droppedPreferences.size()));
}

void LocalDatabase::_keepInMemoryOnly(const SqliteStatus& failure) {
    _noteError(failure);
    // With the connection closed, `box` still works but gives an empty box for a name not yet
    // held. Boxes and preferences already in memory stay usable.
    _closeConnection();
    Log::e(QStringLiteral("storage: cannot use the database %1: %2; the file is kept as it is and this run "
                          "keeps its data in memory only")
               .arg(filePath(), failure.describe()));
}

void LocalDatabase::_closeConnection(bool damaged) {
    // Statements go first, because SQLite does not fully close a connection that still has
    // prepared ones.
    _putEntry.finalize();
    _putPreference.finalize();
    _selectBox.finalize();
    if (damaged) {
        // An ordinary last close copies the write-ahead log into the database and deletes it,
        // which would change the damaged file before it is salvaged.
        _connection.closeLeavingFileAsItIs();
    } else {
        _connection.close();
    }
}

bool LocalDatabase::_setAside() {
    const QString path = filePath();
    const QString stamp = Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = path + QStringLiteral(".damaged-") + stamp;
    // Two files set aside within the same second would share a stamp, so the second one ends in
    // -2, the next in -3.
    for (int n = 2; QFileInfo::exists(target); ++n) {
        target = path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    }
    // A database file that is already gone is no failure: there is nothing to move, and the way is
    // free for a new one.
    if (QFileInfo::exists(path) && !QFile::rename(path, target)) {
        Log::e(QStringLiteral("storage: cannot move %1 aside").arg(path));
        return false;
    }
    // The write-ahead log and its index belong to the damaged file; keep them beside it.
    for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix)) {
            // SQLite finds a log by the database's name plus the suffix. Renaming it alike lets
            // the salvage see commits held only there, and keeps the old log from being taken for
            // the new file's.
            QFile::rename(path + suffix, target + suffix);
        }
    }
    _setAsidePath = target;
    Log::w(QStringLiteral("storage: damaged database kept as %1").arg(target));
    return true;
}

std::shared_ptr<StoredBox> LocalDatabase::box(const QString& name) {
    if (auto existing = _boxes.value(name)) {
        return existing;
    }
    auto loaded = _makeBox(name);
    // Registered before its rows are read, because a recovery during the read goes through
    // `_boxes` and must find the rows loaded so far.
    _boxes.insert(name, loaded);
    if (_closed || !_connection.isOpen()) {
        return loaded;
    }
    _selectBox.bindText(1, loaded->_nameUtf8);
    int code = SQLITE_ROW;
    while ((code = _selectBox.step()) == SQLITE_ROW) {
        loaded->_appendLoaded(_selectBox.columnText(0), _selectBox.columnText(1));
    }
    // Ends the read and frees the statement for the next box; until then it would hold a read
    // transaction open. The loop's result is kept in `code`.
    _selectBox.reset();
    loaded->_loadFinished();
    if (code != SQLITE_DONE) {
        const SqliteStatus status = _connection.status(code);
        // Damage in a read-only copy is just logged, and the box is returned with the rows that
        // could be read.
        if (status.isDamage() && !_readOnly) {
            // The rows read so far stay in the box and move to the new file with everything else.
            _recoverFromDamage(status);
        } else {
            _noteError(status);
            Log::e(QStringLiteral("storage: cannot load box %1: %2").arg(name, status.describe()));
        }
    }
    return loaded;
}

std::optional<PreferenceEntry> LocalDatabase::preference(const QString& key) const {
    const auto it = _preferences.constFind(key);
    if (it == _preferences.cend()) {
        return std::nullopt;
    }
    return *it;
}

QStringList LocalDatabase::preferenceKeys(const QString& prefix) const {
    QStringList keys;
    for (auto it = _preferences.cbegin(); it != _preferences.cend(); ++it) {
        // An empty prefix matches all keys. The result follows the hash's order, which is not
        // sorted.
        if (it.key().startsWith(prefix)) {
            keys.append(it.key());
        }
    }
    return keys;
}

void LocalDatabase::setPreference(const QString& key, PreferenceEntry entry) {
    // Memory changes at once, so `preference` returns the new value before it is committed.
    _preferences.insert(key, std::move(entry));
    _dirtyPreferences.insert(key);
    requestCommit();
}

void LocalDatabase::markDirty(StoredBox* box) {
    if (!box->_queued) {
        box->_queued = true;
        // Queued as a shared pointer, so the box lives until its changes are written, and once
        // only thanks to the flag. It must already be in `_boxes` under its name; an unknown name
        // would queue a null pointer.
        _queuedBoxes.push_back(_boxes.value(box->name()));
    }
    requestCommit();
}

void LocalDatabase::requestCommit() {
    // A running timer is not restarted, so the delay counts from the first change and a steady
    // stream of changes cannot keep putting the commit off.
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
    return !_queuedBoxes.empty() || !_dirtyPreferences.isEmpty();
}

bool LocalDatabase::flushNow() {
    if (_commitTimer) {
        _commitTimer->stop();
    }
    // Having nothing to write is a success even when the database is closed or lives in memory
    // only.
    if (!hasPendingChanges()) {
        return true;
    }
    if (_closed || !isPersistent()) {
        // Nothing reaches a file this run: the changes stay pending in memory, and every flush that
        // has them says so (why the file is not in use was logged when it stopped being used).
        return false;
    }
    const SqliteStatus status = _commit();
    if (status.ok()) {
        // Ends a series of failures, so that the next one is reported again.
        _commitFailing = false;
        return true;
    }
    _noteError(status);
    if (status.isDamage()) {
        _recoverFromDamage(status);
        // False although the file was replaced: the changes have been queued again and still wait
        // for a later commit.
        return false;
    }
    Log::e(QStringLiteral("storage: commit to %1 failed: %2; the changes stay pending")
               .arg(filePath(), status.describe()));
    // Each failed commit is logged, but only the first of a series is reported. No timer is
    // started here; the next change or flush tries again.
    if (!_commitFailing) {
        _commitFailing = true;
        GuardedZone::report(std::make_exception_ptr(std::runtime_error(
                                QStringLiteral("storage commit failed: %1").arg(status.describe()).toStdString())),
                            QStringLiteral("LocalDatabase::flushNow"));
    }
    return false;
}

SqliteStatus LocalDatabase::_commit() {
    // IMMEDIATE takes the write lock at the start, so a lock held by another connection shows up
    // before any dirty mark has been cleared.
    if (SqliteStatus begun = _connection.exec("BEGIN IMMEDIATE"); !begun.ok()) {
        return begun;
    }
    // Dirty marks are cleared as rows are written and put back if the transaction fails.
    auto rollBack = [this](int code) {
        // Taken first, because the resets and the rollback below can replace the connection's
        // error message.
        const SqliteStatus failed = _connection.status(code);
        _putEntry.reset();
        _putPreference.reset();
        _connection.exec("ROLLBACK");
        for (const auto& box : _queuedBoxes) {
            // The lists were not emptied, so they still name the nodes whose marks were cleared,
            // including those of boxes written before the failing row.
            for (auto* node : box->_dirty) {
                node->second.dirty = true;
            }
        }
        return failed;
    };

    for (const auto& box : _queuedBoxes) {
        // SQLite keeps bindings across a reset, so the box name is bound once and just the key and
        // value change from row to row.
        _putEntry.bindText(1, box->_nameUtf8);
        for (auto* node : box->_dirty) {
            const auto& [key, written] = *node;
            // The mark, not the list, decides: a node listed twice is written the first time and
            // passed over the second.
            if (!written.dirty) {
                continue;
            }
            node->second.dirty = false;
            std::string text;
            try {
                text = written.value.storedText();
            } catch (const std::exception& e) {
                Log::e(QStringLiteral("storage: box %1 key %2 cannot be written as JSON: %3")
                           .arg(box->name(), QString::fromStdString(key), QString::fromUtf8(e.what())));
                // One value without a text form is passed over, so it does not hold back the other
                // changes of the transaction.
                continue;
            }
            _putEntry.bindText(2, key);
            _putEntry.bindText(3, text);
            const int code = _putEntry.step();
            _putEntry.reset();
            if (code != SQLITE_DONE) {
                return rollBack(code);
            }
        }
    }

    for (const QString& key : std::as_const(_dirtyPreferences)) {
        const auto it = _preferences.constFind(key);
        if (it == _preferences.cend()) {
            continue;
        }
        const QByteArray keyUtf8 = key.toUtf8();
        // Declared outside the switch so that the bytes last until the statement has run.
        QByteArray text;
        _putPreference.bindText(1, std::string_view(keyUtf8.constData(), keyUtf8.size()));
        // The kind is stored beside the value because a boolean is written as the integer 1 or 0
        // and could not be told from a number when read back.
        _putPreference.bindInt64(2, static_cast<int>(it->kind));
        switch (it->kind) {
        case PreferenceKind::integer:
            _putPreference.bindInt64(3, it->value.toLongLong());
            break;
        case PreferenceKind::boolean:
            _putPreference.bindInt64(3, it->value.toBool() ? 1 : 0);
            break;
        case PreferenceKind::real:
            _putPreference.bindDouble(3, it->value.toDouble());
            break;
        case PreferenceKind::text:
            text = it->value.toString().toUtf8();
            _putPreference.bindText(3, std::string_view(text.constData(), text.size()));
            break;
        }
        const int code = _putPreference.step();
        _putPreference.reset();
        if (code != SQLITE_DONE) {
            return rollBack(code);
        }
    }

    if (SqliteStatus committed = _connection.exec("COMMIT"); !committed.ok()) {
        // Called to undo the transaction and restore the marks; its result is dropped because
        // `committed` already holds the cause.
        rollBack(committed.code);
        return committed;
    }
    // Emptied only after COMMIT has succeeded, since a rollback needs these lists to put the marks
    // back.
    for (const auto& box : _queuedBoxes) {
        box->_dirty.clear();
        box->_queued = false;
    }
    _queuedBoxes.clear();
    _dirtyPreferences.clear();
    return {};
}

void LocalDatabase::close() {
    if (_closed) {
        return;
    }
    // Must come before `_closed` is set, because `flushNow` refuses to write once it is. The early
    // return above lets the exit handler and the destructor both call this.
    flushNow();
    _closed = true;
    _closeConnection();
    // Dropped after the connection, which has the copy in this folder open until then.
    _snapshot.reset();
}
