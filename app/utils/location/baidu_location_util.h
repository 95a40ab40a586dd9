#pragma once

#include "app/utils/location/location_source.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/rx.h"

#include <QDateTime>
#include <QMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class BaiduLocationStatus { none, locating, result };
QB_ENUM_NAMES(BaiduLocationStatus, none, locating, result)

// Why location did not start.
enum class LocationStartError {
    unsupported,  // the platform has no position
    running,      // a client runs already
    noConsent,    // the user has not agreed to the privacy terms yet
    offline,      // no network; the client stays set up
    offlineManual,  // the same on a start the user asked for: the screen tells them (errorText)
    notStarted,   // the service did not report a started client
};
QB_ENUM_NAMES(LocationStartError, unsupported, running, noConsent, offline, offlineManual, notStarted)

// The application's one access point to the device's position, over the registered LocationSource
// (the desktop's has none, so there start, stop and wait do nothing). Every changed fix is kept in
// `locationResult` and fired as XEvent::location with the LocationResult.
class BaiduLocationUtil {
public:
    // The service's access keys by system ("android", "ios"); empty unless the shell sets them.
    static QMap<QString, QString>& accessKeys();

    static bool isSupportedPlatform();
    // Starts continuous location: done only when the service reports a started client. Without the
    // user's privacy consent nothing starts. A `manual` start (the user asked for it) that finds no
    // network answers `offlineManual`, which the screen that started it tells with errorText().
    static QCoro::Task<Expected<Done, LocationStartError>> startLocation(bool manual = false);
    // What a person is told about a start that failed; empty where there is nothing to tell (a start
    // made on the user's behalf tells nothing).
    static QString errorText(LocationStartError error);
    // Stops it; the service's answer, false when nothing ran. The last fix is kept.
    static QCoro::Task<bool> stopLocation();
    // Waits up to 50 x 100 ms for a fix of the last minute (only while location runs with
    // permission and online) and gives the latest fix, fresh or not.
    static QCoro::Task<std::optional<LocationResult>> waitResult();
    // Handles one fix of the running client.
    static void onLocatingCallback(const LocationFix& fix);
    // Whether location may be used; asks the user at most once until clearPermissionAsked.
    static QCoro::Task<bool> requestLocationPermission();
    static void clearPermissionAsked();

    static Rx<BaiduLocationStatus>& status();
    static Rx<LocationFix>& rawFix();
    static Rx<std::optional<LocationResult>>& locationResult();
    static std::optional<bool> locationPermitted();
    static std::optional<bool> permissionAsked();
    static bool hasClient();

    // The registered source, else the desktop's.
    static std::shared_ptr<LocationSource> source();

    // The clock and the pause of the wait loop; tests replace them.
    struct Timing {
        std::function<QDateTime()> now;
        std::function<QCoro::Task<void>(std::chrono::milliseconds)> pause;
    };
    static Timing& timing();

    // Forgets the client, the fixes and the permission marks (a new run; tests).
    static void reset();
};
