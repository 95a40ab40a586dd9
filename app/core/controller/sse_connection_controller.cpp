/*
 * Keeps one event stream to the server open and hands its business events to a handler. connect()
 * opens the stream, _doSSEListening() turns what arrives into status, counters and handler calls,
 * and each run of doOnTimer() decides from the shared times whether to close, reconnect or ping. A
 * ping is a request of its own whose "@pong" comes back on the stream, so arrivals there, and not
 * the ping's answer, make the status connected. The stream held in _eventStream is the one whose
 * callbacks count.
 */
#include "app/core/controller/sse_connection_controller.h"

#include "app/core/network_api/chat/chat_api.h"
#include "app/utils/sse_client/sse_client.h"
#include "common/utils/config/app_env.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace {

QDateTime sseNow() {
    return Clock::instance().now();
}

// Whole seconds from `since` until now, rounded down.
qint64 sseSecondsSince(const QDateTime& since) {
    // The division drops the rest: 1999 ms count as 1 second, so a limit of 2 is not reached yet.
    return since.msecsTo(sseNow()) / 1000;
}

QString sseTimeText(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// All parts must hold: a profile with a user id but an empty token counts as signed out.
bool sseProfileSignedIn() {
    const UserProfileBase* profile = UserProfileBase::current();
    return profile != nullptr && profile->getIsLogined() && profile->getUserId() > 0 && !profile->getToken().isEmpty();
}

}  // namespace

// Inputs that work without a host: no ledgers, permanently in the foreground, and a signOut that
// just logs. The token and the sign-in are read from the profile at each call, so later changes
// count. Whoever replaces isForeground needs to replace lastForegroundChange as well, or the time
// in the background counts from the moment these inputs were made.
SSEConnectionInputs SSEConnectionInputs::fromProfile() {
    const QDateTime made = sseNow();
    return SSEConnectionInputs{
        .token = []() -> std::optional<QString> {
            if (!sseProfileSignedIn()) {
                return std::nullopt;
            }
            return UserProfileBase::current()->getToken();
        },
        .isSignedIn = [] { return sseProfileSignedIn(); },
        .familyMessageRequests = [] { return QList<FamilyMessageRequest>(); },
        .isForeground = [] { return true; },
        .lastForegroundChange = [made] { return made; },
        .signOut = [] { Log::w(QStringLiteral("sse: the sign-in has expired, and nothing signs out")); },
    };
}

// The request and receive times copy the ping time, which therefore has to stay declared before
// them in the class. Being equal, they keep lastRecieveTimeout() false until something is
// requested.
SSEConnectionController::SSEConnectionController(SSEConnectionInputs inputs)
    : _inputs(std::move(inputs)),
      _lastPingRequestTime(sseNow()),
      _lastRequestTime(_lastPingRequestTime),
      _lastRecieveTime(_lastPingRequestTime) {
    if (!_inputs.api) {
        _inputs.api = std::make_shared<const ChatApi>();
    }
}

// Closes the stream without the offline ping that disconnect() sends.
SSEConnectionController::~SSEConnectionController() {
    _closeStream();
}

std::optional<QString> SSEConnectionController::sseToken() const {
    return _inputs.token ? _inputs.token() : std::nullopt;
}

void SSEConnectionController::_setStatus(SSEConnectionStatus status) {
    if (status == _sseStatus) {
        return;
    }
    Log::d(QStringLiteral("sse: ") + enumText(_sseStatus) + QStringLiteral(" -> ") + enumText(status));
    _sseStatus = status;
    _notify();
}

// Sets the receive time back so that the request time connect() writes next is the later of the
// two. That gap is what lets lastRecieveTimeout() notice a new stream on which nothing arrives.
void SSEConnectionController::clearTimerState() {
    const QDateTime dayAgo = sseNow().addSecs(-86400);
    _lastPingRequestTime = dayAgo;
    _lastRequestTime = dayAgo;
    _lastRecieveTime = dayAgo;
    _pingResultStatus = SSEPingStatusKind::none;
}

