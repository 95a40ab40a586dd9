/*
 * Opens a place in a map application chosen by the user. gotoMap shows the choice list and passes
 * the pick to gotoThirdMapApp, which has buildLink compose the link, checks its scheme and hands
 * it to the launcher. buildLink depends only on its arguments and the shared settings, so links
 * for any platform can be built anywhere. Coordinates come in as BD-09 and are converted inside
 * buildLink, so callers must not convert them first. Failures travel back as a MapOpenFailure,
 * which errorText turns into words.
 */
#include "app/utils/location/map_links.h"

#include "app/generated/l10n.h"
#include "app/utils/location/gps_util.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/router/url_util.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"

#include <QUrl>

#include <charconv>
#include <exception>

namespace {

// Keeps a name from breaking the link it is put into: "A&B" becomes "A%26B", so the ampersand does
// not start a new parameter.
QString encoded(const QString& text) {
    // As a URI component: these five stay as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!'()*"));
}

// The schemes a map link may have: the web pages over https and the map applications' own.
bool isMapScheme(const QString& scheme) {
    // Must cover every scheme buildLink can produce, including the two it joins from a system
    // prefix and "amap"; a link whose scheme is absent here ends as launchFailed.
    static const QStringList schemes{QStringLiteral("https"),       QStringLiteral("baidumap"),
                                     QStringLiteral("androidamap"), QStringLiteral("iosamap"),
                                     QStringLiteral("qqmap"),       QStringLiteral("comgooglemaps")};
    return schemes.contains(scheme.toLower());
}

// Without application globals the title is empty, and the link simply carries an empty content
// text.
QString applicationTitle() {
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    return vars != nullptr ? vars->appTitle() : QString();
}

}  // namespace

// One shared, changeable object: buildLink reads it on each call, so a change applies from the
// next link on.
MapLinkSettings& MapLinks::settings() {
    static MapLinkSettings s;
    return s;
}

MapPlatform MapLinks::currentPlatform() {
    if (PlatformUtil::isIOS()) {
        return MapPlatform::ios;
    }
    return PlatformUtil::isAndroid() ? MapPlatform::android : MapPlatform::desktop;
}

