/*
 * Drives push through a PushBridge looked up at each use and keeps one process-wide state: the
 * last announced token or marker, and the bridge that holds the callbacks. enablePush runs the
 * sequence of parameters, permission, agreement and token. Tokens come from the push parameters,
 * the registered device id or the bridge's token callback, and all pass through _updateToken,
 * which logs, announces and stores them. Callbacks are installed before the bridge is asked to
 * agree or to register the application.
 */
#include "common/utils/push/push_util.h"

#include "build_settings.h"
#include "common/utils/config/app_env.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/logger/log.h"
#include "common/utils/permission/permission_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"

#include <nlohmann/json.hpp>

namespace {

// The token is unset until the first _updateToken and may hold a marker instead of a real token.
// The bridge is held weakly, so this state never prolongs its life.
struct PushState {
    std::optional<QString> token;
    // The bridge that has our callbacks; a newly registered bridge gets them at its first use.
    std::weak_ptr<PushBridge> callbacksOn;
};

PushState& state() {
    static PushState s;
    return s;
}

// Never null: the inert desktop bridge stands in when none is registered. Callers that hold the
// result across a co_await keep that bridge alive even if the registration changes.
std::shared_ptr<PushBridge> currentBridge() {
    if (auto registered = ServiceRegistry::instance().findShared<PushBridge>()) {
        return registered;
    }
    static const std::shared_ptr<PushBridge> desktop = std::make_shared<DesktopPushBridge>();
    return desktop;
}

PushBridge& bridge() {
    // The registry keeps the bridge alive while it is registered; a call in flight keeps its own.
    return *currentBridge();
}

bool hasPushService() {
    return PlatformUtil::isAndroid() || PlatformUtil::isIOS();
}

bool isMarker(const QString& token) {
    return token == QLatin1String(PushUtil::notPermitted) || token == QLatin1String(PushUtil::disabled);
}

// A device token addresses this device: logs keep only its first characters.
QString shortToken(const QString& token) {
    // Markers are no secret and are logged whole; a token "abcdefghij" is logged as "abcdef…".
    return isMarker(token) ? token : token.left(6) + QStringLiteral("…");
}

std::optional<nlohmann::ordered_json> readObject(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    // The last argument turns exceptions off, so malformed text gives a discarded value, treated
    // like text that is not an object.
    auto json = nlohmann::ordered_json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        return std::nullopt;
    }
    return json;
}

// An empty result means no token yet, be it for missing, malformed or null input. A value of
// another JSON type is taken as its JSON text, so the number 42 gives "42".
QString tokenOf(const std::optional<QString>& params) {
    const auto json = readObject(params);
    if (!json || !json->contains("deviceToken")) {
        return {};
    }
    const auto& value = (*json)["deviceToken"];
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return value.is_null() ? QString() : QString::fromStdString(value.dump());
}

// The push parameters as they may be logged: the token shortened.
QString loggable(const std::optional<QString>& params) {
    if (!params) {
        return QStringLiteral("null");
    }
    auto json = readObject(params);
    if (!json) {
        // Text that is not a JSON object may still contain the token, so only its length is
        // logged.
        return QStringLiteral("(%1 characters)").arg(params->size());
    }
    const QString token = tokenOf(params);
    if (!token.isEmpty()) {
        (*json)["deviceToken"] = shortToken(token).toStdString();
    }
    return QString::fromStdString(json->dump());
}

}  // namespace

QString PushUtil::iosAppKey() {
    const QString configured = QStringLiteral(QB_PUSH_APP_KEY_IOS);
    if (!configured.isEmpty()) {
        return configured;
    }
    // Development builds register with a push application of their own.
    return AppEnv::instance().isDevelop() ? QStringLiteral("3e8d02bf71c9a4e560f2d8c7")
                                          : QStringLiteral("a1c9e04d7b3f28e6c05d91ab");
}

void PushUtil::reset() {
    state().token.reset();
    state().callbacksOn.reset();
}

QCoro::Task<void> PushUtil::enablePush(bool enabled) {
    Log::d(QStringLiteral("PushUtil.enablePush = ") + (enabled ? QStringLiteral("true") : QStringLiteral("false")));
    if (!hasPushService()) {
        co_return;
    }
    // Switching off announces the marker first, so listeners need not wait for the service to
    // answer. Permission is not asked on this path.
    if (!enabled) {
        _updateToken(QString::fromLatin1(disabled));
        co_await bridge().setPushEnabled(false);
        co_return;
    }
    co_await getPushParams();
    // A refusal ends the sequence here: the marker is announced, and neither agree nor
    // getDeviceToken runs.
    if (!co_await isPushPermitted()) {
        _updateToken(QString::fromLatin1(notPermitted));
        co_return;
    }
    const QVariant answer = co_await agree();
    Log::d(QStringLiteral("push agree answer: ") + answer.toString());
    co_await getDeviceToken();
}

