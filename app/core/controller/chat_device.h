#pragma once

#include "app/utils/location/result/location_result.h"
#include "common/utils/http/network_connectivity.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

// What the chat asks of the device: whether the application is in the foreground, the network's
// connection kinds and the position. The application registers its foreground flag; this default
// keeps its own, asks the platform for connectivity and has no position (the desktop).
class ChatDevice {
public:
    virtual ~ChatDevice();

    // Records whether the application is in the foreground; whether that changed.
    virtual bool setForeground(bool foreground);
    virtual bool isForeground() const;
    // The platform's connection kinds now, and their changes.
    virtual QCoro::Task<QList<ConnectivityKind>> checkConnectivity();
    virtual void watchConnectivity(std::function<void(const QList<ConnectivityKind>&)> onChange);
    // The position now; none where the platform has no location service (the desktop).
    virtual QCoro::Task<std::optional<LocationResult>> locate();
    virtual void stopLocation();
    // Lets the next location request ask for permission again.
    virtual void clearLocationPermissionMark();

private:
    bool _foreground = true;
};
