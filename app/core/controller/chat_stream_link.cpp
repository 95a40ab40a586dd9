#include "app/core/controller/chat_stream_link.h"

#include "app/core/controller/sse_connection_controller.h"
#include "common/utils/runtime/guarded_task.h"

#include <QObject>

namespace {

// Follows a supervisor's changes and tells `onAlive` when the stream connects or a pong comes, and
// whether the stream came back after it had been lost.
class ChatStreamAliveWatch : public QObject {
public:
    ChatStreamAliveWatch(const std::shared_ptr<SSEConnectionController>& sse, std::function<void(bool)> onAlive)
        : _sse(sse), _onAlive(std::move(onAlive)) {
        _connected = sse->sseStatus() == SSEConnectionStatus::connected;
        _everConnected = _connected;
        _pongs = sse->totalPongCount();
        QObject::connect(&sse->changes(), &RxBase::changed, this, [this] { _check(); });
    }

private:
    void _check() {
        const auto sse = _sse.lock();
        if (!sse) {
            return;
        }
        const bool connected = sse->sseStatus() == SSEConnectionStatus::connected;
        const bool pong = sse->totalPongCount() != _pongs;
        const bool alive = connected && (!_connected || pong);
        // Connected again after a connection of this watch was lost: events went by meanwhile.
        const bool back = connected && !_connected && _everConnected;
        _everConnected = _everConnected || connected;
        _connected = connected;
        _pongs = sse->totalPongCount();
        if (alive && _onAlive) {
            _onAlive(back);
        }
    }

    std::weak_ptr<SSEConnectionController> _sse;
    std::function<void(bool)> _onAlive;
    bool _connected = false;
    bool _everConnected = false;
    qint64 _pongs = 0;
};

}  // namespace

ChatStreamLink::ChatStreamLink(std::shared_ptr<SSEConnectionController> supervisor) : _own(std::move(supervisor)) {}

ChatStreamLink::~ChatStreamLink() = default;

std::shared_ptr<SSEConnectionController> ChatStreamLink::_supervisor() const {
    return _own;
}

void ChatStreamLink::tick() {
    if (const auto sse = _supervisor()) {
        sse->doOnTimer();
    }
}

QCoro::Task<void> ChatStreamLink::connect(EventHandler onEvent, std::function<QList<FamilyMessageRequest>()> ledgers,
                                          std::function<void(bool back)> onAlive) {
    const auto sse = _supervisor();
    if (!sse) {
        co_return;
    }
    // Each connect (also the supervisor's own reconnects) asks for the ledgers as they are then;
    // without a source of its own the caller keeps the one the supervisor has.
    if (ledgers) {
        sse->inputs().familyMessageRequests = std::move(ledgers);
    }
    if (onAlive) {
        _watch = std::make_shared<ChatStreamAliveWatch>(sse, std::move(onAlive));
    }
    auto connecting = sse->connect(false, std::move(onEvent));
    co_await std::move(connecting);
}

void ChatStreamLink::disconnect() {
    _watch.reset();
    if (const auto sse = _supervisor()) {
        sse->disconnect();
    }
}

void ChatStreamLink::ping(bool disconnect) {
    if (const auto sse = _supervisor()) {
        startGuarded(sse->ping(disconnect), QStringLiteral("SSEConnectionController.ping"));
    }
}