QCoro::Task<std::optional<QString>> PushUtil::getDeviceToken(bool forced) {
    Log::d(QStringLiteral("PushUtil.getDeviceToken"));
    // A stored but empty token counts as missing, just like none at all.
    const bool missing = !state().token || state().token->isEmpty();
    if (hasPushService() && (missing || forced)) {
        // Each attempt reads the push parameters first and registers only when they hold no token,
        // then asks for the device id. If all three attempts fail, the waits add up to 1000 + 2000
        // + 3000 ms.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QString token = tokenOf(co_await getPushParams());
            if (token.isEmpty()) {
                co_await register_();
                token = (co_await bridge().registeredDeviceId()).value_or(QString());
            }
            if (!token.isEmpty()) {
                _updateToken(token);
                break;
            }
            co_await Clock::delay(attempt * 1000);
        }
    }
    // Reads the state rather than the loop's result, so a token the callback stored during the
    // waits is returned too. After a forced call that found nothing, this is the earlier token.
    co_return std::optional<QString>(state().token);  // a copy: never move the stored token out
}

// Android gets only the callbacks here; the application key is passed on iOS alone, with an empty
// channel.
QCoro::Task<void> PushUtil::register_() {
    Log::d(QStringLiteral("push register"));
    _installCallbacks();
    if (PlatformUtil::isIOS()) {
        co_await bridge().registerApp(iosAppKey(), QString());
    }
}

// The native bridge is asked on Android only; elsewhere the answer is false, but the callbacks are
// installed all the same.
QCoro::Task<QVariant> PushUtil::agree() {
    Log::d(QStringLiteral("push agree"));
    _installCallbacks();
    if (PlatformUtil::isAndroid()) {
        co_return co_await bridge().agree();
    }
    co_return QVariant(false);
}

QCoro::Task<std::optional<QString>> PushUtil::getPushParams() {
    if (!hasPushService()) {
        co_return std::nullopt;
    }
    const std::optional<QString> params = co_await bridge().pushParams();
    Log::w(QStringLiteral("pushParams: ") + loggable(params));
    co_return params;
}

// The texts are taken by value because a coroutine may outlive its caller's arguments; they are
// then moved on to the bridge.
QCoro::Task<QVariant> PushUtil::alias(PushBridge::AliasCall call, QString alias, QString type) {
    if (!hasPushService()) {
        co_return QVariant();
    }
    // Keeps the bridge alive across the call, whatever the registry does meanwhile.
    const std::shared_ptr<PushBridge> current = currentBridge();
    co_return co_await current->alias(call, std::move(alias), std::move(type));
}

QCoro::Task<QVariant> PushUtil::tags(PushBridge::TagsCall call, QStringList tags) {
    if (!hasPushService()) {
        co_return QVariant();
    }
    const std::shared_ptr<PushBridge> current = currentBridge();
    co_return co_await current->tags(call, std::move(tags));
}

QCoro::Task<bool> PushUtil::isPushPermitted() {
    return PermissionUtil::requestPush();
}

void PushUtil::triggerMessage(const QString& message) {
    Log::d(QStringLiteral("PushUtil: message = ") + message);
    eventBus().fireMessage<XEvent::pushMessage>(message);
}

// Apart from reset, the only writer of the stored token. Repeats are not filtered: the same token
// arriving twice is announced twice.
void PushUtil::_updateToken(const QString& token) {
    Log::d(QStringLiteral("PushUtil: deviceToken = ") + shortToken(token));
    eventBus().fireMessage<XEvent::pushDeviceTokenReplay>(token);
    state().token = token;
}

void PushUtil::_installCallbacks() {
    const std::shared_ptr<PushBridge> current = currentBridge();
    // Once the earlier bridge is destroyed, lock() gives null and cannot equal the current bridge,
    // so a new one gets its callbacks even if it reuses the old address.
    if (state().callbacksOn.lock() == current) {
        return;
    }
    state().callbacksOn = current;
    // The lambdas capture nothing, so the bridge may keep them for as long as it lives.
    current->installCallbacks([](const QString& token) { _updateToken(token); },
                              [](const QString& message) { triggerMessage(message); });
}
