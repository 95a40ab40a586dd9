#pragma once

#include "common/utils/storage/sqlite_connection.h"

#include <QString>

// Why a run reads its database without writing it: the cause the user is told.
enum class WriteRefusal {
    none,      // the file is written
    readOnly,  // the file or its folder cannot be written
    diskFull,  // the disk holds no more
    ioError,   // the disk failed a read or a write
    other,     // SQLite refused the file for another reason (see the database's last error)
};

// The cause of a failure to open a database for writing: SQLite's read-only refusals, and any other
// refusal where the files cannot be written (`writable` false), are `readOnly`; a full disk and an
// I/O error are told as such, whatever the folder allows; the rest is `other`.
WriteRefusal writeRefusalOf(const SqliteStatus& failure, bool writable);

// Whether this process, with its effective rights, may write the folder of the database file `path`
// and those of its files that exist (the file, its write-ahead log and the log's index).
bool databaseFilesWritable(const QString& path);
