/*
 * Classifies image and animation addresses by plain, case-sensitive text tests, stamps web
 * addresses with the current minute, and maps asset paths to files on disk. Nothing here checks
 * that a file exists.
 */
#include "common/utils/media/asset_util.h"

#include "common/utils/config/package_info_util.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/runtime/clock.h"

#include <QDir>

bool isHttpUri(const QString& text) {
    return isUrl(text);
}

bool isBlobUrl(const QString& text) {
    return text.startsWith(QStringLiteral("blob:https://")) || text.startsWith(QStringLiteral("blob:http://"));
}

bool isAssets(const QString& text) {
    return text.startsWith(QStringLiteral("assets/"));
}

// Both the folder and the ending must match, so a .json file outside the two folders is not an
// animation.
bool isAnimationFile(const QString& text) {
    if (!text.contains(QStringLiteral("/lottiefiles/")) && !text.contains(QStringLiteral("/animation/"))) {
        return false;
    }
    return text.endsWith(QStringLiteral(".json")) || text.endsWith(QStringLiteral(".zip")) ||
           text.endsWith(QStringLiteral(".ltzip"));
}

QString appendUrlMinute(const QString& url) {
    if (!isHttpUri(url)) {
        return url;
    }
    const QString separator = url.contains(u'?') ? QStringLiteral("&t=") : QStringLiteral("?t=");
    return url + separator + QString::number(DateTimeHelper::intMinuteDate(Clock::instance().now()));
}

QString assetsRoot() {
    return PackageInfoUtil::assetsRoot();
}

QString assetFilePath(const QString& assetPath) {
    // Backslashes and colons are refused because Windows reads them as separators and drive marks,
    // which the split on "/" below would not see.
    if (!isAssets(assetPath) || assetPath.contains(u'\\') || assetPath.contains(u':')) {
        return {};
    }
    for (const QString& part : assetPath.split(u'/')) {
        // Compares whole parts, so "assets/a..b.png" passes, while "assets/a/../b.png" is refused
        // even though it would stay inside the folder.
        if (part == QStringLiteral("..") || part == QStringLiteral(".")) {
            return {};
        }
    }
    return QDir(assetsRoot()).filePath(assetPath);
}