QString MapLinks::displayName(ThirdMapApp app) {
    switch (app) {
    case ThirdMapApp::baidu: return S::current()->mapAppBaidu();
    case ThirdMapApp::gaoDe: return S::current()->mapAppGaode();
    case ThirdMapApp::tencent: return S::current()->mapAppTencent();
    case ThirdMapApp::apple: return S::current()->mapAppApple();
    case ThirdMapApp::google: return S::current()->mapAppGoogle();
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new application is not handled.
    return {};
}

// The order matters: gotoMap shows the names in this order and uses the chosen index to look the
// application up in the same list.
QList<ThirdMapApp> MapLinks::offeredApps(MapPlatform platform) {
    QList<ThirdMapApp> apps{ThirdMapApp::baidu, ThirdMapApp::gaoDe, ThirdMapApp::tencent};
    if (platform == MapPlatform::ios) {
        apps.append(ThirdMapApp::apple);
    }
    apps.append(ThirdMapApp::google);
    return apps;
}

QString MapLinks::coordinateText(double value) {
    char buffer[64];
    // Fixed notation keeps exponents out of the link: 0.00001 stays "0.00001" rather than "1e-05".
    // With no precision given, to_chars writes the fewest digits that read back to the same value.
    // A number too long for the buffer goes through QString::number instead.
    const auto [end, error] = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, int(end - buffer)) : QString::number(value);
    // A whole number comes out without a point, so 39 becomes "39.0" while 116.404 stays as it is.
    if (!text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

LocationResult MapLinks::bd09_To_Gcj02(const LocationResult& location) {
    const std::array<double, 2> converted =
        GpsUtil::bd09_To_Gcj02(location.latitude().value_or(0.0), location.longitude().value_or(0.0));
    return location.rebuild([&converted](auto& b) {
        b.latitude() = converted[0];
        b.longitude() = converted[1];
    });
}

QString MapLinks::buildLink(ThirdMapApp app, const LocationResult& location, const QString& name,
                            MapPlatform platform, const QString& appTitle) {
    const MapLinkSettings& s = settings();
    const bool phone = platform != MapPlatform::desktop;
    // Only the first service reads the BD-09 coordinates; the others take GCJ-02.
    const LocationResult place = app == ThirdMapApp::baidu ? location : bd09_To_Gcj02(location);
    const QString lat = coordinateText(place.latitude().value_or(0.0));
    const QString lon = coordinateText(place.longitude().value_or(0.0));
    const QString title = encoded(name);
    switch (app) {
    case ThirdMapApp::baidu:
        if (phone) {
            return QStringLiteral("baidumap://map/marker?location=") + lat + QLatin1Char(',') + lon +
                   QStringLiteral("&title=") + title + QStringLiteral("&content=") + encoded(appTitle) +
                   QStringLiteral("&coord_type=bd09ll&src=") + s.bundleId + QStringLiteral("&zoom=16");
        }
        return QStringLiteral("https://") + s.baiduWebHost + QStringLiteral("/marker?location=") + lat +
               QLatin1Char(',') + lon + QStringLiteral("&title=") + title + QStringLiteral("&output=html&src=") +
               s.bundleId + QStringLiteral("&zoom=7");
    case ThirdMapApp::gaoDe:
        if (phone) {
            return (platform == MapPlatform::ios ? QStringLiteral("ios") : QStringLiteral("android")) +
                   QStringLiteral("amap://viewMap?sourceApplication=") + s.bundleId + QStringLiteral("&lat=") + lat +
                   QStringLiteral("&lon=") + lon + QStringLiteral("&poiname=") + title +
                   QStringLiteral("&dev=0&style=2");
        }
        return QStringLiteral("https://") + s.gaoDeWebHost + QStringLiteral("/regeo?lng=") + lon +
               QStringLiteral("&lat=") + lat + QStringLiteral("&name=") + title + QStringLiteral("&adcode=");
    case ThirdMapApp::tencent:
        if (phone) {
            // The marker value is itself a list split by colons and semicolons. The title is
            // already percent-encoded, so a semicolon in a name arrives as %3B and does not end
            // the field.
            return QStringLiteral("qqmap://map/marker?marker=coord:") + lat + QLatin1Char(',') + lon +
                   QStringLiteral(";title:") + title + QStringLiteral("&referer=") + s.tencentRefererKey;
        }
        return QStringLiteral("https://") + s.tencentWebHost + QStringLiteral("/uri/v1/marker?marker=coord:") + lat +
               QLatin1Char(',') + lon + QStringLiteral(";title:") + title + QStringLiteral(";addr:&referer=srcApp");
    case ThirdMapApp::apple:
        if (platform != MapPlatform::ios) {
            // The empty link is the signal for "not offered": gotoThirdMapApp turns it into
            // notOffered before anything is launched.
            return {};
        }
        return QStringLiteral("https://") + s.appleWebHost + QStringLiteral("/?ll=") + lat + QLatin1Char(',') +
               lon + QStringLiteral("&q=") + title;
    case ThirdMapApp::google:
        // The same application link on every platform; the desktop has no web form here, so
        // opening depends on a handler for this scheme.
        return QStringLiteral("comgooglemaps://?q=") + title + QStringLiteral("&center=") + lat + QLatin1Char(',') +
               lon;
    }
    return {};
}

QString MapLinks::errorText(const MapOpenFailure& failure) {
    // The other errors stay silent, and the text needs an application to name.
    if (failure.error != MapOpenError::launchFailed || !failure.app) {
        return QString();
    }
    return QString(S::current()->mapOpenFailed()).replace(QStringLiteral("%s"), displayName(*failure.app));
}

QCoro::Task<MapOpenResult> MapLinks::gotoThirdMapApp(ThirdMapApp app, LocationResult location, QString name) {
    if (!LocationResultExtension::hasValue(location)) {
        co_return MapOpenResult::failure({MapOpenError::noPlace, app});
    }
    const QString link = buildLink(app, location, name, currentPlatform(), applicationTitle());
    if (link.isEmpty()) {
        co_return MapOpenResult::failure({MapOpenError::notOffered, app});
    }
    bool opened = false;
    try {
        const QUrl url(link);
        const std::shared_ptr<UrlLauncher> launcher = UrlUtil::launcher();
        // The order counts: the launcher is asked only once the link is valid, has a listed scheme
        // and a launcher exists. If a check fails, `opened` stays false and the result is
        // launchFailed.
        if (url.isValid() && isMapScheme(url.scheme()) && launcher != nullptr && launcher->canLaunch(url)) {
            opened = launcher->launch(url, LaunchMode::externalApplication, {});
        }
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("MapLinks.gotoThirdMapApp: ") + QString::fromUtf8(error.what()));
        opened = false;
    }
    if (!opened) {
        co_return MapOpenResult::failure({MapOpenError::launchFailed, app});
    }
    co_return Done{};
}

// Both arguments are taken by value because the coroutine outlives the caller's temporaries while
// the dialog is open.
QCoro::Task<MapOpenResult> MapLinks::gotoMap(LocationResult location, QString name) {
    if (!LocationResultExtension::hasValue(location)) {
        co_return MapOpenResult::failure({MapOpenError::noPlace, std::nullopt});
    }
    const QList<ThirdMapApp> apps = offeredApps(currentPlatform());
    IconTextSelectOptions options;
    for (ThirdMapApp app : apps) {
        options.texts.append(displayName(app));
    }
    options.title = S::current()->chargePanelLocation();
    const std::optional<int> index = co_await ShowDialog::showIconTextSelectDialog(std::move(options));
    // No index means the dialog was closed without a choice; the range check keeps apps.at()
    // within the list.
    if (!index || *index < 0 || *index >= apps.size()) {
        co_return MapOpenResult::failure({MapOpenError::notChosen, std::nullopt});
    }
    co_return co_await gotoThirdMapApp(apps.at(*index), std::move(location), std::move(name));
}
