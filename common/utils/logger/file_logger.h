#pragma once

#include "common/utils/logger/log.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QFile;

// Writes log lines to a file: "<date time>: (D) text", "(W)" or "(E)". Lines are buffered and
// written together shortly after they were logged, so logging never waits for the disk. The first
// write of a run truncates the file and starts it with "<date time>: LOGGING STARTED".
//
// A file that cannot be opened or written switches the file logger off for the rest of the run,
// reported once on stderr: its own failure is never logged through `Log`, which would come back here.
class FileLogger : public AbstractLogger, public std::enable_shared_from_this<FileLogger> {
public:
    // Gives the path of the file to write; asked once, at the first write.
    using FileProvider = std::function<QString()>;

    static std::shared_ptr<FileLogger> create(FileProvider provider);
    // A file logger writing "app_logs_release.txt" in the per-user application data folder.
    static std::shared_ptr<FileLogger> withDefaultFile();
    // The process-wide file logger (`withDefaultFile`), made on first use.
    static std::shared_ptr<FileLogger> instance();
    static QString defaultFilePath();

    ~FileLogger() override;

    void d(const QString& text) override;
    void w(const QString& text) override;
    void e(const QString& text) override;

    // Writes what is buffered now (normally done from the event loop).
    void flush();
    // True once the file failed; nothing more is written in this run.
    bool isDisabled() const;

private:
    explicit FileLogger(FileProvider provider);

    void _log(const QString& line);
    void _scheduleFlush();
    QString _takeBuffer();
    bool _ensureFileSet();
    bool _appendLines(const QByteArray& text);
    void _disable(const QString& reason);

    FileProvider _fileProvider;
    std::unique_ptr<QFile> _file;
    mutable std::mutex _bufferLock;
    QString _buffer;
    bool _flushScheduled = false;
    bool _disabled = false;
};
