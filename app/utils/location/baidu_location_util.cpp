/*
 * Keeps one process-wide position state and drives the LocationSource through start, fixes and
 * stop. startLocation checks platform, running client and consent in that order, then sets the
 * source up and starts it. The source hands fixes to onLocatingCallback, which fills the
 * observable values and fires the location event; waitResult polls those same values rather than
 * asking the source. The permission answer arrives apart from the start. hasClient, set before the
 * first await and cleared by stopLocation or reset, keeps a second start out.
 */
#include "app/utils/location/baidu_location_util.h"

#include "app/generated/l10n.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/event/x_event.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"

#include <qcoro/qcorotimer.h>

namespace {

// The two optional marks tell "not known yet" from a plain no: an unset locationPermitted means no
// query has finished, an unset permissionAsked means the user may still be asked.
struct State {
    Rx<BaiduLocationStatus> status{BaiduLocationStatus::none};
    Rx<LocationFix> rawFix;
    Rx<std::optional<LocationResult>> locationResult;
    std::optional<bool> locationPermitted;
    std::optional<bool> permissionAsked;
    bool hasClient = false;
};

State& state() {
    static State s;
    return s;
}

// Anything but iOS counts as android, the desktop too; the result only picks the key from
// accessKeys.
QString systemName() {
    return PlatformUtil::isIOS() ? QStringLiteral("ios") : QStringLiteral("android");
}

// A restricted permission still counts as usable; denied and permanentlyDenied do not.
bool isGranted(PermissionAnswer answer) {
    return answer == PermissionAnswer::granted || answer == PermissionAnswer::restricted;
}

// An empty list or a lone `none` is offline; `none` beside another kind still counts as online.
QCoro::Task<bool> isOnline() {
    const QList<ConnectivityKind> kinds = co_await NetworkConnectivity::instance()->checkConnectivity();
    co_return !(kinds.isEmpty() || (kinds.size() == 1 && kinds.front() == ConnectivityKind::none));
}

QCoro::Task<void> storePermission() {
    const bool permitted = co_await BaiduLocationUtil::requestLocationPermission();
    state().locationPermitted = permitted;
}

// Creates the client once per start; the client exists before the first await so that a second
// start meanwhile finds it.
void setUp(LocationSource& source) {
    state().hasClient = true;
    // Not awaited, so the start goes on while the user may still be answering. Until the answer is
    // stored, waitResult takes an unset permission as none and returns without waiting.
    startGuarded(storePermission(), QStringLiteral("BaiduLocationUtil.requestPermission"));
    // Consent is the user's own answer from the privacy dialog, never declared for them.
    source.setUp(BaiduLocationUtil::accessKeys().value(systemName()), SharedPreferenceUtils::isAgreePrivacy());
    source.setFixHandler([](const LocationFix& fix) { BaiduLocationUtil::onLocatingCallback(fix); });
}

}  // namespace

QMap<QString, QString>& BaiduLocationUtil::accessKeys() {
    static QMap<QString, QString> keys;
    return keys;
}

// Looks the registry up on every call, so a source registered later is picked up; the fallback
// object is created once and shared.
std::shared_ptr<LocationSource> BaiduLocationUtil::source() {
    if (auto registered = ServiceRegistry::instance().findShared<LocationSource>()) {
        return registered;
    }
    static const std::shared_ptr<LocationSource> desktop = std::make_shared<NoLocationSource>();
    return desktop;
}

bool BaiduLocationUtil::isSupportedPlatform() {
    return source()->isSupportedPlatform();
}

QString BaiduLocationUtil::errorText(LocationStartError error) {
    return error == LocationStartError::offlineManual ? S::current()->networkFailed() : QString();
}

QCoro::Task<Expected<Done, LocationStartError>> BaiduLocationUtil::startLocation(bool manual) {
    using Answer = Expected<Done, LocationStartError>;
    const std::shared_ptr<LocationSource> src = source();
    if (!src->isSupportedPlatform()) {
        co_return Answer::failure(LocationStartError::unsupported);
    }
    Log::d(QStringLiteral("startLocation..."));
    if (state().hasClient) {
        co_return Answer::failure(LocationStartError::running);
    }
    // Must come before setUp, which both queries the permission and creates the service's client.
    if (!SharedPreferenceUtils::isAgreePrivacy()) {
        Log::d(QStringLiteral("startLocation: no privacy consent yet"));
        co_return Answer::failure(LocationStartError::noConsent);
    }
    setUp(*src);
    state().status.set(BaiduLocationStatus::locating);
    // Checked after setUp: an offline start leaves hasClient true and the status at locating, so
    // the next start answers `running` until stopLocation or reset has been called.
    if (!co_await isOnline()) {
        co_return Answer::failure(manual ? LocationStartError::offlineManual : LocationStartError::offline);
    }
    const bool started = co_await src->start();
    Log::d(QStringLiteral("开始连续定位：") + (started ? QStringLiteral("true") : QStringLiteral("false")));
    if (!started) {
        co_return Answer::failure(LocationStartError::notStarted);
    }
    co_return Done{};
}

