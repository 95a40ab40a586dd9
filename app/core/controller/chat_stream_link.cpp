#include "app/core/controller/chat_stream_link.h"

#include "app/core/controller/sse_connection_controller.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

ChatStreamLink::ChatStreamLink(std::shared_ptr<SSEConnectionController> supervisor) : _own(std::move(supervisor)) {}

ChatStreamLink::~ChatStreamLink() = default;

ChatStreamLink& ChatStreamLink::instance() {
    static ChatStreamLink fallback;
    return ServiceRegistry::instance().findOr<ChatStreamLink>(fallback);
}

std::shared_ptr<SSEConnectionController> ChatStreamLink::_supervisor() const {
    return _own ? _own : ServiceRegistry::instance().findShared<SSEConnectionController>();
}

void ChatStreamLink::tick() {
    if (const auto sse = _supervisor()) {
        sse->doOnTimer();
    }
}

QCoro::Task<void> ChatStreamLink::connect(std::function<void(const QString&, const QString&)> onEvent,
                                          std::function<QList<FamilyMessageRequest>()> ledgers) {
    const auto sse = _supervisor();
    if (!sse) {
        co_return;
    }
    // Each connect (also the supervisor's own reconnects) asks for the ledgers as they are then.
    sse->inputs().familyMessageRequests = std::move(ledgers);
    SSEConnectionController::EventHandler handler;
    if (onEvent) {
        handler = [onEvent = std::move(onEvent)](const SSEModel& event) {
            onEvent(event.event.value_or(QString()), event.data.value_or(QString()));
        };
    }
    auto connecting = sse->connect(false, std::move(handler));
    co_await std::move(connecting);
}

void ChatStreamLink::disconnect() {
    if (const auto sse = _supervisor()) {
        sse->disconnect();
    }
}

void ChatStreamLink::ping(bool disconnect) {
    if (const auto sse = _supervisor()) {
        startGuarded(sse->ping(disconnect), QStringLiteral("SSEConnectionController.ping"));
    }
}
