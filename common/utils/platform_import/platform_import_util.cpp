/*
 * Forwards window and file calls to the PlatformImportBase that implementation() picks, and turns
 * text into URLs. The choice is made anew at each call, so an implementation registered later
 * serves the next call. parseUri asks no implementation: it sorts the text into web address,
 * Windows path or other path, and gives a URL or, after logging why, nothing; an empty text gives
 * nothing without a log.
 */
#include "common/utils/platform_import/platform_import_util.h"

#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_import_mobile.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QRegularExpression>

namespace {
bool isWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"));
}
}  // namespace

// The fallback is a function static, built the first time no registration is found, so the
// returned reference stays valid after the call.
PlatformImportBase& PlatformImportUtil::implementation() {
    if (auto* registered = ServiceRegistry::instance().find<PlatformImportBase>()) {
        return *registered;
    }
    // Without a registered one (the widget kit registers the desktop's window manager at start-up)
    // there is no window manager; files work the same.
    static PlatformImportMobile noWindowManager;
    return noWindowManager;
}

QCoro::Task<void> PlatformImportUtil::init() {
    startGuarded(initWindowManager(), QStringLiteral("PlatformImportUtil.initWindowManager"));
    co_return;
}

QCoro::Task<bool> PlatformImportUtil::initWindowManager() {
    return implementation().initWindowManager();
}

void PlatformImportUtil::setWindowTitle(const QString& title) {
    implementation().setWindowTitle(title);
}

QCoro::Task<bool> PlatformImportUtil::setAlwaysOnTop(bool onTop) {
    return implementation().setAlwaysOnTop(onTop);
}

QCoro::Task<bool> PlatformImportUtil::isAlwaysOnTop() {
    return implementation().isAlwaysOnTop();
}

qint64 PlatformImportUtil::getFileSize(const QString& path) {
    if (path.isEmpty() || path == QLatin1String("/") || path == QLatin1String("\\")) {
        return -1;
    }
    return implementation().getFileSize(path);
}

QFileInfo PlatformImportUtil::getFile(const QString& path) {
    return implementation().getFile(path);
}

QByteArray PlatformImportUtil::readFileBytesSync(const QString& path) {
    return implementation().readFileBytesSync(path);
}

void PlatformImportUtil::writeFileBytesSync(const QString& path, const QByteArray& bytes) {
    implementation().writeFileBytesSync(path, bytes, PlatformFileMode::write);
}

QCoro::Task<bool> PlatformImportUtil::createDirectory(const QString& path) {
    return implementation().createDirectory(path);
}

std::optional<QUrl> PlatformImportUtil::parseUri(const QString& text) {
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (isWebAddress(text)) {
        // Strict mode reports a malformed address as invalid, where Qt's default tolerant mode
        // would try to repair it.
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            Log::e(QStringLiteral("parseUri: not a valid address: ") + url.errorString());
            return std::nullopt;
        }
        return url;
    }
    static const QRegularExpression drivePath(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    QString path = text;
    if (drivePath.match(path).hasMatch() || path.startsWith(QLatin1String("\\\\"))) {
        // A Windows path reads the same on every system: "C:\a\b.png" is file:///C:/a/b.png.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A drive path needs a leading slash to be a URL path: "C:/a/b.png" becomes "/C:/a/b.png".
        // A share such as "\\server\share" is "//server/share" by now and keeps its two slashes.
        if (!path.startsWith(QLatin1String("//"))) {
            path.prepend(QLatin1Char('/'));
        }
    }
    if (path.contains(QChar(u'\0'))) {
        Log::e(QStringLiteral("parseUri: not a file path"));
        return std::nullopt;
    }
    QUrl url;
    // fromLocalFile reads the part after the two slashes as the host: "//server/share/x.png" gets
    // the host "server" and the path "/share/x.png".
    if (path.startsWith(QLatin1String("//"))) {
        url = QUrl::fromLocalFile(path);
    } else {
        url.setScheme(QStringLiteral("file"));
        // Decoded mode takes the path literally, so "%", "#" and "?" in a file name stay part of
        // the name: "/a%20b" names a file with a percent sign, not one with a space.
        url.setPath(path, QUrl::DecodedMode);
    }
    if (!url.isValid()) {
        Log::e(QStringLiteral("parseUri: not a file path: ") + url.errorString());
        return std::nullopt;
    }
    return url;
}
