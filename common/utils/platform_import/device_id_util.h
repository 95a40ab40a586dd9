#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

// The device identifier every server request carries (as deviceSequence).
class DeviceIdUtil {
public:
    using MobileIdReader = std::function<QCoro::Task<QString>()>;

    // The cached identifier; on Android and iOS the mobile identifier service's answer, otherwise
    // (always on the desktop) the operating system's name, a blank and its version text.
    static QCoro::Task<QString> getDeviceIdAsync();

    // The mobile device-identifier service; there is none on the desktop.
    static void setMobileIdReader(MobileIdReader reader);
    // Forgets the cached identifier (tests).
    static void reset();
};
