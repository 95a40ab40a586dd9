#pragma once

#include "app/utils/location/result/location_result.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

// The map applications a place can be opened in, in the order of the choice list.
enum class ThirdMapApp { baidu, gaoDe, tencent, apple, google };
QB_ENUM_NAMES(ThirdMapApp, baidu, gaoDe, tencent, apple, google)

// Which link forms apply: the phones' app links, or the desktop's web pages.
enum class MapPlatform { android, ios, desktop };

// Hosts and identifiers of the map links. The web hosts are the services' public map pages; the
// referer key of the phone link is empty unless the shell configures one.
struct MapLinkSettings {
    QString bundleId = QStringLiteral("com.quillbook.app");
    QString baiduWebHost = QStringLiteral("api.map.baidu.com");
    QString gaoDeWebHost = QStringLiteral("uri.amap.com");
    QString tencentWebHost = QStringLiteral("apis.map.qq.com");
    QString appleWebHost = QStringLiteral("maps.apple.com");
    QString tencentRefererKey;
};

// Why no map opened.
enum class MapOpenError {
    noPlace,       // the place has no coordinates
    notOffered,    // the application is not offered here
    notChosen,     // the choice was closed without one
    launchFailed,  // the application did not open
};
QB_ENUM_NAMES(MapOpenError, noPlace, notOffered, notChosen, launchFailed)

struct MapOpenFailure {
    MapOpenError error;
    std::optional<ThirdMapApp> app;  // the application tried, once one was
};
using MapOpenResult = Expected<Done, MapOpenFailure>;

class MapLinks {
public:
    static MapLinkSettings& settings();
    static MapPlatform currentPlatform();

    // The same in both languages.
    static QString displayName(ThirdMapApp app);
    // The choices on `platform`: the system map only on iOS.
    static QList<ThirdMapApp> offeredApps(MapPlatform platform);

    // The link that shows `location` (BD-09) named `name` in `app`; empty when `app` is not offered
    // on `platform`. Web pages are always https.
    static QString buildLink(ThirdMapApp app, const LocationResult& location, const QString& name,
                             MapPlatform platform, const QString& appTitle);
    // A copy with GCJ-02 coordinates (an absent coordinate counts as 0).
    static LocationResult bd09_To_Gcj02(const LocationResult& location);
    // The shortest decimal that reads back to `value`, a whole number with ".0".
    static QString coordinateText(double value);

    // Lets the user choose an application and opens the place there.
    static QCoro::Task<MapOpenResult> gotoMap(LocationResult location, QString name);
    // Opens the place in `app`.
    static QCoro::Task<MapOpenResult> gotoThirdMapApp(ThirdMapApp app, LocationResult location, QString name);
    // What a person is told: "打开<name>失败~" when the application did not open, else nothing.
    static QString errorText(const MapOpenFailure& failure);
};
