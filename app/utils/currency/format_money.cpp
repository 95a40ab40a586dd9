#include "app/utils/currency/format_money.h"

#include "common/utils/convert/value_convert.h"

QString formatMoney(const Money& value) {
    const Money cents = value.rounded(2);
    QString digits = cents.abs().toString();
    for (qsizetype at = digits.indexOf(QChar('.')) - 3; at > 0; at -= 3) {
        digits.insert(at, QChar(','));
    }
    return cents.isNegative() ? QChar('-') + digits : digits;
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
