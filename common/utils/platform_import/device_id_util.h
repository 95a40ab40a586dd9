#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// The device identifier every server request carries (as deviceSequence).
class DeviceIdUtil {
public:
    // The mobile device-identifier service, registered in the ServiceRegistry; none on the desktop.
    struct MobileIdReader {
        std::function<QCoro::Task<QString>()> read;
    };

    // The cached identifier; on Android and iOS the mobile identifier service's answer, otherwise
    // (always on the desktop) the operating system's name, a blank and its version text.
    static QCoro::Task<QString> getDeviceIdAsync();

    // Forgets the cached identifier (tests).
    static void reset();
};
