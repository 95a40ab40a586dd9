#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

// Where the bundle's assets are, when not in the bundle's data folder: registered in the
// ServiceRegistry (tests).
struct AssetsRoot {
    QString folder;
};

// The running application's package information.
struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
};

class PackageInfoUtil {
public:
    static QCoro::Task<PackageInfo> getPackageInfo();
    // The build time written into the bundle's assets ("assets/build_timestamp.txt"); the empty text,
    // with the error logged, when it cannot be read.
    static QCoro::Task<QString> getBuildTime();

    // The bundle's asset folder: the registered AssetsRoot, else data/app_assets beside the
    // executable.
    static QString assetsRoot();
};
