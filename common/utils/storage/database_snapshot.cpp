#include "common/utils/storage/database_snapshot.h"

#include "common/utils/logger/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

std::unique_ptr<DatabaseSnapshot> DatabaseSnapshot::of(const QString& path) {
    auto folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("qb-read-XXXXXX")));
    if (!folder->isValid()) {
        Log::e(QStringLiteral("storage: no temporary folder to read %1 from: %2").arg(path, folder->errorString()));
        return nullptr;
    }
    const QString copy = folder->filePath(QFileInfo(path).fileName());
    // The log holds the commits not yet copied into the file; its index is made anew beside the copy.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        if (!suffix.isEmpty() && !QFileInfo::exists(path + suffix)) {
            continue;
        }
        QFile source(path + suffix);
        if (!source.copy(copy + suffix)) {
            Log::e(QStringLiteral("storage: cannot copy %1 to read it: %2").arg(path + suffix, source.errorString()));
            return nullptr;
        }
        // A copy keeps the permissions of its source: a read-only source would give a copy SQLite opens
        // for reading only, and a WAL database read so needs its index file made by a writer.
        QFile::setPermissions(copy + suffix, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return std::unique_ptr<DatabaseSnapshot>(new DatabaseSnapshot(std::move(folder), copy));
}

DatabaseSnapshot::DatabaseSnapshot(std::unique_ptr<QTemporaryDir> folder, QString path)
    : _folder(std::move(folder)), _path(std::move(path)) {}

DatabaseSnapshot::~DatabaseSnapshot() = default;
