#pragma once

#include "common/utils/runtime/rx.h"

#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The device's own authentication (fingerprint, face, device credential). Phones have one; the
// desktop registers none, so the lock is never offered there. Tests register a fake.
class LocalAuthService {
public:
    virtual ~LocalAuthService() = default;
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    // The system prompt with `reason`; the device credential is accepted as well as biometrics.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;

    // The registered service, or nullptr (a test swaps it for its scope).
    static LocalAuthService* current();
};

// The system's privacy screen: covers the application in the task switcher and locks it after a
// while in the background. Without a registered service enabling and disabling answer false;
// locking and unlocking always drive the application's privacy gate.
// How the system's privacy screen covers the application.
struct PrivacyScreenOptions {
    enum class Blur { none, light, dark };
    // Seconds in the background before the automatic lock.
    int autoLockSeconds = 5;
    // The cover over the application while it is in the background or locked: a colour and its
    // opacity (kept apart: the cover is often nearly transparent, finer than a colour's alpha).
    QColor background;
    double opacity = 1;
    Blur blur = Blur::none;
    // Android: the window's secure flag (no screenshots, blank in the task switcher).
    bool secureWindow = false;
    // iOS: the picture shown in the application switcher, and locking as the application leaves
    // the foreground.
    QString switcherImage = QStringLiteral("LaunchImage");
    bool lockOnBackground = true;

    bool operator==(const PrivacyScreenOptions&) const = default;
};

class PrivacyScreenService {
public:
    virtual ~PrivacyScreenService() = default;
    virtual QCoro::Task<bool> enable(PrivacyScreenOptions options) = 0;
    virtual QCoro::Task<bool> disable() = 0;
    // Holding the automatic lock back for a while (a system dialog of our own); false where the
    // service cannot.
    virtual QCoro::Task<bool> pauseAutoLock() { co_return false; }
    virtual QCoro::Task<bool> resumeAutoLock() { co_return false; }

    // The registered service, or nullptr (a test swaps it for its scope).
    static PrivacyScreenService* current();
};

class PrivacyScreenUtil {
public:
    static constexpr int kAutoLockSeconds = 5;
    // The lock's cover: a practically transparent green under a light blur.
    static PrivacyScreenOptions lockOptions();
    static QCoro::Task<bool> setEnabled();
    static QCoro::Task<bool> setDisabled();
    // Covers the application with the lock page at once.
    static void lock();
    // Ends the locked state at once.
    static void unlock();
};

// The per-user switch of the privacy lock (preference "authenticate_<user id>", 1 or 0), the device
// check and the authentication with its result for this run.
class LocalAuthUtil {
public:
    static QString switchKey();
    static bool enabled();
    // "☑ 开" / "☑ on" or "☑ 关" / "☑ off".
    static QString stateText();
    // False off Android and iOS without asking; otherwise the service's answer, asked once a run.
    static QCoro::Task<bool> checkDeviceSupported();
    // On: only after a successful authentication; off: at once, no authentication needed.
    static QCoro::Task<void> setEnabled(bool value);
    // Authenticates when the switch is on; unlocks when it is off or the authentication passed.
    static QCoro::Task<bool> tryShowAuthenticate();
    static bool isAuthenticateSuccess();
    static void clearAuthenticateResult();
    static Rx<std::optional<bool>>& authenticateState();
    // Forgets the device answer of this run (tests).
    static void resetForTests();
};
