/*
 * Decides whether the preview belongs to this run, wraps the application root in the host and
 * turns captured pictures into files. The static functions share one PreviewState, which holds the
 * last host, the dark mode and the picture format. wrapDevicePreview() has to run first: it
 * records the host that isEnabled(), getStore() and the checkers look up, and until then
 * isEnabled() answers false and getStore() throws. A screenshot travels from the host's section
 * through the callback to saveScreenshot(), which scales, names, encodes and writes it.
 */
#include "common/ui/device_preview/device_preview_util.h"

#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/device_preview/device_preview_screenshot.h"
#include "common/ui/device_preview/preview_device_section.h"
#include "common/ui/device_preview/user_preview_section.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/config/app_env.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/files/file_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/image_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/platform_import/platform_import_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/toast/toast_utils.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// Lives in memory for the run, unlike the screenshot folder, which is a stored preference; each
// start begins with light mode and JPEG. The QPointer turns null when the host is destroyed, so
// host() does not return a dangling pointer.
struct PreviewState {
    QPointer<DevicePreviewHost> host;
    bool previewDarkMode = false;
    bool useJpgScreenshots = true;
};

PreviewState& previewState() {
    // Built at the first call, so it is ready whatever the order in which other statics are
    // initialized.
    static PreviewState state;
    return state;
}

const QString kScreenshotFolderKey = QStringLiteral("key_preview_screenshot_folder");

// The build define, when the build set one.
std::optional<bool> compiledDefine() {
#if defined(QB_DEVICE_PREVIEW_DEFINE)
    return QB_DEVICE_PREVIEW_DEFINE != 0;
#else
    return std::nullopt;
#endif
}

// The host a view is shown in: up its parents, and out of the preview's stage.
DevicePreviewHost* hostAbove(const QWidget* view) {
    const QWidget* current = view;
    while (current != nullptr) {
        if (auto* host = qobject_cast<DevicePreviewHost*>(const_cast<QWidget*>(current))) {
            return host;
        }
        // A widget embedded in a graphics scene has no parent widget, so the walk would end at the
        // previewed screen. It goes on through the proxy and its scene to the scene's first view,
        // whose parents lead to the host. A top-level widget outside a scene, or a scene without a
        // view, ends the walk with nullptr.
        if (current->parentWidget() == nullptr) {
            const QGraphicsProxyWidget* proxy = current->graphicsProxyWidget();
            const QGraphicsScene* scene = proxy != nullptr ? proxy->scene() : nullptr;
            current = scene != nullptr && !scene->views().isEmpty() ? scene->views().constFirst() : nullptr;
            continue;
        }
        current = current->parentWidget();
    }
    return nullptr;
}

// Departure: an error toast, not silence: a folder or file that cannot be written would lose the screenshot
// without a word.
void failScreenshot(const QString& text) {
    ToastUtils::error(text);
}

}  // namespace

bool DevicePreviewUtil::isVisible() {
    // A registered stand-in replaces the compiled define, "no define" included.
    const auto* standIn = ServiceRegistry::instance().find<BuildDefine>();
    static const std::optional<bool> compiled = compiledDefine();
    const std::optional<bool> defineEnabled = standIn != nullptr ? standIn->value : compiled;
    // Tests whether a value is present, not whether it is true: a define of 0 returns false here
    // and does not fall through to the platform rule.
    if (defineEnabled) {
        return *defineEnabled;
    }
    return PlatformUtil::isDesktopOrWeb() && AppEnv::instance().isDevelop();
}