void SSEConnectionController::_closeStream() {
    // The member is emptied before cancel(), so a callback made during the cancelling no longer
    // matches _eventStream and is ignored. A second call finds nothing and does nothing.
    if (const std::shared_ptr<SSEStream> stream = std::exchange(_eventStream, nullptr)) {
        stream->cancel();
        SSEClient::unsubscribeFromSSE();
    }
}

// Without a token nothing changes, not even the status. An unforced call on a live connection just
// pings; any other replaces the stream. The status goes no further than connecting here: the first
// event that arrives makes it connected.
QCoro::Task<void> SSEConnectionController::connect(bool forced, EventHandler onEvent) {
    Log::d(QStringLiteral("sse.connect(forced: ") + (forced ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(")..."));
    // A call without a handler goes on with the one installed before.
    EventHandler handler = onEvent ? std::move(onEvent) : _onEvent;
    const std::optional<QString> token = sseToken();
    if (!token || token->isEmpty()) {
        Log::d(QStringLiteral("sse: no token."));
        co_return;
    }
    if (!forced && _sseStatus == SSEConnectionStatus::connected) {
        startGuarded(ping(false), QStringLiteral("SSEConnectionController.ping"));
        co_return;
    }
    try {
        clearTimerState();
        const QString address = AppEnv::instance().sseBaseUrl() + connectPath;
        const QList<FamilyMessageRequest> ledgers =
            _inputs.familyMessageRequests ? _inputs.familyMessageRequests() : QList<FamilyMessageRequest>();
        _lastRequestTime = sseNow();
        ++_totalConnectCount;
        // Counts the openings since the last arrival; _doSSEListening() sets it back to 0 and
        // doOnTimer() reads it.
        ++_connectAttempts;
        Log::d(QStringLiteral("sse connect: ") + toString());
        _setStatus(SSEConnectionStatus::connecting);
        const SSEHeaders headers{{QStringLiteral("token"), *token},
                                 {QStringLiteral("Accept"), QStringLiteral("text/event-stream")},
                                 {QStringLiteral("Cache-Control"), QStringLiteral("no-cache")}};
        nlohmann::ordered_json familyList = nlohmann::ordered_json::array();
        for (const FamilyMessageRequest& ledger : ledgers) {
            familyList.push_back(ledger.toMap());
        }
        // The outer braces hold one key and value pair, which the library reads as an object:
        // {"familyList": [...]}. Without ledgers the array is sent empty.
        nlohmann::ordered_json body{{"familyList", std::move(familyList)}};
        // A stream still held would stay open beside the new one and deliver every event twice.
        _closeStream();
        std::shared_ptr<SSEStream> stream = SSEClient::subscribeToSSE(std::move(body), headers, address);
        _eventStream = stream;
        // Weak, so the callbacks the stream holds do not keep the stream itself alive.
        const std::weak_ptr<SSEStream> weak = stream;
        stream->listen(_life.bind([this, weak](const SSEModel& event) {
                           // Only the stream held now speaks for the connection.
                           if (!weak.expired() && weak.lock() == _eventStream) {
                               _doSSEListening(event);
                           }
                       }),
                       _life.bind([this, weak](const QString& error) {
                           if (!weak.expired() && weak.lock() == _eventStream) {
                               _onStreamError(error);
                           }
                       }));
        // Installed once the stream is open; when opening throws, the earlier handler stays.
        _onEvent = std::move(handler);
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("sse connect failed: ") + QString::fromUtf8(error.what()));
        _setStatus(SSEConnectionStatus::disconnected);
    }
}

void SSEConnectionController::_onStreamError(const QString& error) {
    // Departure: a stream the server or the network cut is closed here and left to the timer, not handed on as an
    // uncaught error: that was logged as the application's fault, and closed only where a handler was installed.
    if (!error.contains(QStringLiteral("connection closed"), Qt::CaseInsensitive) &&
        !error.contains(QStringLiteral("connection attempt cancelled"), Qt::CaseInsensitive)) {
        // Any other failure is left to the "_error_" event and the timer rules: it was logged where it
        // happened and is never shown.
        return;
    }
    Log::w(QStringLiteral("sse: the stream was cut: ") + error);
    // Closing the stream drops its "_error_" event: what that event would tell is told here.
    if (!AppGlobalVarsBase::isNetworkStatusFailed()) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
    }
    // The status is disconnected afterwards, and a later timer run opens the stream again.
    disconnect();
}

