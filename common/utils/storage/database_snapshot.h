#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// A copy of a database file and its write-ahead log in a private temporary folder, for reading a
// database whose own folder cannot be written: SQLite reads a WAL database only where it can make the
// log's index file beside it, and a read must never change what it reads. The copy goes with this.
class DatabaseSnapshot {
public:
    // A copy of `path` (and of `path`-wal when there is one); none when either cannot be copied.
    static std::unique_ptr<DatabaseSnapshot> of(const QString& path);
    ~DatabaseSnapshot();
    DatabaseSnapshot(const DatabaseSnapshot&) = delete;
    DatabaseSnapshot& operator=(const DatabaseSnapshot&) = delete;

    // The copy of the database file.
    QString path() const { return _path; }

private:
    DatabaseSnapshot(std::unique_ptr<QTemporaryDir> folder, QString path);

    std::unique_ptr<QTemporaryDir> _folder;
    QString _path;
};
