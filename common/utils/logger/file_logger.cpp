#include "common/utils/logger/file_logger.h"

#include "common/utils/logger/log_time.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Serialises the writes of every file logger of the process.
std::mutex globalLogFileLock;

constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerOnlyFolder = ownerOnlyFile | QFileDevice::ExeOwner;

}  // namespace

FileLogger::FileLogger(FileProvider provider) : _fileProvider(std::move(provider)) {}

FileLogger::~FileLogger() {
    flush();
}

std::shared_ptr<FileLogger> FileLogger::create(FileProvider provider) {
    return std::shared_ptr<FileLogger>(new FileLogger(std::move(provider)));
}

std::shared_ptr<FileLogger> FileLogger::withDefaultFile() {
    return create(&FileLogger::defaultFilePath);
}

std::shared_ptr<FileLogger> FileLogger::instance() {
    static const std::shared_ptr<FileLogger> logger = withDefaultFile();
    return logger;
}

QString FileLogger::defaultFilePath() {
    // Departure: the application's own data folder, not the documents folder: the first line of each run truncates
    // the file, and a file of this plain name the user or another program keeps in documents would be wiped.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/app_logs_release.txt");
}

void FileLogger::d(const QString& text) {
    _log(QStringLiteral("(D) ") + text);
}

void FileLogger::w(const QString& text) {
    _log(QStringLiteral("(W) ") + text);
}

void FileLogger::e(const QString& text) {
    _log(QStringLiteral("(E) ") + text);
}

bool FileLogger::isDisabled() const {
    std::lock_guard lock(_bufferLock);
    return _disabled;
}

void FileLogger::_log(const QString& line) {
    {
        std::lock_guard lock(_bufferLock);
        if (_disabled) {
            return;
        }
        _buffer += LogTime::nowText() + QStringLiteral(": ") + line + QChar('\n');
    }
    _scheduleFlush();
}

void FileLogger::_scheduleFlush() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        flush();
        return;
    }
    {
        std::lock_guard lock(_bufferLock);
        if (_flushScheduled) {
            return;
        }
        _flushScheduled = true;
    }
    QMetaObject::invokeMethod(
        app,
        [weak = weak_from_this()] {
            if (auto self = weak.lock()) {
                self->flush();
            }
        },
        Qt::QueuedConnection);
}

QString FileLogger::_takeBuffer() {
    std::lock_guard lock(_bufferLock);
    _flushScheduled = false;
    return std::exchange(_buffer, QString());
}

void FileLogger::flush() {
    std::lock_guard fileLock(globalLogFileLock);
    const QString text = _takeBuffer();
    if (text.isEmpty() || isDisabled()) {
        return;
    }
    if (_ensureFileSet()) {
        _appendLines(text.toUtf8());
    }
}

bool FileLogger::_ensureFileSet() {
    if (_file) {
        return true;
    }
    const QString path = _fileProvider ? _fileProvider() : QString();
    if (path.isEmpty()) {
        _disable(QStringLiteral("no log file"));
        return false;
    }
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder)) {
            _disable(QStringLiteral("cannot create %1").arg(folder));
            return false;
        }
        QFile::setPermissions(folder, ownerOnlyFolder);
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnlyFile)) {
        _disable(QStringLiteral("cannot open %1: %2").arg(path, file->errorString()));
        return false;
    }
    // A file left by an earlier run keeps its old mode on open; make it owner-only too.
    file->setPermissions(ownerOnlyFile);
    _file = std::move(file);
    return _appendLines((LogTime::nowText() + QStringLiteral(": LOGGING STARTED\n")).toUtf8());
}

bool FileLogger::_appendLines(const QByteArray& text) {
    if (_file->write(text) != text.size() || !_file->flush()) {
        _disable(QStringLiteral("cannot write %1: %2").arg(_file->fileName(), _file->errorString()));
        return false;
    }
    return true;
}

// Departure: file logging off for the rest of the run after a failed write, not a failure at every line: each
// would reach the handler of uncaught errors, which logs it back into the failing file.
void FileLogger::_disable(const QString& reason) {
    {
        std::lock_guard lock(_bufferLock);
        if (_disabled) {
            return;
        }
        _disabled = true;
        _buffer.clear();
    }
    _file.reset();
    // Straight to stderr: logging this through Log would come back to this file.
    std::fprintf(stderr, "FileLogger: %s; file logging is off for the rest of this run\n",
                 reason.toLocal8Bit().constData());
    std::fflush(stderr);
}
