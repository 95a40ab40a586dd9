#pragma once

#include "common/utils/operation/operation_enum.h"

#include <QString>
#include <QVariant>

#include <concepts>
#include <optional>

// The result of a dialog or of a screen opened for a result: the operation (typically submit,
// cancel or back) and a value that may be empty.
template <typename T>
struct OperationValue {
    OperationEnum operation = OperationEnum::none;
    std::optional<T> value;

    // "OperationEnum.submit: <value>", an empty value written "null".
    QString toString() const {
        return enumText(operation) + QStringLiteral(": ") + operationValueText(value);
    }

    bool operator==(const OperationValue& other) const = default;

private:
    static QString operationValueText(const std::optional<T>& v) {
        if (!v) {
            return QStringLiteral("null");
        }
        if constexpr (std::same_as<T, QString>) {
            return *v;
        } else if constexpr (std::same_as<T, bool>) {
            return *v ? QStringLiteral("true") : QStringLiteral("false");
        } else if constexpr (std::is_arithmetic_v<T>) {
            return QString::number(*v);
        } else if constexpr (requires { v->toString(); }) {
            return v->toString();
        } else {
            return QVariant::fromValue(*v).toString();
        }
    }
};
