#pragma once

#include "common/utils/platform_import/platform_import_base.h"

#include <QUrl>

#include <memory>
#include <optional>

// The host-platform facade: forwards window and file operations to the PlatformImportBase registered
// in the ServiceRegistry (tests), else to the desktop implementation on Windows, macOS and Linux and
// to the mobile one elsewhere.
class PlatformImportUtil {
public:
    // Starts the window manager's set-up without waiting for it.
    static QCoro::Task<void> init();
    static QCoro::Task<bool> initWindowManager();
    static void setWindowTitle(const QString& title);
    static QCoro::Task<bool> setAlwaysOnTop(bool onTop);
    static QCoro::Task<bool> isAlwaysOnTop();

    // -1 at once for "/", "\" and the empty path, and for web addresses; else the implementation's.
    static qint64 getFileSize(const QString& path);
    static QFileInfo getFile(const QString& path);
    static QByteArray readFileBytesSync(const QString& path);
    static void writeFileBytesSync(const QString& path, const QByteArray& bytes);
    static QCoro::Task<bool> createDirectory(const QString& path);

    // A web address ("http://", "https://") as a URL, anything else as a file URI (Windows paths
    // with a drive letter or "\\server\share" included); empty for an empty text or a path that
    // cannot become a URI (logged).
    static std::optional<QUrl> parseUri(const QString& text);

    static PlatformImportBase& implementation();
};
