#pragma once

#include "common/utils/convert/value_text.h"
#include "common/utils/event/x_event.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// One message on the bus: an event and its payload.
template <typename T>
struct EventMessage {
    using Payload = T;

    XEvent event;
    T data;

    // "XEvent.<name>, <payload>". Used in logs only, so the push device token, which identifies this
    // device to the push service, shows just its first six characters.
    QString toString() const {
        QString payload = valueText(data);
        if (event == XEvent::pushDeviceTokenReplay && payload.size() > 6) {
            payload = payload.left(6) + QStringLiteral("...");
        }
        return enumText(event) + QStringLiteral(", ") + payload;
    }
};

template <typename M>
concept IsEventMessage = requires { typename M::Payload; } && std::same_as<M, EventMessage<typename M::Payload>>;

// What a listener of every event (EventBus::onAny) receives: the event and its payload as a QVariant.
using DynamicEventMessage = EventMessage<QVariant>;
