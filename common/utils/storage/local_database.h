#pragma once

#include "common/utils/storage/sqlite_connection.h"
#include "common/utils/storage/write_refusal.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class ClockTimer;
class DatabaseSnapshot;
class StoredBox;

// The kinds of value a preference holds; stored beside the value so a read gives back its type.
enum class PreferenceKind { text = 0, integer = 1, boolean = 2, real = 3 };

struct PreferenceEntry {
    PreferenceKind kind = PreferenceKind::text;
    QVariant value;
};

// How the database file is opened. The defaults serve the application; tests shrink them to reach
// the failure paths with a real file.
struct DatabaseOptions {
    // How long a call waits for another connection's lock before it fails as busy.
    int busyTimeoutMs = 5000;
    // The most pages the file may grow to; 0 for no limit. A tiny limit behaves as a full disk.
    int maxPageCount = 0;
    // The file is read and never written, as one that cannot be written is (where a test cannot take
    // the permission away: root writes any file).
    bool readOnly = false;
};

// The SQLite database of one data folder (WAL): the rows of every key-value box (UTF-8 JSON text) and
// the preferences, all held in memory. Changes wait in memory and are committed together, in one
// transaction through reused prepared statements, on a short timer after the first change, on
// `flushNow`, and when the application quits.
//
// Every page of the file is checked (PRAGMA quick_check) before anything is read from it. A file that
// fails the check, or that any statement later reports damaged (corrupt, or not a database), is moved
// aside for inspection exactly as it was found (its write-ahead log beside it) and a new one is
// started, which gets every row that can still be read from the damaged file and everything this run
// holds in memory. While another connection holds the file (another process opening it at the same
// moment), each step of opening is tried again until the busy time-out has passed. A file that can be
// read but not written (a read-only file or data folder) is read from a private copy: the run shows
// what it holds, keeps its own changes in memory and writes nothing; so is one whose opening failed for
// another cause while it can still be read (a full disk, an I/O error), and `writeRefusal` names the
// cause. A file that cannot be read, an empty one and a lock held longer leave the file untouched: the
// run goes on with everything in memory only, and the next start finds the file as it was.
class LocalDatabase : public QObject, public std::enable_shared_from_this<LocalDatabase> {
    Q_OBJECT
public:
    // How long changes may wait before they are committed.
    static constexpr int kCommitDelayMs = 100;
    static constexpr const char* kFileName = "storage.sqlite";

    // The application's data folder.
    static QString defaultFolder();
    // The one database of `folder` (created when missing); the same object while anyone holds it. The
    // options count only when the database is opened by this call.
    static std::shared_ptr<LocalDatabase> forFolder(const QString& folder, DatabaseOptions options = {});
    ~LocalDatabase() override;

    QString folder() const { return _folder; }
    QString filePath() const;
    // Where a damaged database was moved in this run; empty when none was.
    QString setAsidePath() const { return _setAsidePath; }
    // False when this run keeps its data in memory only (the file could not be used, or only read).
    bool isPersistent() const { return _connection.isOpen() && !_readOnly; }
    // The file could be read but not written: this run shows what it holds and saves nothing.
    bool isReadOnly() const { return _readOnly; }
    // Why it is not written (none while it is).
    WriteRefusal writeRefusal() const { return _writeRefusal; }
    // The last error SQLite reported, as logged; empty when none.
    QString lastError() const { return _lastError; }

    // The box `name`, loaded from the database on first use and kept for the run.
    std::shared_ptr<StoredBox> box(const QString& name);
    bool isBoxLoaded(const QString& name) const { return _boxes.contains(name); }

    // The preference under the full key `key`.
    std::optional<PreferenceEntry> preference(const QString& key) const;
    // Every full preference key that starts with `prefix`.
    QStringList preferenceKeys(const QString& prefix) const;
    // Sets a preference (full key) in memory and queues it for the next commit.
    void setPreference(const QString& key, PreferenceEntry entry);

    // Called by a box with uncommitted changes.
    void markDirty(StoredBox* box);
    // Starts the commit timer unless it runs already.
    void requestCommit();
    // Commits every pending change now, in one transaction. False when changes are pending that did
    // not reach the file: the database refused them (the first error of a run of failures goes to the
    // guarded zone), or this run keeps its data in memory only. They stay pending either way.
    bool flushNow();
    bool hasPendingChanges() const;
    // Commits what is pending and closes the connection; later changes stay in memory only.
    void close();

private:
    LocalDatabase(QString folder, DatabaseOptions options);

    // Opens the file and wires the database to the application; `forFolder` calls it once the new
    // database is owned.
    void _start();
    // A new box linked to this database, which must be owned already.
    std::shared_ptr<StoredBox> _makeBox(const QString& name);
    void _open();
    SqliteStatus _openFile();
    // Reads every page: damage in a part no statement reads at first would otherwise go unnoticed
    // while the run reads and writes the file.
    SqliteStatus _checkPages();
    SqliteStatus _loadPreferences();
    // The file is damaged: set it aside as it is, start a new one and queue what can be read from the
    // damaged one and everything held in memory.
    void _recoverFromDamage(const SqliteStatus& damage);
    // Every row the damaged file at `path` still gives, into memory; what the run holds already wins.
    void _salvage(const QString& path);
    // The file cannot be written (`failure`): reads it from a private copy, for this run's reads only.
    // False when it cannot be read either.
    bool _openForReading(const SqliteStatus& failure);
    // Stops using the file for this run; it stays as it is.
    void _keepInMemoryOnly(const SqliteStatus& failure);
    // `damaged`: the write-ahead log is not copied into the file on the way out.
    void _closeConnection(bool damaged = false);
    bool _setAside();
    SqliteStatus _commit();
    void _noteError(const SqliteStatus& status);

    QString _folder;
    DatabaseOptions _options;
    SqliteConnection _connection;
    SqliteStatement _putEntry;
    SqliteStatement _putPreference;
    SqliteStatement _selectBox;
    bool _closed = false;
    bool _commitFailing = false;
    bool _readOnly = false;
    WriteRefusal _writeRefusal = WriteRefusal::none;
    // The copy a read-only run reads from.
    std::unique_ptr<DatabaseSnapshot> _snapshot;
    int _recoveries = 0;
    QString _setAsidePath;
    QString _lastError;
    QHash<QString, std::shared_ptr<StoredBox>> _boxes;
    std::vector<std::shared_ptr<StoredBox>> _queuedBoxes;
    QHash<QString, PreferenceEntry> _preferences;
    QSet<QString> _dirtyPreferences;
    QPointer<ClockTimer> _commitTimer;
};