// Done and error events return before the receive time and the counters are touched, so neither
// counts as a sign of life.
void SSEConnectionController::_doSSEListening(const SSEModel& event) {
    Log::d(event.toString());
    if (event.isStatusDone()) {
        return;
    }
    if (event.isStatusError()) {
        // The timer rules recover; the failure itself was logged where it happened.
        if (!AppGlobalVarsBase::isNetworkStatusFailed()) {
            AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        }
        if (_sseStatus != SSEConnectionStatus::disconnected) {
            _sseStatus = SSEConnectionStatus::disconnected;
            _notify();
        }
        return;
    }
    if (!AppGlobalVarsBase::isNetworkStatusReady()) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    }
    // Any other event proves that the stream lives, whether it can be read or not: it ends the run
    // of failed openings and settles an outstanding ping.
    _lastRecieveTime = sseNow();
    ++_totalRecieveCount;
    _connectAttempts = 0;
    _pingResultStatus = SSEPingStatusKind::success;
    if (_sseStatus != SSEConnectionStatus::connected) {
        _setStatus(SSEConnectionStatus::connected);
    }
    if (event.event == QStringLiteral("@pong")) {
        ++_totalPongCount;
        _notify();
        return;
    }
    std::optional<SSEBusinessEvent> business = SSEBusinessDispatch::decode(event);
    if (business && _onEvent) {
        // Called through a copy, because a handler that calls connect() may replace _onEvent while
        // it runs.
        const EventHandler handler = _onEvent;
        handler(*business);
    }
}

// Reports the user's presence: offline when disconnecting, online in the foreground, otherwise
// background, also when no isForeground input is set.
QCoro::Task<void> SSEConnectionController::ping(bool isDisconnect) {
    PingStatusKind presence = PingStatusKind::background;
    if (isDisconnect) {
        presence = PingStatusKind::offline;
    } else if (_inputs.isForeground && _inputs.isForeground()) {
        presence = PingStatusKind::online;
    }
    _lastPingRequestTime = sseNow();
    // A ping counts as a request too. If nothing arrives after it for silenceSeconds,
    // lastRecieveTimeout() holds and the timer reacts.
    _lastRequestTime = _lastPingRequestTime;
    _pingResultStatus = SSEPingStatusKind::pinging;
    ++_totalPingCount;
    Log::d(QStringLiteral("sse pinging ") + enumText(presence) + QStringLiteral("..."));
    const std::optional<QString> sentWith = sseToken();
    const RawApiResponse reply = co_await _life.guard(_inputs.api->ping(presence));
    if (reply.status()) {
        // Whether the stream lives is judged by what arrives on it ("@pong").
        co_return;
    }
    if (reply.testErrorCode(QStringLiteral("10005"))) {
        // Departure: ignored when the ping went with an older token, not a sign-out: the offline ping of a sign-out is
        // often answered after that session ended, and signing out again would end a newer sign-in.
        const std::optional<QString> now = sseToken();
        // Sent with token A and answered when the token is B or gone, the refusal is dropped; if
        // it is still A, the user is signed out.
        if (!sentWith || sentWith->isEmpty() || now != sentWith) {
            Log::d(QStringLiteral("sse ping: refused for a sign-in that has ended already"));
            co_return;
        }
        Log::w(QStringLiteral("sse ping: signed out by the server"));
        if (_inputs.signOut) {
            _inputs.signOut();
        }
    } else if (reply.code() == QStringLiteral("40001") && !isDisconnect) {
        // Departure: no reconnect for an offline report, not one for every ping: its stream was closed on purpose (in
        // the background, on leaving), and reopening it would close and open it again on every tick.
        co_await reconnect();
    } else {
        _notify();
    }
}

void SSEConnectionController::disconnect() {
    // Read before the status changes, since the next line overwrites it.
    const bool wasConnected = _sseStatus == SSEConnectionStatus::connected;
    _setStatus(SSEConnectionStatus::disconnecting);
    try {
        if (wasConnected) {
            // A QCoro task starts at once, so the ping runs up to its request before the stream is
            // closed below. Its answer is not awaited.
            startGuarded(ping(true), QStringLiteral("SSEConnectionController.ping"));
        }
        _closeStream();
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("sse disconnect: ") + QString::fromUtf8(error.what()));
    }
    _setStatus(SSEConnectionStatus::disconnected);
}

