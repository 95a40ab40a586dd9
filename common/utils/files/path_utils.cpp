/*
 * Locates the documents and cache folders and creates uniquely named cache files. Both cache
 * methods go through cacheDir(), which makes the folder on demand and throws when it cannot.
 */
#include "common/utils/files/path_utils.h"

#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/files/file_util.h"
#include "common/utils/runtime/clock.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <stdexcept>

namespace {
QString cacheDir() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty() || !QDir().mkpath(dir)) {
        throw std::runtime_error("no writable cache folder");
    }
    return dir;
}
}  // namespace

QCoro::Task<QString> PathUtils::getDocumentsDirPath() {
    co_return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QCoro::Task<QString> PathUtils::getCacheDirPath() {
    co_return cacheDir();
}

QCoro::Task<QString> PathUtils::getCacheFileFullPath(QString suffix) {
    const QString dir = cacheDir();
    const QString stamp = DateTimeHelper::toFullCompact(Clock::instance().now());
    // QTemporaryFile replaces the XXXXXX with random characters and keeps what follows, so the
    // suffix still ends the name.
    QTemporaryFile file(dir + QLatin1Char('/') + stamp + QStringLiteral("_XXXXXX") +
                        FileUtil::discardNameBadChars(suffix));
    // Otherwise the file would be deleted when this object is destroyed; removing it is now left
    // to the caller.
    file.setAutoRemove(false);
    if (!file.open()) {
        throw std::runtime_error(("cannot create a cache file: " + file.errorString()).toStdString());
    }
    const QString path = file.fileName();
    file.close();
    co_return path;
}
