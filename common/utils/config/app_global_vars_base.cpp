/*
 * Fills the process-wide settings from build constants and tracks the life stage and network
 * status. The constructor reads the Clock and AppEnv, then registers the object; the destructor
 * takes it out again. The network status lives in a function static rather than in the object, so
 * it can be read and set without a settings object. Setting it also notifies the ThemeNotifier,
 * when one is registered.
 */
#include "common/utils/config/app_global_vars_base.h"

#include "build_settings.h"
#include "common/utils/config/app_env.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/config/theme_notifier.h"
#include "common/utils/datetime/duration_helper.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/log_time.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"

namespace {

QString onSite(const char* path) {
    return expandUrl(QString::fromUtf8(path), QStringLiteral(QB_SITE_ROOT));
}

constexpr int deferredFailureMs = 1000;

}  // namespace

AppGlobalVarsBase::AppGlobalVarsBase()
    : appKey(QStringLiteral(QB_APP_KEY)),
      agreementUrl(onSite("/file/agreement/agreement.html")),
      siteUrl(QStringLiteral(QB_SITE_ROOT)),
      desktopDownloadUrl(onSite("/download/" QB_DESKTOP_PACKAGE)),
      androidDownloadUrl(onSite("/download/" QB_ANDROID_PACKAGE)),
      appStoreUrl(QStringLiteral("https://apps.apple.com/cn/app/" QB_APP_STORE_TITLE "/id" QB_APP_STORE_ID)),
      storeReviewUrl(
          QStringLiteral("itms-apps://itunes.apple.com/app/id" QB_APP_STORE_ID "?mt=8&action=write-review")),
      _appLifeStageTime(Clock::instance().now()),
      _showTestPage(AppEnv::instance().appEnvKind() != AppEnvKind::product) {
    // Runs before the constructor of a derived class, so members of that class are not ready yet
    // for anyone who finds the object through instance().
    ServiceRegistry::instance().put<AppGlobalVarsBase>(unowned(this));
}

AppGlobalVarsBase::~AppGlobalVarsBase() {
    // A settings object made later may have taken the registration; the older one must then leave
    // it alone.
    if (instance() == this) {
        ServiceRegistry::instance().remove<AppGlobalVarsBase>(true);
    }
}

AppGlobalVarsBase* AppGlobalVarsBase::instance() {
    return ServiceRegistry::instance().find<AppGlobalVarsBase>();
}

void AppGlobalVarsBase::changeAppLifeStage(AppLifeStage stage) {
    // Read once for both the log and the new start time, so no time is lost between two stages.
    const QDateTime now = Clock::instance().now();
    const Duration elapsed = std::chrono::milliseconds(_appLifeStageTime.msecsTo(now));
    Log::d(QStringLiteral("[%1] %2 -> [%3] %4 = %5")
               .arg(LogTime::dateTimeText(_appLifeStageTime), enumText(_appLifeStage), LogTime::dateTimeText(now),
                    enumText(stage), DurationHelper::toText(elapsed)));
    _appLifeStage = stage;
    _appLifeStageTime = now;
}

void AppGlobalVarsBase::setShowTestPage(bool value) {
    Q_UNUSED(value);
    _showTestPage = true;
    Log::setKeepAll(true);
}

QString AppGlobalVarsBase::appTitle() const {
    QString title = LocaleMessages::get(LocaleKey::appTitle());
    const AppEnv& env = AppEnv::instance();
    // A test build gets no suffix even when it shows the debug configuration.
    if (!env.hideDebugConfig() && env.isDevelop()) {
        title += QStringLiteral(" develop");
    }
    return title;
}

QCoro::Task<QString> AppGlobalVarsBase::getPackageName() const {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    const PackageInfo info = co_await PackageInfoUtil::getPackageInfo();
    co_return info.appName;
#else
    // Using co_return makes this branch a coroutine too; it finishes without suspending.
    co_return appTitle();
#endif
}

Rx<NetworkStatus>& AppGlobalVarsBase::networkStatus() {
    // Made on first use and kept until the program ends, which lets the delayed failure below hold
    // a reference to it.
    static Rx<NetworkStatus> status(NetworkStatus::connecting);
    return status;
}

bool AppGlobalVarsBase::setNetworkStatus(NetworkStatus status) {
    Rx<NetworkStatus>& current = networkStatus();
    // Taken before any change, because the result compares against it. For connecting -> failed
    // the result is true although the status still reads connecting.
    const NetworkStatus old = current.value();
    Log::d(QStringLiteral("NetworkStatus: %1 <- %2").arg(enumText(old), enumText(status)));
    if (old == NetworkStatus::connecting && status == NetworkStatus::failed) {
        // A failure while still connecting often clears up at once; show it only if it lasts.
        Clock::singleShot(deferredFailureMs, &current, [&current] {
            // Looks at the status when the timer fires: a failure at 0 ms followed by ready at 400
            // ms leaves it ready at 1000 ms, while one still connecting turns to failed.
            if (current.value() != NetworkStatus::ready) {
                current.set(NetworkStatus::failed);
            }
        });
    } else {
        current.set(status);
    }
    // Runs on every call, even when the status stays the same or the failure is merely scheduled.
    if (auto* theme = ServiceRegistry::instance().find<ThemeNotifier>()) {
        theme->notifyListeners();
    }
    return status != old;
}

bool AppGlobalVarsBase::isNetworkStatusReady() {
    return networkStatus().value() == NetworkStatus::ready;
}

bool AppGlobalVarsBase::isNetworkStatusFailed() {
    return networkStatus().value() == NetworkStatus::failed;
}
