#pragma once

#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;

// What the platform's device-information service tells about the device.
struct DeviceInfo {
    QString model;             // "iPad", "Pixel 7", the desktop's product name
    QSizeF screenLogicalSize;  // the primary screen in logical pixels
};

// Whether the device counts as a tablet and which layout a view gets: the tablet layout on a tablet
// held (or a desktop window shaped) wider than high, the mobile layout otherwise.
class DeviceInfoUtil {
public:
    // Answers for a view: true, false, or empty when it has no answer.
    using ViewChecker = std::function<std::optional<bool>(const QObject* view)>;
    // The platform's device-information service when registered in the ServiceRegistry (tests);
    // else what Qt tells of the system and the primary screen.
    struct Reader {
        std::function<QCoro::Task<DeviceInfo>()> read;
    };

    // The one instance; made at first use, which also starts init() without waiting.
    static DeviceInfoUtil& instance();

    // Installed by the developer device preview; asked once start-up has reached data loading.
    ViewChecker isLandscapeChecker;
    ViewChecker isSystemBrightnessLightChecker;

    // Whether the device counts as a tablet; every desktop does. Set by init().
    static bool isTabletDevice();

    QCoro::Task<void> init();
    // iOS: the model is "ipad"; Android: the screen's shorter side is over 600 logical pixels.
    QCoro::Task<bool> isMobileTabletDevice();
    // The device information, read once from the current Reader and kept (a failed read is logged
    // and not kept); another registered Reader is asked anew.
    QCoro::Task<DeviceInfo> getDeviceInfoAsync();

    // Not portrait (a square counts as landscape). `view` is a widget or a window (its width and
    // height properties are read); it defaults to the focused window, then the first visible
    // top-level window, then the primary screen.
    bool isLandscape(const QObject* view = nullptr) const;
    bool isTabletUIMode(const QObject* view = nullptr) const;
    bool isMobileUIMode(const QObject* view = nullptr) const;
    bool isSystemBrightnessLight(const QObject* view = nullptr) const;

private:
    DeviceInfoUtil();
    std::optional<bool> _askChecker(const ViewChecker& checker, const QObject* view) const;

    std::optional<DeviceInfo> _deviceInfo;
    // The reader that told _deviceInfo (null: the default one); held so it cannot be mistaken for
    // a later one.
    std::shared_ptr<Reader> _deviceInfoFrom;
};
