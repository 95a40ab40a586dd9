/*
 * Keeps the switch of the privacy lock, asks the device to authenticate and drives the
 * application's gate. The state lies in three places: the stored switch of the user, the device
 * answer kept for the run, and the authentication result, which is empty until it is known.
 * tryShowAuthenticate() reads the switch, checks the device, prompts, records the result and then
 * opens the gate if it may. setEnabled() changes the switch and the system's privacy screen
 * together. The system services are looked up at each use, and a missing one counts as a no.
 */
#include "app/page/mine/privacy_lock.h"

#include "app/core/controller/user_controller.h"
#include "app/core/init/my_app.h"
#include "app/core/init/privacy_gate.h"
#include "app/generated/l10n.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/user_profile/user_profile_base.h"
#include "common/utils/storage/shared_preference_utils.h"

#include <exception>

namespace {

// Empty means that the device has not been asked in this run; true or false is its answer.
std::optional<bool>& privacyLockDeviceAnswer() {
    static std::optional<bool> answer;
    return answer;
}

PrivacyGate* privacyLockGate() {
    MyApp* root = MyApp::current();
    return root != nullptr ? root->privacyGate() : nullptr;
}

QCoro::Task<bool> privacyLockAuthenticate() {
    LocalAuthService* service = LocalAuthService::current();
    if (service == nullptr) {
        co_return false;
    }
    // A prompt that throws counts as not passed: the error is logged and the callers see false.
    try {
        co_return co_await service->authenticate(S::current()->authenticateDesc());
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("privacy lock: authentication failed: ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}

}  // namespace

LocalAuthService* LocalAuthService::current() {
    return ServiceRegistry::instance().find<LocalAuthService>();
}

PrivacyScreenService* PrivacyScreenService::current() {
    return ServiceRegistry::instance().find<PrivacyScreenService>();
}

PrivacyScreenOptions PrivacyScreenUtil::lockOptions() {
    return {.autoLockSeconds = kAutoLockSeconds,
            .background = QColor(Qt::green),
            .opacity = 0.000002,
            .blur = PrivacyScreenOptions::Blur::light};
}

QCoro::Task<bool> PrivacyScreenUtil::setEnabled() {
    PrivacyScreenService* service = PrivacyScreenService::current();
    co_return service != nullptr ? co_await service->enable(lockOptions()) : false;
}

QCoro::Task<bool> PrivacyScreenUtil::setDisabled() {
    PrivacyScreenService* service = PrivacyScreenService::current();
    co_return service != nullptr ? co_await service->disable() : false;
}

void PrivacyScreenUtil::lock() {
    if (PrivacyGate* gate = privacyLockGate()) {
        gate->lock();
    }
}

void PrivacyScreenUtil::unlock() {
    if (PrivacyGate* gate = privacyLockGate()) {
        gate->unlock();
    }
}

// The user id is part of the key, so users sharing a device have separate switches; for user 42
// the key ends in "42".
QString LocalAuthUtil::switchKey() {
    // The signed-in profile the HTTP client signs with; 0 while nobody is signed in.
    const UserProfileBase* profile = UserProfileBase::current();
    const qint64 userId = profile != nullptr && profile->getIsLogined() ? profile->getUserId() : 0;
    return SharedPreferenceUtils::kKeyAuthenticatePrefix + QString::number(userId);
}

bool LocalAuthUtil::enabled() {
    return SharedPreferenceUtils::get(switchKey()).toLongLong() >= 1;
}

QString LocalAuthUtil::stateText() {
    return QStringLiteral("☑ ") + (enabled() ? S::current()->privacyLockOn()
                                             : S::current()->privacyLockOff());
}

QCoro::Task<bool> LocalAuthUtil::checkDeviceSupported() {
    if (!PlatformUtil::isAndroid() && !PlatformUtil::isIOS()) {
        co_return false;
    }
    if (privacyLockDeviceAnswer()) {
        co_return *privacyLockDeviceAnswer();
    }
    bool answer = false;
    if (LocalAuthService* service = LocalAuthService::current()) {
        try {
            // The second question is asked after a yes to the first; support needs both.
            answer = co_await service->isDeviceSupported() && co_await service->canCheckBiometrics();
        } catch (const std::exception& error) {
            Log::e(QStringLiteral("privacy lock: device check failed: ") + QString::fromUtf8(error.what()));
            answer = false;
        }
    }
    // A missing service or a failed check is kept as false too, so later calls in this run answer
    // without asking again.
    privacyLockDeviceAnswer() = answer;
    co_return answer;
}

QCoro::Task<void> LocalAuthUtil::setEnabled(bool value) {
    const bool before = enabled();
    // Taken before the prompt is awaited, so the choice is stored for the user who made it even if
    // the profile changes in the meantime.
    const QString key = switchKey();
    if (value) {
        if (!co_await privacyLockAuthenticate()) {
            co_return;
        }
        SharedPreferenceUtils::set(key, 1);
        startGuarded(PrivacyScreenUtil::setEnabled(), QStringLiteral("privacy screen on"));
    } else {
        SharedPreferenceUtils::set(key, 0);
        // A pass from before must not count when the lock is switched on again later.
        clearAuthenticateResult();
        startGuarded(PrivacyScreenUtil::setDisabled(), QStringLiteral("privacy screen off"));
    }
    // No message when nothing changed, as when a lock that was already on is switched on.
    if (value != before && enabled() == value) {
        ToastUtils::toast(joinTexts({S::current()->authenticate(),
                                     value ? S::current()->privacyLockTurnedOn()
                                           : S::current()->privacyLockTurnedOff()}));
    }
}

QCoro::Task<bool> LocalAuthUtil::tryShowAuthenticate() {
    try {
        if (enabled()) {
            const bool supported = co_await checkDeviceSupported();
            // A device that cannot authenticate gives false without a prompt. The gate then stays
            // as it is, and the lock page can offer signing out.
            authenticateState().set(supported ? co_await privacyLockAuthenticate() : false);
        } else {
            authenticateState().set(true);
        }
    } catch (...) {
        // The same test as after the try block, made before the error goes on: a failure must not
        // leave a user locked whose switch is off.
        if (!enabled() || authenticateState().value() == true) {
            PrivacyScreenUtil::unlock();
        }
        throw;
    }
    if (!enabled() || authenticateState().value() == true) {
        PrivacyScreenUtil::unlock();
    }
    co_return authenticateState().value().value_or(false);
}

bool LocalAuthUtil::isAuthenticateSuccess() {
    return authenticateState().value() == true;
}

void LocalAuthUtil::clearAuthenticateResult() {
    authenticateState().set(std::nullopt);
}

Rx<std::optional<bool>>& LocalAuthUtil::authenticateState() {
    // Held by the user controller: the SMS-code sign-in forgets it.
    return deviceAuthenticateResult();
}

void LocalAuthUtil::resetForTests() {
    privacyLockDeviceAnswer().reset();
    clearAuthenticateResult();
}
