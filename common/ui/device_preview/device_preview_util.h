#pragma once

#include "common/ui/device_preview/device_preview_store.h"
#include "common/ui/device_preview/preview_device.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class DevicePreviewHost;
class QWidget;

// A screenshot of the previewed screen: the device shown and the picture (PNG, device pixels).
struct DeviceScreenshot {
    PreviewDevice device;
    QByteArray bytes;
};

// One store screenshot size: its size class in inches ("05.5", "06.7", "12.9"), the device that gives
// it, the picture's size in pixels and the orientation the device must show.
struct ScreenShotDevice {
    QString name;
    PreviewDevice device;
    int width = 0;
    int height = 0;
    PreviewOrientation orientation = PreviewOrientation::portrait;
};

// What a screenshot is handed to (the host's screenshot section); `context` is the section.
using ScreenshotCallback = std::function<QCoro::Task<void>(QWidget* context, DeviceScreenshot screenshot)>;

// The developer device preview: whether it is part of this run, whether it is switched on, what it
// tells the rest of the application (landscape, brightness, the bottom room panels keep free), and
// the host around the application root with its screenshots.
//
// The application entry wraps its root before it runs it (a develop build on the desktop gets the
// host, every other run the root itself):
//
//     runApp(DevicePreviewUtil::wrapDevicePreview(root));
//
// Visibility: the build define QB_DEVICE_PREVIEW (CMake, ON or OFF) decides when set; without it the
// host shows only on the desktop in the develop environment. A release build (Release, MinSizeRel)
// sets it OFF unless told otherwise.
class DevicePreviewUtil {
public:
    // Registered in the ServiceRegistry, stands for the build define in tests.
    struct BuildDefine {
        std::optional<bool> value;
    };

    // ---- switches -----------------------------------------------------------------------------

    // The host is part of this run.
    static bool isVisible();
    // The host is built and its preview switched on, past the splash (life stage above showSplash).
    // Never fails: anything in the way answers false.
    static bool isEnabled(const QWidget* context = nullptr);
    // The host's store (the host above `context`, else the one built last); throws std::logic_error
    // when there is none.
    static DevicePreviewStore& getStore(const QWidget* context = nullptr);
    static bool isLandscape(const QWidget* context = nullptr);
    // The checkers the device information asks: no opinion (none) unless the preview is enabled.
    static std::optional<bool> isLandscapeChecker(const QWidget* context);
    static std::optional<bool> isSystemBrightnessLightChecker(const QWidget* context);
    // The window is narrower than 700 pixels.
    static bool isSmall(const QWidget* context = nullptr);
    // The room bottom sheets and bars keep free: the system's bottom inset, plus 52 pixels (the host's
    // bottom tool bar) while the host shows with its preview switched off in a small window.
    static double bottomPanelOffset(const QWidget* context = nullptr);
    static bool isDesktopOrWeb(const QWidget* = nullptr) { return false; }

    // The preview's dark mode as the application sees it (the user section's dark-mode row writes it).
    static bool previewDarkMode();
    static void setPreviewDarkMode(bool dark);

    // ---- host ---------------------------------------------------------------------------------

    // `app` itself when the host is not visible; else the host around it (kept, replacing an earlier
    // one) with the checkers installed in the device information. Screenshots go to `onScreenshot`,
    // by default saved into the screenshot folder.
    static QWidget* wrapDevicePreview(QWidget* app, ScreenshotCallback onScreenshot = {});
    // The host built last; nullptr before.
    static DevicePreviewHost* host();
    // The devices the host offers, in order: the iPhone 8 Plus, the iPhone 14 Pro Max, the 12.9-inch
    // iPad Pro.
    static QList<PreviewDevice> devices();

    // ---- screenshots --------------------------------------------------------------------------

    // "05.5" (iPhone 8 Plus, 1242 x 2208), "06.7" (iPhone 14 Pro Max, 1290 x 2796), "12.9" (iPad Pro,
    // 2732 x 2048, landscape).
    static const QList<ScreenShotDevice>& screenshotDevices();
    static std::optional<ScreenShotDevice> findDevice(const QString& identifierName);
    // JPEG (true, at start) or PNG.
    static bool useJpgScreenshots();
    static void setUseJpgScreenshots(bool jpg);
    // The folder screenshots are saved into: a preference, the user's pictures folder by default.
    static QString screenshotFolder();
    static void setScreenshotFolder(const QString& folder);

    // The file a screenshot of `route` goes to: "<language>_<size class>_<route>.<jpg|png>" for a store
    // size, "<route>.<jpg|png>" for any other device; the route without the characters file systems
    // reject ("/home" gives "home").
    static QString screenshotFileName(const QString& folder, const PreviewDevice& device, const QString& route,
                                      const QString& language, bool jpg);
    // Saves a screenshot into `folder` (made when missing) under screenshotFileName for the current
    // route and language, at its store size. False, with an error toast, when the folder cannot be
    // made, the picture cannot be read or the file cannot be written.
    static QCoro::Task<bool> saveScreenshot(QString folder, DeviceScreenshot screenshot);
};
