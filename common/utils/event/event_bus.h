#pragma once

#include "common/utils/event/event_message.h"
#include "common/utils/logger/log.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace event_bus_detail {

// A fired message with its type, kept for delivery (and for replay).
struct Envelope {
    std::type_index messageType;
    std::shared_ptr<const void> message;
    DynamicEventMessage dynamicForm;
};

struct Listener {
    explicit Listener(std::type_index type) : messageType(type) {}

    std::type_index messageType;
    bool dynamic = false;
    bool hasContext = false;
    QPointer<QObject> context;
    bool active = true;
    std::function<void(const Envelope&)> deliver;

    bool alive() const { return active && (!hasContext || !context.isNull()); }
    bool accepts(const Envelope& envelope) const { return dynamic || envelope.messageType == messageType; }
};

template <typename P>
QVariant payloadVariant(const P& data) {
    if constexpr (std::is_copy_constructible_v<P>) {
        return QVariant::fromValue(data);
    } else {
        return {};
    }
}

template <typename T>
QString typeName() {
    return QString::fromLatin1(QMetaType::fromType<T>().name());
}

}  // namespace event_bus_detail

// A listener's registration. Cancelling it stops delivery at once (messages already queued for it
// are dropped); destroying the listener's context object does the same. Copies share the listener.
class EventSubscription {
public:
    EventSubscription() = default;
    void cancel();
    bool isActive() const;

private:
    friend class EventBus;
    explicit EventSubscription(std::shared_ptr<event_bus_detail::Listener> listener) : _listener(listener) {}
    std::weak_ptr<event_bus_detail::Listener> _listener;
};

// The process-wide event bus. Messages are delivered on the UI thread after the firing code has
// returned, in firing order, and only to listeners that asked for the message's payload type (or for
// QVariant: dynamic listeners get every message). A broadcast message reaches the listeners present
// when it was fired; a replay message also reaches every later listener of the replay stream, which
// receives all earlier replay messages, in order, when it subscribes.
class EventBus : public QObject {
    Q_OBJECT
public:
    EventBus();
    ~EventBus() override;

    // Adds `message` to the replay stream when `replay`, else to the broadcast stream.
    template <IsEventMessage M>
    void fire(const M& message, bool replay) {
        Log::d(QStringLiteral("EventBus.fire(replay=%1): %2")
                   .arg(replay ? QStringLiteral("true") : QStringLiteral("false"), message.toString()));
        auto envelope = std::make_shared<event_bus_detail::Envelope>(event_bus_detail::Envelope{
            typeid(M), std::make_shared<const M>(message),
            DynamicEventMessage{message.event, event_bus_detail::payloadVariant(message.data)}});
        _publish(std::move(envelope), replay);
    }

    // Listens to the broadcast stream: messages of type M fired from now on (every message for
    // DynamicEventMessage). `context` ends the subscription when destroyed (nullptr: only cancel does).
    template <IsEventMessage M>
    EventSubscription on(QObject* context, std::function<void(const M&)> callback) {
        Log::d(QStringLiteral("EventBus.on():T=") + event_bus_detail::typeName<M>());
        return _subscribe(_makeListener<M>(context, std::move(callback)), false);
    }

    // Listens to the replay stream: every earlier replay message of type M first, then the new ones.
    template <IsEventMessage M>
    EventSubscription onReplay(QObject* context, std::function<void(const M&)> callback) {
        Log::d(QStringLiteral("EventBus.onReplay():T=") + event_bus_detail::typeName<M>());
        return _subscribe(_makeListener<M>(context, std::move(callback)), true);
    }

    // Fires EventMessage<T>(event, data), replayed when the event is a replay event.
    template <typename T>
    void fireMessage(XEvent event, T data) {
        fire(EventMessage<T>{event, std::move(data)}, XEventExtension::isReplayEvent(event));
    }

    // Listens to the messages of one event with payload type T (QVariant: any payload), from the
    // replay stream for a replay event; with `message`, only those whose payload equals it.
    template <typename T>
    EventSubscription onMessage(XEvent event, QObject* context, std::function<void(const EventMessage<T>&)> callback,
                                std::optional<T> message = std::nullopt) {
        const bool replay = XEventExtension::isReplayEvent(event);
        Log::d(QStringLiteral("EventBus.onMessage():replay=%1, event=%2, T=%3")
                   .arg(replay ? QStringLiteral("true") : QStringLiteral("false"), enumText(event),
                        event_bus_detail::typeName<T>()));
        std::function<void(const EventMessage<T>&)> filtered =
            [event, message = std::move(message), callback = std::move(callback)](const EventMessage<T>& m) {
                if (m.event != event) {
                    return;
                }
                if constexpr (std::equality_comparable<T>) {
                    if (message && !(m.data == *message)) {
                        return;
                    }
                }
                callback(m);
            };
        return replay ? onReplay<EventMessage<T>>(context, std::move(filtered))
                      : on<EventMessage<T>>(context, std::move(filtered));
    }

    // Fires routeGate with {"source": RouteGateSource::weixin, "mode": null, "url": url, "title": null}.
    void fireRouteGate(const QString& url);

private:
    template <IsEventMessage M>
    std::shared_ptr<event_bus_detail::Listener> _makeListener(QObject* context,
                                                               std::function<void(const M&)> callback) {
        auto listener = std::make_shared<event_bus_detail::Listener>(typeid(M));
        listener->dynamic = std::is_same_v<M, DynamicEventMessage>;
        listener->hasContext = context != nullptr;
        listener->context = context;
        listener->deliver = [callback = std::move(callback)](const event_bus_detail::Envelope& envelope) {
            if (envelope.messageType == typeid(M)) {
                callback(*static_cast<const M*>(envelope.message.get()));
            } else if constexpr (std::is_same_v<M, DynamicEventMessage>) {
                callback(envelope.dynamicForm);
            }
        };
        return listener;
    }

    void _publish(std::shared_ptr<const event_bus_detail::Envelope> envelope, bool replay);
    EventSubscription _subscribe(std::shared_ptr<event_bus_detail::Listener> listener, bool replay);
    void _scheduleDrain();
    void _drain();

    using Delivery = std::pair<std::shared_ptr<event_bus_detail::Listener>,
                               std::shared_ptr<const event_bus_detail::Envelope>>;

    std::vector<std::shared_ptr<event_bus_detail::Listener>> _broadcastStream;
    std::vector<std::shared_ptr<event_bus_detail::Listener>> _replayStream;
    std::vector<std::shared_ptr<const event_bus_detail::Envelope>> _replayed;
    std::deque<Delivery> _pending;
    bool _drainScheduled = false;
};

// The process-wide bus, made on first use; it lives as long as the process.
EventBus& eventBus();