// The client mark falls only after the service has answered, so a start during that await still
// gets `running`. The state is cleared whatever the answer is.
QCoro::Task<bool> BaiduLocationUtil::stopLocation() {
    const std::shared_ptr<LocationSource> src = source();
    if (!src->isSupportedPlatform()) {
        co_return false;
    }
    Log::d(QStringLiteral("stopLocation..."));
    if (!state().hasClient) {
        co_return false;
    }
    const bool stopped = co_await src->stop();
    Log::d(QStringLiteral("停止连续定位：") + (stopped ? QStringLiteral("true") : QStringLiteral("false")));
    src->setFixHandler({});
    state().hasClient = false;
    state().status.set(BaiduLocationStatus::none);
    co_return stopped;
}

void BaiduLocationUtil::onLocatingCallback(const LocationFix& fix) {
    // Stored before the comparison below, because waitResult judges freshness by the raw fix's
    // time: a device standing still gives equal results with newer times.
    state().rawFix.set(fix);
    LocationResult result = fix.toLocationResult();
    state().status.set(BaiduLocationStatus::result);
    const auto& current = state().locationResult.value();
    // A repeated fix changes nothing and fires nothing.
    if (current && current->toJson() == result.toJson()) {
        return;
    }
    // Set before the event fires, so a listener that reads locationResult() finds the new value.
    state().locationResult.set(result);
    eventBus().fireMessage<XEvent::location>(result);
}

QCoro::Task<std::optional<LocationResult>> BaiduLocationUtil::waitResult() {
    // An unset permission compares unequal to true, so it skips the wait just like a refusal.
    if (isSupportedPlatform() && state().locationPermitted == true && state().hasClient) {
        if (!co_await isOnline()) {
            co_return std::nullopt;
        }
        for (int round = 0; round < 50; ++round) {
            const auto& result = state().locationResult.value();
            if (result && LocationResultExtension::hasValue(*result)) {
                const QDateTime time = toDateTime(state().rawFix.value().time);
                // The distance counts in both directions, since the fix's time may lie ahead of
                // the local clock. A fix 45 s old ends the wait; one 90 s old lets the loop go on.
                if (time.isValid() && std::abs(time.secsTo(timing().now())) <= 60) {
                    break;
                }
            }
            co_await timing().pause(std::chrono::milliseconds(100));
        }
    }
    co_return state().locationResult.value();
}

QCoro::Task<bool> BaiduLocationUtil::requestLocationPermission() {
    const std::shared_ptr<LocationSource> src = source();
    // One usable permission of the three is enough, and the user is asked only when none is.
    for (LocationPermission permission :
         {LocationPermission::whenInUse, LocationPermission::location, LocationPermission::always}) {
        if (isGranted(co_await src->permissionStatus(permission))) {
            co_return true;
        }
    }
    if (state().permissionAsked != true) {
        // Marked before the await, so a call that arrives while the question is open does not ask
        // again.
        state().permissionAsked = true;
        if (isGranted(co_await src->requestPermission(LocationPermission::whenInUse))) {
            co_return true;
        }
    }
    co_return false;
}

void BaiduLocationUtil::clearPermissionAsked() {
    state().permissionAsked = std::nullopt;
}

Rx<BaiduLocationStatus>& BaiduLocationUtil::status() {
    return state().status;
}

Rx<LocationFix>& BaiduLocationUtil::rawFix() {
    return state().rawFix;
}

Rx<std::optional<LocationResult>>& BaiduLocationUtil::locationResult() {
    return state().locationResult;
}

std::optional<bool> BaiduLocationUtil::locationPermitted() {
    return state().locationPermitted;
}

std::optional<bool> BaiduLocationUtil::permissionAsked() {
    return state().permissionAsked;
}

bool BaiduLocationUtil::hasClient() {
    return state().hasClient;
}

BaiduLocationUtil::Timing& BaiduLocationUtil::timing() {
    static Timing t{[] { return QDateTime::currentDateTime(); },
                    [](std::chrono::milliseconds ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(ms); }};
    return t;
}

// Resets only the values held here; the source is neither stopped nor given another handler, which
// is the work of stopLocation.
void BaiduLocationUtil::reset() {
    State& s = state();
    s.status.set(BaiduLocationStatus::none);
    s.rawFix.set(LocationFix{});
    s.locationResult.set(std::nullopt);
    s.locationPermitted = std::nullopt;
    s.permissionAsked = std::nullopt;
    s.hasClient = false;
}
