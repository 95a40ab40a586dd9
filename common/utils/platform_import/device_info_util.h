#pragma once

#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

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
    using ViewChecker = std::function<std::optional<bool>(const QWidget* view)>;
    using DeviceInfoReader = std::function<QCoro::Task<DeviceInfo>()>;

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
    // The device information, read once and kept (a failed read is logged and not kept).
    QCoro::Task<DeviceInfo> getDeviceInfoAsync();
    // Replaces the platform's device-information service (tests) and forgets what it read.
    void setDeviceInfoReader(DeviceInfoReader reader);

    // Not portrait (a square counts as landscape). `view` defaults to the active window, then the
    // first top-level window, then the primary screen.
    bool isLandscape(const QWidget* view = nullptr) const;
    bool isTabletUIMode(const QWidget* view = nullptr) const;
    bool isMobileUIMode(const QWidget* view = nullptr) const;
    bool isSystemBrightnessLight(const QWidget* view = nullptr) const;

private:
    DeviceInfoUtil();
    std::optional<bool> _askChecker(const ViewChecker& checker, const QWidget* view) const;

    DeviceInfoReader _reader;
    std::optional<DeviceInfo> _deviceInfo;
};
