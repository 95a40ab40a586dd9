#pragma once

#include "common/utils/push/push_bridge.h"

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// Push notifications. On Android and iOS: asks for the notification permission, starts the push
// service, obtains the device token and announces it on the event bus (pushDeviceTokenReplay), from
// where it reaches the HTTP client; incoming messages become a pushMessage event, which the main
// window's overlays show as a toast. On every other system push is inert: enablePush only logs and
// no token is ever announced.
class PushUtil {
public:
    // The token markers announced instead of a token.
    static constexpr const char* notPermitted = "not_permit";
    static constexpr const char* disabled = "disabled";

    static QCoro::Task<void> enablePush(bool enabled = true);
    // The stored token; when there is none (or `forced`), up to three attempts to obtain one, with
    // waits of 1, 2 and 3 s after the failed ones. Without a push service: the stored token at once.
    static QCoro::Task<std::optional<QString>> getDeviceToken(bool forced = false);
    // "register" with the push service (callbacks once per run; the iOS application key on iOS).
    static QCoro::Task<void> register_();
    static QCoro::Task<QVariant> agree();
    // The native bridge's push parameters (JSON text), null without a push service.
    static QCoro::Task<std::optional<QString>> getPushParams();
    static QCoro::Task<bool> isPushPermitted();
    // The push service's aliases and tags of this device; the service's answer, null without one.
    static QCoro::Task<QVariant> alias(PushBridge::AliasCall call, QString alias, QString type);
    static QCoro::Task<QVariant> tags(PushBridge::TagsCall call, QStringList tags = {});
    // Handles one incoming message: one pushMessage event.
    static void triggerMessage(const QString& message);

    // The push service's iOS application key: the build setting when it is set, else the key of the
    // run environment (development builds have a push application of their own).
    static QString iosAppKey();

    // The bridge to the push service is the PushBridge registered in the ServiceRegistry (platform
    // builds, tests), else the inert desktop bridge.

    // Forgets the stored token and the installed callbacks (tests).
    static void reset();

private:
    static void _updateToken(const QString& token);
    static void _installCallbacks();
};
