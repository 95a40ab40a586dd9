/*
 * Gives the platform layer its basic file access through Qt: size, information, whole-file reads
 * and writes, and directory creation. Failures are reported in two ways: getFileSize and
 * createDirectory log and return -1 or false, while opening a file for reading, or opening or
 * writing one for output, throws with Qt's error text.
 */
#include "common/utils/platform_import/platform_import_base.h"

#include "common/utils/logger/log.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {
bool isWebPath(const QString& path) {
    return path.startsWith(QLatin1String("https://")) || path.startsWith(QLatin1String("http://"));
}

std::runtime_error fileError(const QString& what, const QString& path, const QFile& file) {
    return std::runtime_error((what + QStringLiteral(" ") + path + QStringLiteral(": ") + file.errorString())
                                  .toStdString());
}
}  // namespace

PlatformImportBase::~PlatformImportBase() = default;

qint64 PlatformImportBase::getFileSize(const QString& path) {
    // A web address is an expected input without a local size, so it gives -1 without a log entry;
    // an empty file gives 0.
    if (isWebPath(path)) {
        return -1;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        Log::e(QStringLiteral("getFileSize: no such file: ") + path);
        return -1;
    }
    return info.size();
}

QFileInfo PlatformImportBase::getFile(const QString& path) {
    return QFileInfo(path);
}

QByteArray PlatformImportBase::readFileBytesSync(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw fileError(QStringLiteral("cannot read"), path, file);
    }
    return file.readAll();
}

void PlatformImportBase::writeFileBytesSync(const QString& path, const QByteArray& bytes, PlatformFileMode mode) {
    QFile file(path);
    const QIODevice::OpenMode openMode =
        mode == PlatformFileMode::append ? QIODevice::WriteOnly | QIODevice::Append
                                         : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(openMode)) {
        throw fileError(QStringLiteral("cannot write"), path, file);
    }
    // A short write counts as a failure, but what append or truncate has already done to the file
    // is not undone.
    if (file.write(bytes) != bytes.size()) {
        throw fileError(QStringLiteral("cannot write"), path, file);
    }
}

// Nothing is awaited here, so the body finishes within the call and the reference to `path` stays
// valid. Adding a suspension would require taking it by value.
QCoro::Task<bool> PlatformImportBase::createDirectory(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        co_return true;
    }
    // mkpath also creates missing parent directories; the second test makes sure that a directory
    // really stands at the path.
    if (!QDir().mkpath(path) || !QFileInfo(path).isDir()) {
        Log::e(QStringLiteral("createDirectory failed: ") + path);
        co_return false;
    }
    co_return true;
}
