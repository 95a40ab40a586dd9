/*
 * Decides between the tablet and the mobile layout from two facts: a device-wide tablet flag, set
 * once by init, and the current shape of a view, measured on each call. On mobile the flag comes
 * from the device information, which is read asynchronously and cached per reader. Installed
 * checkers can override orientation and brightness; without an answer from them the measured size
 * or the system's setting counts.
 */
#include "common/utils/platform_import/device_info_util.h"

#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/platform_import/system_brightness.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QWindow>

#include <exception>

namespace {
// Stays false until init has finished, so on a mobile tablet the mobile layout is chosen while the
// device information is still being read.
bool tabletDevice = false;

QCoro::Task<DeviceInfo> readPlatformDeviceInfo() {
    DeviceInfo info;
    info.model = QSysInfo::prettyProductName();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        info.screenLogicalSize = screen->size();
    }
    co_return info;
}

QSizeF viewSize(const QObject* view) {
    if (view == nullptr) {
        view = QGuiApplication::focusWindow();
    }
    if (view == nullptr) {
        for (const QWindow* window : QGuiApplication::topLevelWindows()) {
            // The type test passes over dialogs, popups and tool tips, whose shape says nothing
            // about the layout.
            if (window->type() == Qt::Window && window->isVisible()) {
                view = window;
                break;
            }
        }
    }
    // Widgets and windows both carry their size as the width and height properties.
    if (view != nullptr) {
        // A property the object lacks reads as 0, and a size of 0 x 0 counts as landscape in
        // isLandscape.
        return QSizeF(view->property("width").toInt(), view->property("height").toInt());
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return screen->size();
    }
    return {};
}
}  // namespace

DeviceInfoUtil::DeviceInfoUtil() = default;

DeviceInfoUtil& DeviceInfoUtil::instance() {
    static DeviceInfoUtil* util = [] {
        auto* made = new DeviceInfoUtil();
        // Called through `made`, because instance() must not be entered again while its static is
        // being initialised. The object is never deleted, so the running init can keep using it.
        startGuarded(made->init(), QStringLiteral("DeviceInfoUtil.init"));
        return made;
    }();
    return *util;
}

bool DeviceInfoUtil::isTabletDevice() {
    return tabletDevice;
}

QCoro::Task<void> DeviceInfoUtil::init() {
    if (PlatformUtil::isDesktop()) {
        tabletDevice = true;
        co_return;
    }
    tabletDevice = co_await isMobileTabletDevice();
}

QCoro::Task<bool> DeviceInfoUtil::isMobileTabletDevice() {
    if (PlatformUtil::isIOS()) {
        const DeviceInfo info = co_await getDeviceInfoAsync();
        co_return info.model.toLower() == QLatin1String("ipad");
    }
    if (PlatformUtil::isAndroid()) {
        const DeviceInfo info = co_await getDeviceInfoAsync();
        const QSizeF size = info.screenLogicalSize;
        // The shorter side makes the result independent of how the device is held: 800 x 1280
        // gives 800 and is a tablet either way round, while exactly 600 is not.
        co_return std::min(size.width(), size.height()) > 600;
    }
    co_return false;
}

QCoro::Task<DeviceInfo> DeviceInfoUtil::getDeviceInfoAsync() {
    const std::shared_ptr<Reader> reader = ServiceRegistry::instance().findShared<Reader>();
    // With no reader registered both pointers are null and match, so the default reading is cached
    // as well.
    if (_deviceInfo && _deviceInfoFrom == reader) {
        co_return DeviceInfo(*_deviceInfo);  // a copy: QCoro 0.8 moves from a co_returned lvalue
    }
    try {
        QCoro::Task<DeviceInfo> reading = reader && reader->read ? reader->read() : readPlatformDeviceInfo();
        const DeviceInfo info = co_await std::move(reading);
        // Stored only after the await succeeded; a failed read leaves the earlier information and
        // its reader untouched.
        _deviceInfo = info;
        _deviceInfoFrom = reader;
        co_return info;
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("getDeviceInfoAsync: ") + QString::fromUtf8(error.what()));
    }
    // An empty model and an invalid size make isMobileTabletDevice answer false after a failed
    // read.
    co_return DeviceInfo{};
}

std::optional<bool> DeviceInfoUtil::_askChecker(const ViewChecker& checker, const QObject* view) const {
    if (!checker) {
        return std::nullopt;
    }
    // Without global variables the stage counts as none.
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    const AppLifeStage stage = vars != nullptr ? vars->appLifeStage() : AppLifeStage::none;
    // Only from data loading on: before that the preview has nothing to answer for.
    if (static_cast<int>(stage) <= static_cast<int>(AppLifeStage::showSplash)) {
        return std::nullopt;
    }
    return checker(view);
}

bool DeviceInfoUtil::isLandscape(const QObject* view) const {
    // Tests whether there is an answer, not what it is: a checker's false is returned too, and
    // only an empty answer falls through to the measured size.
    if (const auto answer = _askChecker(isLandscapeChecker, view)) {
        return *answer;
    }
    const QSizeF size = viewSize(view);
    return !(size.height() > size.width());
}

bool DeviceInfoUtil::isTabletUIMode(const QObject* view) const {
    // On a device that is no tablet the orientation is not looked at, so the landscape checker is
    // not asked.
    return isTabletDevice() && isLandscape(view);
}

bool DeviceInfoUtil::isMobileUIMode(const QObject* view) const {
    return !isTabletUIMode(view);
}

bool DeviceInfoUtil::isSystemBrightnessLight(const QObject* view) const {
    if (const auto answer = _askChecker(isSystemBrightnessLightChecker, view)) {
        return *answer;
    }
    return SystemBrightness::isLight();
}
