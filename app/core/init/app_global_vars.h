#pragma once

#include "app/core/init/route_observer.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/rx.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

// The platform's answer to the app-tracking prompt, stored by its qualified name
// ("TrackingStatus.denied").
enum class TrackingStatus { notDetermined, restricted, denied, authorized, notSupported };
QB_ENUM_NAMES(TrackingStatus, notDetermined, restricted, denied, authorized, notSupported)

// The application's settings object: the kit's settings plus the application's own texts (title,
// subtitle, contact, copyright notices, logo address, put into the kit's message sets when made) and
// a few process-wide flags.
class AppGlobalVars : public AppGlobalVarsBase {
public:
    // Stores the texts and becomes the settings object (the one made last).
    AppGlobalVars();

    // The application's one instance, made on first use (start-up makes it first) and kept for the run.
    static AppGlobalVars& instance();

    // The product's contact address, copyright notices and the logo's path on the product site.
    static const QString contactEmail;
    static const QString copyrightZh;
    static const QString copyrightEn;
    static const QString logoPath;

    // Whether the application is in the foreground, as last reported; true at start.
    static bool isForeGround();
    // Stores the report and stamps its time; gives whether the value changed.
    static bool setForeGround(bool foreGround);
    // When the last report came (the first use of the stamp when none came yet).
    static QDateTime lastSetForeGroundTime();

    // Stores the app-tracking status under "AppTrackingTransparency".
    static void setTrackingStatus(TrackingStatus status);
    // The stored status, read by its value name with or without the type name; none when absent
    // or unknown.
    static std::optional<TrackingStatus> getTrackingStatus();

    // Whether the on-screen keyboard is up; the chat input bar sets it, the charge panel observes it.
    static Rx<bool>& keyboardVisible();
    // The route observer the navigator reports to first; screens subscribe to learn when they are
    // covered or uncovered.
    static RouteObserver& routeObserver();

    // Width of the tab column of the two-pane layout: a third of the window's width, at most 350.
    static double tabletLeftWidth(const QWidget* context);
    static double tabletLeftWidth(double windowWidth);
};
