#include "app/core/controller/chat_stream_link.h"

#include "app/core/controller/sse_connection_controller.h"
#include "common/utils/runtime/guarded_task.h"

#include <QObject>

#include <optional>

namespace {

// Follows a supervisor's changes and tells `onAlive` when the stream connects or a pong comes, and
// whether the stream came back after it had been lost.
class ChatStreamAliveWatch : public QObject {
public:
    ChatStreamAliveWatch(const std::shared_ptr<SSEConnectionController>& sse, std::function<void(StreamAlive)> onAlive)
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
        std::optional<StreamAlive> alive;
        if (connected && !_connected) {
            // Connected again after a connection of this watch was lost: events went by meanwhile.
            alive = _everConnected ? StreamAlive::back : StreamAlive::connected;
        } else if (connected && pong) {
            alive = StreamAlive::answered;
        }
        _everConnected = _everConnected || connected;
        _connected = connected;
        _pongs = sse->totalPongCount();
        if (alive && _onAlive) {
            _onAlive(*alive);
        }
    }

    std::weak_ptr<SSEConnectionController> _sse;
    std::function<void(StreamAlive)> _onAlive;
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

void ChatStreamLink::follow(EventHandler onEvent, std::function<QList<FamilyMessageRequest>()> ledgers,
                            std::function<void(StreamAlive)> onAlive) {
    const auto sse = _supervisor();
    if (!sse) {
        return;
    }
    // Each connect (also the supervisor's own reconnects) asks for the ledgers as they are then;
    // without a source of its own the caller keeps the one the supervisor has.
    if (ledgers) {
        sse->inputs().familyMessageRequests = std::move(ledgers);
    }
    if (onEvent) {
        sse->setEventHandler(std::move(onEvent));
    }
    if (onAlive) {
        _watch = std::make_shared<ChatStreamAliveWatch>(sse, std::move(onAlive));
    }
}

QCoro::Task<void> ChatStreamLink::connect(EventHandler onEvent, std::function<QList<FamilyMessageRequest>()> ledgers,
                                          std::function<void(StreamAlive)> onAlive) {
    const auto sse = _supervisor();
    if (!sse) {
        co_return;
    }
    follow(std::move(onEvent), std::move(ledgers), std::move(onAlive));
    auto connecting = sse->connect(false);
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
