#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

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

    // The bundle's asset folder: data/app_assets beside the executable.
    static QString assetsRoot();
    // Points the asset folder elsewhere (tests); an empty text restores the default.
    static void setAssetsRoot(const QString& folder);
};
