#include "app/utils/currency/format_money.h"

#include "common/utils/convert/value_convert.h"

#include <optional>

QString formatMoney(const Money& value) {
    // toFixed pads a value with fewer decimals instead of scaling it, so no value is too large.
    QString digits = value.abs().toFixed(kMoneyPlaces);
    const bool negative = value.isNegative() && digits != QStringLiteral("0.00");
    for (qsizetype at = digits.indexOf(QChar('.')) - 3; at > 0; at -= 3) {
        digits.insert(at, QChar(','));
    }
    return negative ? QChar('-') + digits : digits;
}

QString formatMoney(const QVariant& value, const QVariant& defaultValue) {
    const QVariant source = isNullVariant(value) ? defaultValue : value;
    if (const std::optional<Money> amount = toDecimal(source)) {
        return formatMoney(*amount);
    }
    if (isTextVariant(defaultValue)) {
        return defaultValue.toString();
    }
    return formatMoney(Money());
}
