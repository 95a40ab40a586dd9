#include "app/utils/currency/format_money.h"

#include "common/utils/convert/value_convert.h"

#include <cmath>

namespace {

QString grouped(double value) {
    // Rounded once to cents by the formatter; only the digits are regrouped here.
    QString digits = QString::number(std::abs(value), 'f', 2);
    const bool negative = value < 0 && digits != QStringLiteral("0.00");
    for (qsizetype at = digits.indexOf(QChar('.')) - 3; at > 0; at -= 3) {
        digits.insert(at, QChar(','));
    }
    return negative ? QChar('-') + digits : digits;
}

}  // namespace

QString formatMoney(const QVariant& value, const QVariant& defaultValue) {
    const QVariant source = isNullVariant(value) ? defaultValue : value;
    const std::optional<double> number = toDouble(source);
    if (!number || !std::isfinite(*number)) {
        if (isTextVariant(defaultValue)) {
            return defaultValue.toString();
        }
        return grouped(0.0);
    }
    return grouped(*number);
}
