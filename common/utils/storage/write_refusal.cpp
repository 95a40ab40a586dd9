#include "common/utils/storage/write_refusal.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

WriteRefusal writeRefusalOf(const SqliteStatus& failure, bool writable) {
    switch (failure.code & 0xff) {
    case SQLITE_FULL:
        return WriteRefusal::diskFull;
    case SQLITE_IOERR:
        return WriteRefusal::ioError;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return WriteRefusal::readOnly;
    default:
        // A file that cannot be opened for writing is read-only only where the files say so.
        return writable ? WriteRefusal::other : WriteRefusal::readOnly;
    }
}

bool databaseFilesWritable(const QString& path) {
    // QFileInfo asks with the real rights, which a process that gave up root's still has.
    const auto writable = [](const QString& entry) {
#ifdef Q_OS_UNIX
        return ::faccessat(AT_FDCWD, QFile::encodeName(entry).constData(), W_OK, AT_EACCESS) == 0;
#else
        return QFileInfo(entry).isWritable();
#endif
    };
    if (!writable(QFileInfo(path).absolutePath())) {
        return false;
    }
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo::exists(path + suffix) && !writable(path + suffix)) {
            return false;
        }
    }
    return true;
}
