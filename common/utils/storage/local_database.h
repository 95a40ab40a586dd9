#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

class ClockTimer;
class StoredBox;

// The kinds of value a preference holds; stored beside the value so a read gives back its type.
enum class PreferenceKind { text = 0, integer = 1, boolean = 2, real = 3 };

struct PreferenceEntry {
    PreferenceKind kind = PreferenceKind::text;
    QVariant value;
};

// The SQLite database of one data folder (WAL): the rows of every key-value box and the preferences.
// Changes wait in memory and are committed together, in one transaction, on a short timer after the
// first change, on `flushNow`, and when the application quits. A database that cannot be read is moved
// aside (renamed, for inspection) and a new one is started, so the run goes on with empty storage.
class LocalDatabase : public QObject, public std::enable_shared_from_this<LocalDatabase> {
    Q_OBJECT
public:
    // How long changes may wait before they are committed.
    static constexpr int kCommitDelayMs = 100;
    static constexpr const char* kFileName = "storage.sqlite";

    // The application's data folder.
    static QString defaultFolder();
    // The one database of `folder` (created when missing); the same object while anyone holds it.
    static std::shared_ptr<LocalDatabase> forFolder(const QString& folder);
    ~LocalDatabase() override;

    QString folder() const { return _folder; }
    QString filePath() const;
    // Where a damaged database was moved in this run; empty when none was.
    QString setAsidePath() const { return _setAsidePath; }

    // The box `name`, loaded from the database on first use and kept for the run.
    std::shared_ptr<StoredBox> box(const QString& name);
    bool isBoxLoaded(const QString& name) const { return _boxes.contains(name); }

    // Every committed preference whose key starts with `prefix`, keys with the prefix.
    QHash<QString, PreferenceEntry> loadPreferences(const QString& prefix);
    // Queues a preference (full key) for the next commit.
    void putPreference(const QString& key, PreferenceEntry entry);

    // Called by a box with uncommitted changes.
    void markDirty(const QString& boxName);
    // Starts the commit timer unless it runs already.
    void requestCommit();
    // Commits every pending change now, in one transaction. False when the database refused it; the
    // changes then stay pending and the error goes to the guarded zone.
    bool flushNow();
    bool hasPendingChanges() const;
    // Commits what is pending and closes the connection; later changes stay in memory only.
    void close();

private:
    explicit LocalDatabase(QString folder);

    void _openOrRecover();
    bool _openAt(const QString& path);
    void _closeConnection();
    void _setAside();
    bool _commit(QString* error);

    QString _folder;
    QString _connectionName;
    QSqlDatabase _db;
    bool _closed = false;
    QString _setAsidePath;
    QHash<QString, std::shared_ptr<StoredBox>> _boxes;
    QSet<QString> _dirtyBoxes;
    QHash<QString, PreferenceEntry> _pendingPreferences;
    QPointer<ClockTimer> _commitTimer;
};