bool DevicePreviewUtil::isEnabled(const QWidget* context) {
    try {
        const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
        // Stages are compared by their numeric order, so this relies on AppLifeStage listing them
        // in the order they are reached; showSplash itself still counts as too early.
        if (vars == nullptr || static_cast<int>(vars->appLifeStage()) <= static_cast<int>(AppLifeStage::showSplash)) {
            return false;
        }
        // Has to come before getStore(), which throws when there is no host. An std::exception
        // from any of these steps is logged and answered with false.
        if (!isVisible() || host() == nullptr) {
            return false;
        }
        return getStore(context).data().isEnabled;
    } catch (const std::exception& error) {
        Log::d(QStringLiteral("DevicePreviewUtil.isEnabled: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

DevicePreviewStore& DevicePreviewUtil::getStore(const QWidget* context) {
    // A view inside a host gets that host's store even if another host was built later. A null
    // context, or a view outside any host, falls back to the last one.
    DevicePreviewHost* host = context != nullptr ? hostAbove(context) : nullptr;
    if (host == nullptr) {
        host = DevicePreviewUtil::host();
    }
    if (host == nullptr) {
        throw std::logic_error("no device preview host");
    }
    return host->store();
}

bool DevicePreviewUtil::isLandscape(const QWidget* context) {
    // isEnabled() is asked first, so getStore() is not reached without a host.
    return isEnabled(context) && getStore(context).data().orientation == PreviewOrientation::landscape;
}

std::optional<bool> DevicePreviewUtil::isLandscapeChecker(const QWidget* context) {
    if (host() == nullptr || !isEnabled(context)) {
        // An empty answer means the preview has no say, which the caller can tell apart from
        // false, meaning portrait.
        return std::nullopt;
    }
    return isLandscape(context);
}

std::optional<bool> DevicePreviewUtil::isSystemBrightnessLightChecker(const QWidget* context) {
    if (host() == nullptr || !isEnabled(context)) {
        return std::nullopt;
    }
    // The question is whether the brightness is light, so the dark flag is inverted. It is the
    // flag in PreviewState, not isDarkMode in the host's store.
    return !previewDarkMode();
}

bool DevicePreviewUtil::isSmall(const QWidget* context) {
    const QWidget* window = nullptr;
    // The host's window wins over the context's, and the active window is the last resort. A width
    // of 699 is small and 700 is not; without a window the answer is false.
    if (DevicePreviewHost* kept = host()) {
        window = kept->window();
    } else if (context != nullptr) {
        window = context->window();
    } else {
        window = QApplication::activeWindow();
    }
    return window != nullptr && window->width() < DevicePreviewHost::kSmallWidth;
}

double DevicePreviewUtil::bottomPanelOffset(const QWidget* context) {
    const double inset = AppTheme::_getMediaQuery().padding.bottom();
    // The host's tool bar lies over the bottom of a small window while the application fills it.
    if (!isVisible() || host() == nullptr || isEnabled(context)) {
        return inset;
    }
    // With an inset of 34 and the preview switched off, a window 600 wide gives 34 + 52 = 86, and
    // one 800 wide gives 34.
    return isSmall(context) ? inset + DevicePreviewHost::kToolbarHeight : inset;
}

bool DevicePreviewUtil::previewDarkMode() {
    return previewState().previewDarkMode;
}

void DevicePreviewUtil::setPreviewDarkMode(bool dark) {
    previewState().previewDarkMode = dark;
}

QWidget* DevicePreviewUtil::wrapDevicePreview(QWidget* app, ScreenshotCallback onScreenshot) {
    if (!isVisible()) {
        return app;
    }
    DevicePreviewData data;
    data.isDarkMode = previewDarkMode();
    if (!onScreenshot) {
        // The folder is looked up when a picture is saved, so a folder chosen after wrapping is
        // used. The result of saveScreenshot() is dropped, as it shows its own error toast.
        onScreenshot = [](QWidget*, DeviceScreenshot shot) -> QCoro::Task<void> {
            co_await saveScreenshot(screenshotFolder(), std::move(shot));
        };
    }
    // Sections are passed as builders because each needs the host, which does not exist yet.
    QList<DevicePreviewHost::SectionBuilder> sections;
    sections.append([](DevicePreviewHost& host) { return new UserPreviewSection(&host); });
    if (PlatformUtil::isWindows()) {
        sections.append([onScreenshot](DevicePreviewHost& host) {
            return new DevicePreviewScreenshot(&host, onScreenshot, screenshotDevices());
        });
    }
    // Departure: one section of the options that act here, not the host's four standard sections: their locale and
    // accessibility switches would change nothing (the application keeps its own locale and text scale).
    sections.append([](DevicePreviewHost& host) { return new PreviewDeviceSection(&host); });
    auto* made = new DevicePreviewHost(app, data, devices(), sections);
    // Set after the constructor has returned; code running inside it still gets the earlier host,
    // or nullptr, from host().
    previewState().host = made;
    DeviceInfoUtil& info = DeviceInfoUtil::instance();
    // The checkers capture nothing and may outlive the host: once it is gone they answer with no
    // value. An object that is not a widget is cast to nullptr, which selects the last host.
    info.isLandscapeChecker = [](const QObject* view) { return isLandscapeChecker(qobject_cast<const QWidget*>(view)); };
    info.isSystemBrightnessLightChecker = [](const QObject* view) {
        return isSystemBrightnessLightChecker(qobject_cast<const QWidget*>(view));
    };
    return made;
}

DevicePreviewHost* DevicePreviewUtil::host() {
    return previewState().host;
}

QList<PreviewDevice> DevicePreviewUtil::devices() {
    // The order matters: while the store names no device, the host shows the first entry, the
    // iPhone 8 Plus.
    return {ios_iphone_8_plus(), ios_iphone_14_pro_max(), ios_ipad_pro_12_9_gen2()};
}

const QList<ScreenShotDevice>& DevicePreviewUtil::screenshotDevices() {
    // Width comes before height, both as seen in the listed orientation, so the landscape entry is
    // wider than it is high.
    static const QList<ScreenShotDevice> list = {
        {QStringLiteral("05.5"), ios_iphone_8_plus(), 1242, 2208, PreviewOrientation::portrait},
        {QStringLiteral("06.7"), ios_iphone_14_pro_max(), 1290, 2796, PreviewOrientation::portrait},
        {QStringLiteral("12.9"), ios_ipad_pro_12_9_gen2(), 2732, 2048, PreviewOrientation::landscape},
    };
    return list;
}

std::optional<ScreenShotDevice> DevicePreviewUtil::findDevice(const QString& identifierName) {
    for (const ScreenShotDevice& entry : screenshotDevices()) {
        if (entry.device.identifier.name == identifierName) {
            return entry;
        }
    }
    return std::nullopt;
}

bool DevicePreviewUtil::useJpgScreenshots() {
    return previewState().useJpgScreenshots;
}

void DevicePreviewUtil::setUseJpgScreenshots(bool jpg) {
    previewState().useJpgScreenshots = jpg;
}

QString DevicePreviewUtil::screenshotFolder() {
    // An empty stored folder counts as unset, so saving an empty string brings back the pictures
    // folder.
    if (const auto stored = SharedPreferenceUtils::getString(kScreenshotFolderKey); stored && !stored->isEmpty()) {
        return *stored;
    }
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

void DevicePreviewUtil::setScreenshotFolder(const QString& folder) {
    SharedPreferenceUtils::set(kScreenshotFolderKey, folder);
}

QString DevicePreviewUtil::screenshotFileName(const QString& folder, const PreviewDevice& device, const QString& route,
                                              const QString& language, bool jpg) {
    // For language "en", the iPhone 8 Plus, route "/home" and JPEG the name is "en_05.5_home.jpg";
    // a device without a store size gives "home.jpg". Nothing in the name counts up, so repeating
    // the same shot yields the same path.
    const std::optional<ScreenShotDevice> entry = findDevice(device.identifier.name);
    const QString prefix = entry ? language + u'_' + entry->name + u'_' : QString();
    QString routePart = FileUtil::discardNameBadChars(route);
    if (routePart.isEmpty()) {
        // A name of its own rather than a hidden ".jpg".
        routePart = QStringLiteral("screen");
    }
    return QDir(folder).filePath(prefix + routePart + (jpg ? QStringLiteral(".jpg") : QStringLiteral(".png")));
}

QCoro::Task<bool> DevicePreviewUtil::saveScreenshot(QString folder, DeviceScreenshot screenshot) {
    // An empty folder is refused before createDirectory() is tried.
    if (folder.isEmpty() || !co_await PlatformImportUtil::createDirectory(folder)) {
        failScreenshot(KitText::screenshotFolderFailed.text().arg(folder));
        co_return false;
    }
    QImage image = QImage::fromData(screenshot.bytes);
    if (image.isNull()) {
        failScreenshot(KitText::screenshotUnreadable.text());
        co_return false;
    }
    // Read once, so the file extension and the encoding agree.
    const bool jpg = useJpgScreenshots();
    const std::optional<ScreenShotDevice> entry = findDevice(screenshot.device.identifier.name);
    if (entry) {
        // resizeImage() takes the height first: 2208, then 1242 for "05.5". A device without a
        // store size keeps the captured size.
        image = ImageUtil::resizeImage(image, entry->height, entry->width);
    }
    const QString language = LocaleUtil::getLocaleName(LocaleUtil::localeConfig());
    // Route and language are read here, after the wait for the folder, so the name follows the
    // route shown at this moment and not the one at capture.
    const QString path = screenshotFileName(folder, screenshot.device, RouteMapBase::currentRouteText(), language, jpg);
    const QByteArray bytes = ImageUtil::encodeImageBytes(image, !jpg, 100, 6);
    // The folder is the developer's own setting: pictures may be written there.
    LocalFileAccess::rememberChosenFolder(folder);
    if (!co_await ImageUtil::saveImage(QVariant(), bytes, path, false)) {
        failScreenshot(KitText::screenshotSaveFailed.text().arg(path));
        co_return false;
    }
    Log::d(QStringLiteral("saveScreenshot: ") + path);
    co_return true;
}