// From a connected state this sends the offline ping first, through disconnect(). The handler is
// passed on, so the new stream reports to the same receiver.
QCoro::Task<void> SSEConnectionController::reconnect() {
    EventHandler handler = _onEvent;
    disconnect();
    co_await connect(true, std::move(handler));
}

bool SSEConnectionController::isBackgroundTimeout() const {
    if (_inputs.isForeground && _inputs.isForeground()) {
        return false;
    }
    // Without this input the time in the background measures as zero.
    const QDateTime changed = _inputs.lastForegroundChange ? _inputs.lastForegroundChange() : sseNow();
    return sseSecondsSince(changed) >= backgroundTimeoutSeconds;
}

// After a network failure the next try waits failedPauseSeconds, counted from the last request of
// any kind, pings included.
bool SSEConnectionController::lastConnectTimeout() const {
    return AppGlobalVarsBase::isNetworkStatusFailed() && sseSecondsSince(_lastRequestTime) >= failedPauseSeconds;
}

// Holds when the last request is later than the last arrival and has waited long enough. A request
// at 10:00:30 after an arrival at 10:00:10 gives -20000 ms, so the silence counts from 10:00:30.
bool SSEConnectionController::lastRecieveTimeout() const {
    return _lastRequestTime.msecsTo(_lastRecieveTime) < 0 && sseSecondsSince(_lastRequestTime) >= silenceSeconds;
}

bool SSEConnectionController::nextPingUpToTime() const {
    return sseSecondsSince(_lastPingRequestTime) >= pingEverySeconds;
}

// The rules are tried in this order and at most one acts per run. The background rule stands
// before the sign-in check, so a stream left open in the background is closed even when nobody is
// signed in any more.
void SSEConnectionController::doOnTimer() {
    if (isBackgroundTimeout()) {
        if (_sseStatus == SSEConnectionStatus::connected) {
            Log::d(QStringLiteral("isBackgroundTimeout && isConnected: disconnect"));
            disconnect();
        }
        return;
    }
    if (!_inputs.isSignedIn || !_inputs.isSignedIn()) {
        return;
    }
    if (lastConnectTimeout()) {
        startGuarded(reconnect(), QStringLiteral("SSEConnectionController.reconnect"));
    } else if (lastRecieveTimeout()) {
        // After one opening without an arrival the remainder is 1 and the stream is opened again.
        // That makes 2, and the next silence marks the network as failed instead, which hands the
        // following try to lastConnectTimeout() and its pause.
        if (_connectAttempts % 3 != 2) {
            startGuarded(reconnect(), QStringLiteral("SSEConnectionController.reconnect"));
        } else if (!AppGlobalVarsBase::isNetworkStatusFailed()) {
            AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
            _notify();
        }
    } else if (nextPingUpToTime()) {
        startGuarded(ping(false), QStringLiteral("SSEConnectionController.ping"));
    }
}

// connect() logs this before it sets connecting, so that line shows the status it started from
// beside counters already raised.
QString SSEConnectionController::toString() const {
    return QStringLiteral("{sseStatus: ") + enumText(_sseStatus) + QStringLiteral(", lastRequestTime: ") +
           sseTimeText(_lastRequestTime) + QStringLiteral(", lastRecieveTime: ") + sseTimeText(_lastRecieveTime) +
           QStringLiteral(", lastPingRequestTime: ") + sseTimeText(_lastPingRequestTime) +
           QStringLiteral(", pingResultStatus: ") + enumText(_pingResultStatus) +
           QStringLiteral(", totalRecieveCount: ") + QString::number(_totalRecieveCount) +
           QStringLiteral(", totalConnectCount: ") + QString::number(_totalConnectCount) +
           QStringLiteral(", totalPingCount: ") + QString::number(_totalPingCount) +
           QStringLiteral(", totalPongCount: ") + QString::number(_totalPongCount) + QStringLiteral("}");
}
