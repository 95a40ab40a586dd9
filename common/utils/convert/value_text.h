#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/convert/value_convert.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <concepts>
#include <type_traits>

// The text form of any value, as logs and joined lists show it: texts as they are, "true"/"false",
// numbers, named enumerations as "Type.name", values with a toString(), loose values through
// variantText, "null" for an empty optional or pointer, sequences as "[a, b]"; otherwise the type's name.
template <typename T>
QString valueText(const T& value) {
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
    } else if constexpr (requires { value.has_value(); *value; }) {  // optional
        return value ? valueText(*value) : QStringLiteral("null");
    } else if constexpr (requires { value.begin(); value.end(); }) {
        QStringList items;
        for (const auto& item : value) {
            items << valueText(item);
        }
        return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
    } else if constexpr (requires { *value; static_cast<bool>(value); }) {  // pointers
        return value ? valueText(*value) : QStringLiteral("null");
    } else {
        return QString::fromLatin1(QMetaType::fromType<T>().name());
    }
}
