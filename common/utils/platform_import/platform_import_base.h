#pragma once

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <qcoro/qcorotask.h>

// How writeFileBytesSync opens a file: `write` creates it or replaces its content (the only mode
// the application uses), `append` adds to the end.
enum class PlatformFileMode { write, append };

// A host-platform implementation of window and file operations. The file operations are the same
// on every system and live here; the window operations differ between desktop and mobile (the
// desktop's, which holds the main window, is the widget kit's PlatformImportDesktop).
class PlatformImportBase {
public:
    virtual ~PlatformImportBase();

    // Sets up the window manager; true when there is one.
    virtual QCoro::Task<bool> initWindowManager() = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    // Gives the always-on-top state afterwards.
    virtual QCoro::Task<bool> setAlwaysOnTop(bool onTop) = 0;
    virtual QCoro::Task<bool> isAlwaysOnTop() = 0;

    // Size in bytes of a local file; -1 for a web address and, with an error log, when unknown.
    virtual qint64 getFileSize(const QString& path);
    virtual QFileInfo getFile(const QString& path);
    // The whole file; throws std::runtime_error when it cannot be read.
    virtual QByteArray readFileBytesSync(const QString& path);
    // Writes without forcing a flush to the device; throws std::runtime_error when it cannot write.
    virtual void writeFileBytesSync(const QString& path, const QByteArray& bytes,
                                    PlatformFileMode mode = PlatformFileMode::write);
    // Makes sure the folder exists; false (with an error log) when it cannot be made.
    virtual QCoro::Task<bool> createDirectory(const QString& path);
};
