#pragma once

#include "app/core/controller/sse_business_dispatch.h"
#include "app/core/network_api/chat/family_message_request.h"
#include "app/utils/sse_client/sse_event_model.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ChatApi;
class SSEStream;

enum class SSEConnectionStatus { disconnected, disconnecting, connecting, connected };
QB_ENUM_NAMES(SSEConnectionStatus, disconnected, disconnecting, connecting, connected)

// The state of the last presence ping: none after a reset, pinging until something arrives, success
// once something did.
enum class SSEPingStatusKind { none, pinging, success };
QB_ENUM_NAMES(SSEPingStatusKind, none, pinging, success)

// What the supervisor needs of the rest of the application. Start-up fills what the shell knows (the
// foreground state, signing out); the chat controller gives the ledger entries. The defaults read the
// signed-in profile, take the application as in the foreground since the supervisor was made, have no
// ledgers and sign nobody out.
struct SSEConnectionInputs {
    // The signed-in user's token; none while nobody is signed in.
    std::function<std::optional<QString>()> token;
    std::function<bool()> isSignedIn;
    // One entry per ledger, in the ledgers' order.
    std::function<QList<FamilyMessageRequest>()> familyMessageRequests;
    std::function<bool()> isForeground;
    // When the foreground state was last reported.
    std::function<QDateTime()> lastForegroundChange;
    // The server said the sign-in is no longer valid.
    std::function<void()> signOut;
    // The pings go through it (the real one when none is given).
    std::shared_ptr<const ChatApi> api;

    static SSEConnectionInputs fromProfile();
};

// Keeps the signed-in user's event stream alive. It opens the stream with the user's token and
// ledgers, counts what arrives, reports the user's presence with a ping every minute, and reconnects
// or pauses by fixed rules that its owner's 500 ms timer runs through `doOnTimer`:
//   - after 180 s in the background a connected stream is closed, and nothing else happens;
//   - while signed in, the first that applies: a failed network 300 s after the last request
//     reconnects; 10 s without anything after a connect or ping reconnects, unless the attempts since
//     the last event leave 2 when divided by 3, which marks the network failed instead; 60 s after the
//     last ping, a ping.
// Business events go, read, to the `onEvent` of the last connect; other events only count as
// received. A failure of the stream is logged and left to these rules: nothing is shown to the user.
// A stream that was dropped is also handed to the handler of uncaught errors, which start-up turns
// into a disconnect.
// The token never reaches a log.
class SSEConnectionController {
public:
    // The stream's business events, read where they arrive.
    using EventHandler = std::function<void(const SSEBusinessEvent&)>;

    static inline const QString connectPath = QStringLiteral("/sse/client/connect");
    static constexpr int backgroundTimeoutSeconds = 180;
    static constexpr int failedPauseSeconds = 300;
    static constexpr int silenceSeconds = 10;
    static constexpr int pingEverySeconds = 60;

    explicit SSEConnectionController(SSEConnectionInputs inputs = SSEConnectionInputs::fromProfile());
    ~SSEConnectionController();
    SSEConnectionController(const SSEConnectionController&) = delete;
    SSEConnectionController& operator=(const SSEConnectionController&) = delete;

    // Opens the stream, or only pings when it is connected and `forced` is false. A stream still held
    // is closed first: never two at once. `onEvent` is kept for later connects; none keeps the last.
    QCoro::Task<void> connect(bool forced = false, EventHandler onEvent = nullptr);
    // The handler later connects (also the timer rules' reconnects) hand business events to.
    void setEventHandler(EventHandler onEvent) { _onEvent = std::move(onEvent); }
    // Reports the user offline when connected, and closes the stream.
    void disconnect();
    // `disconnect`, then a forced `connect` with the kept `onEvent`.
    QCoro::Task<void> reconnect();
    // Reports the presence (offline when `isDisconnect`); acts on the server's "10005" (signs out)
    // and, unless reporting offline, "40001" (reconnects).
    QCoro::Task<void> ping(bool isDisconnect = false);
    // The timer rules, once.
    void doOnTimer();
    // Sets the ping, request and receive times a day back and the ping status to none.
    void clearTimerState();

    bool isBackgroundTimeout() const;
    bool lastConnectTimeout() const;
    bool lastRecieveTimeout() const;
    bool nextPingUpToTime() const;
    std::optional<QString> sseToken() const;

    SSEConnectionStatus sseStatus() const { return _sseStatus; }
    SSEPingStatusKind pingResultStatus() const { return _pingResultStatus; }
    const QDateTime& lastRequestTime() const { return _lastRequestTime; }
    const QDateTime& lastRecieveTime() const { return _lastRecieveTime; }
    const QDateTime& lastPingRequestTime() const { return _lastPingRequestTime; }
    qint64 totalRecieveCount() const { return _totalRecieveCount; }
    qint64 totalConnectCount() const { return _totalConnectCount; }
    qint64 totalPingCount() const { return _totalPingCount; }
    qint64 totalPongCount() const { return _totalPongCount; }
    qint64 connectAttempts() const { return _connectAttempts; }
    bool holdsStream() const { return _eventStream != nullptr; }

    // {sseStatus: ..., lastRequestTime: ..., ..., totalPongCount: n}
    QString toString() const;

    // Changes when the observers are told (status, failures, ping answers, "@pong" included).
    const RxBase& changes() const { return _changes; }
    SSEConnectionInputs& inputs() { return _inputs; }

private:
    void _doSSEListening(const SSEModel& event);
    void _onStreamError(const QString& error);
    void _setStatus(SSEConnectionStatus status);
    void _closeStream();
    void _notify() { _changes.refresh(); }

    SSEConnectionInputs _inputs;
    std::shared_ptr<SSEStream> _eventStream;
    SSEConnectionStatus _sseStatus = SSEConnectionStatus::disconnected;
    EventHandler _onEvent;
    QDateTime _lastPingRequestTime;
    SSEPingStatusKind _pingResultStatus = SSEPingStatusKind::none;
    QDateTime _lastRequestTime;
    QDateTime _lastRecieveTime;
    qint64 _totalRecieveCount = 0;
    qint64 _totalConnectCount = 0;
    qint64 _totalPingCount = 0;
    qint64 _totalPongCount = 0;
    qint64 _connectAttempts = 0;
    RxBase _changes;
    Lifetime _life;
};
