#pragma once

#include "common/utils/convert/value_convert.h"
#include "common/utils/event/x_event.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// The text of an event payload as the bus logs it.
template <typename T>
QString payloadText(const T& value) {
    if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, bool>) {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<T>) {
        return QString::number(value);
    } else if constexpr (std::is_same_v<T, QVariant>) {
        return variantText(value);
    } else if constexpr (std::is_same_v<T, QVariantMap> || std::is_same_v<T, QVariantHash>) {
        return variantText(QVariant(value));
    } else if constexpr (NamedEnum<T>) {
        return enumText(value);
    } else if constexpr (requires { { value.toString() } -> std::convertible_to<QString>; }) {
        return value.toString();
    } else if constexpr (requires { value.has_value(); *value; }) {  // optional, pointers
        return value ? payloadText(*value) : QStringLiteral("null");
    } else if constexpr (requires { value.begin(); value.end(); }) {
        QStringList items;
        for (const auto& item : value) {
            items << payloadText(item);
        }
        return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
    } else if constexpr (requires { *value; static_cast<bool>(value); }) {  // smart pointers
        return value ? payloadText(*value) : QStringLiteral("null");
    } else {
        return QString::fromLatin1(QMetaType::fromType<T>().name());
    }
}

// One message on the bus: an event and its payload.
template <typename T>
struct EventMessage {
    using Payload = T;

    XEvent event;
    T data;

    // "XEvent.<name>, <payload>"
    QString toString() const { return enumText(event) + QStringLiteral(", ") + payloadText(data); }
};

template <typename M>
concept IsEventMessage = requires { typename M::Payload; } && std::same_as<M, EventMessage<typename M::Payload>>;

// A listener of EventMessage<QVariant> is dynamic: it receives every message, its payload as a QVariant.
using DynamicEventMessage = EventMessage<QVariant>;
