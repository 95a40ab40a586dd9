/*
 * Gathers the application's identity from build constants and the running Qt application, and
 * reads the build time from the asset folder. Neither coroutine awaits anything, so the file read
 * blocks the calling thread.
 */
#include "common/utils/config/package_info_util.h"

#include "build_settings.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>
#include <QFile>

QCoro::Task<PackageInfo> PackageInfoUtil::getPackageInfo() {
    PackageInfo info;
    info.appName = QCoreApplication::applicationName();
    if (info.appName.isEmpty()) {
        info.appName = QStringLiteral(QB_PROJECT_NAME);
    }
    info.packageName = QStringLiteral(QB_PROJECT_NAME);
    info.version = QStringLiteral(QB_APP_VERSION);
    info.buildNumber = QStringLiteral(QB_BUILD_NUMBER);
    co_return info;
}

QCoro::Task<QString> PackageInfoUtil::getBuildTime() {
    const QString path = assetsRoot() + QStringLiteral("/assets/build_timestamp.txt");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("getBuildTime: cannot read %1: %2").arg(path, file.errorString()));
        co_return QString();
    }
    // The text is not trimmed: a line break at the end of the file reaches the caller.
    co_return QString::fromUtf8(file.readAll());
}

QString PackageInfoUtil::assetsRoot() {
    // An empty folder counts as not registered; otherwise the path would begin at "/assets".
    if (const auto* root = ServiceRegistry::instance().find<AssetsRoot>(); root != nullptr && !root->folder.isEmpty()) {
        return root->folder;
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/app_assets");
}
