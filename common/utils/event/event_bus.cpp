/*
 * Queues each fired message for the listeners that accept it and delivers from the event loop, not
 * inside the firing call. Publishing and subscribing both add listener and envelope pairs to
 * _pending, and one queued _drain empties it. Broadcast and replay listeners sit in separate
 * streams; replay envelopes are also kept for later subscribers. Dead listeners are skipped at
 * delivery and pruned when their stream is next used.
 */
#include "common/utils/event/event_bus.h"

#include "common/utils/event/route_gate_source.h"
#include "common/utils/runtime/guarded_task.h"

#include <algorithm>

using event_bus_detail::Envelope;
using event_bus_detail::Listener;

void EventSubscription::cancel() {
    if (auto listener = _listener.lock()) {
        // The flag alone is enough, because _drain checks alive() before each delivery.
        listener->active = false;
    }
}

bool EventSubscription::isActive() const {
    const auto listener = _listener.lock();
    return listener && listener->alive();
}

EventBus::EventBus() = default;

EventBus::~EventBus() = default;

EventSubscription EventBus::onAny(QObject* context, std::function<void(const DynamicEventMessage&)> callback) {
    Log::d(QStringLiteral("EventBus.on():T=") + event_bus_detail::typeName<QVariant>());
    // Without an event, accepts() lets every envelope through and never compares this type.
    auto listener = std::make_shared<Listener>(std::nullopt, typeid(DynamicEventMessage));
    listener->hasContext = context != nullptr;
    listener->context = context;
    listener->deliver = [callback = std::move(callback)](const Envelope& envelope) { callback(envelope.dynamicForm); };
    return _subscribe(std::move(listener), false);
}

void EventBus::fireRouteGate(const QString& url) {
    fireMessage<XEvent::routeGate>(QVariantMap{
                                       {QStringLiteral("source"), QVariant::fromValue(RouteGateSource::weixin)},
                                       {QStringLiteral("mode"), QVariant()},
                                       {QStringLiteral("url"), url},
                                       {QStringLiteral("title"), QVariant()},
                                   });
}

void EventBus::_publish(std::shared_ptr<const Envelope> envelope, bool replay) {
    auto& stream = replay ? _replayStream : _broadcastStream;
    std::erase_if(stream, [](const auto& l) { return !l->alive(); });
    if (replay) {
        // Recorded even when nobody listens yet, since _subscribe serves later listeners from this
        // list.
        _replayed.push_back(envelope);
    }
    for (const auto& listener : stream) {
        if (listener->accepts(*envelope)) {
            _pending.emplace_back(listener, envelope);
        }
    }
    _scheduleDrain();
}

EventSubscription EventBus::_subscribe(std::shared_ptr<Listener> listener, bool replay) {
    auto& stream = replay ? _replayStream : _broadcastStream;
    std::erase_if(stream, [](const auto& l) { return !l->alive(); });
    stream.push_back(listener);
    if (replay) {
        // Only the new listener gets these, in firing order, behind deliveries already waiting.
        for (const auto& envelope : _replayed) {
            if (listener->accepts(*envelope)) {
                _pending.emplace_back(listener, envelope);
            }
        }
        _scheduleDrain();
    }
    return EventSubscription(listener);
}

void EventBus::_scheduleDrain() {
    if (_drainScheduled || _pending.empty()) {
        return;
    }
    _drainScheduled = true;
    QMetaObject::invokeMethod(this, &EventBus::_drain, Qt::QueuedConnection);
}

void EventBus::_drain() {
    // Cleared before the loop, so that a callback running a nested event loop can still get a new
    // drain scheduled.
    _drainScheduled = false;
    while (!_pending.empty()) {
        // Taken off the queue before the callback runs, because the callback may itself fire or
        // subscribe and so change _pending.
        auto [listener, envelope] = std::move(_pending.front());
        _pending.pop_front();
        if (!listener->alive()) {
            continue;
        }
        // Reporting the exception here lets the remaining deliveries go on after one listener
        // throws.
        try {
            listener->deliver(*envelope);
        } catch (...) {
            GuardedZone::report(std::current_exception(), QStringLiteral("EventBus listener"));
        }
    }
}

EventBus& eventBus() {
    // Never destroyed: listeners and late replays may run until the very end of the process.
    static EventBus* bus = new EventBus;
    return *bus;
}
