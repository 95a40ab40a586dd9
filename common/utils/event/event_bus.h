#pragma once

#include "common/utils/event/event_message.h"
#include "common/utils/logger/log.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace event_bus_detail {

// A fired message with its event and type, kept for delivery (and for replay).
struct Envelope {
    XEvent event;
    std::type_index messageType;
    std::shared_ptr<const void> message;
    DynamicEventMessage dynamicForm;
};

struct Listener {
    // `event` none: every event, as a DynamicEventMessage.
    Listener(std::optional<XEvent> event, std::type_index type) : event(event), messageType(type) {}

    std::optional<XEvent> event;
    std::type_index messageType;
    bool hasContext = false;
    QPointer<QObject> context;
    bool active = true;
    std::function<void(const Envelope&)> deliver;

    bool alive() const { return active && (!hasContext || !context.isNull()); }
    bool accepts(const Envelope& envelope) const {
        return !event || (*event == envelope.event && envelope.messageType == messageType);
    }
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
// returned, in firing order. Each event carries the one payload type it is bound to (XEventPayload):
// it is fired and listened to with that type, and nothing else compiles. A broadcast message reaches
// the listeners present when it was fired; a replay message also reaches every later listener of its
// event, which receives all earlier ones, in order, when it subscribes.
class EventBus : public QObject {
    Q_OBJECT
public:
    EventBus();
    ~EventBus() override;

    // Fires event E with `data`, replayed to later listeners when E is a replay event.
    template <XEvent E>
    void fireMessage(std::type_identity_t<XEventPayloadType<E>> data) {
        using Payload = XEventPayloadType<E>;
        _fire(EventMessage<Payload>{E, std::move(data)}, XEventExtension::isReplayEvent(E));
    }

    // Listens to event E: the messages fired from now on and, for a replay event, every earlier one
    // first. With `message`, only those whose payload equals it. `context` ends the subscription when
    // destroyed (nullptr: only cancel does). The callback takes the EventMessage of E's payload type.
    template <XEvent E, typename Callback>
    EventSubscription onMessage(QObject* context, Callback callback,
                                std::optional<XEventPayloadType<E>> message = std::nullopt) {
        using Payload = XEventPayloadType<E>;
        using M = EventMessage<Payload>;
        static_assert(std::is_invocable_v<Callback&, const M&>,
                      "onMessage: the listener must take the EventMessage of the payload type its event is "
                      "bound to (XEventPayload)");
        const bool replay = XEventExtension::isReplayEvent(E);
        Log::d(QStringLiteral("EventBus.onMessage():replay=%1, event=%2, T=%3")
                   .arg(replay ? QStringLiteral("true") : QStringLiteral("false"), enumText(E),
                        event_bus_detail::typeName<Payload>()));
        auto listener = std::make_shared<event_bus_detail::Listener>(E, typeid(M));
        listener->hasContext = context != nullptr;
        listener->context = context;
        listener->deliver = [message = std::move(message),
                             callback = std::move(callback)](const event_bus_detail::Envelope& envelope) mutable {
            const M& m = *static_cast<const M*>(envelope.message.get());
            if constexpr (std::equality_comparable<Payload>) {
                if (message && !(m.data == *message)) {
                    return;
                }
            }
            callback(m);
        };
        return _subscribe(std::move(listener), replay);
    }

    // Listens to every event of the broadcast stream from now on, each payload as a QVariant.
    EventSubscription onAny(QObject* context, std::function<void(const DynamicEventMessage&)> callback);

    // Fires routeGate with {"source": RouteGateSource::weixin, "mode": null, "url": url, "title": null}.
    void fireRouteGate(const QString& url);

private:
    template <IsEventMessage M>
    void _fire(const M& message, bool replay) {
        Log::d(QStringLiteral("EventBus.fire(replay=%1): %2")
                   .arg(replay ? QStringLiteral("true") : QStringLiteral("false"), message.toString()));
        auto envelope = std::make_shared<event_bus_detail::Envelope>(event_bus_detail::Envelope{
            message.event, typeid(M), std::make_shared<const M>(message),
            DynamicEventMessage{message.event, event_bus_detail::payloadVariant(message.data)}});
        _publish(std::move(envelope), replay);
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
