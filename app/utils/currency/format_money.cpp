#include "app/utils/currency/format_money.h"

#include "common/utils/convert/value_convert.h"

#include <cmath>
#include <cstdint>

QString formatMoney(const Money& value) {
    QString digits = value.abs().toFixed(2);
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

double roundMoney(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) {
        return 0.0;
    }
    // |value| = mantissa x 2^exponent exactly, with mantissa below 2^53.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(*value), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    if (shift <= 0) {
        return *value;  // a whole number already
    }
    // hundredths below 2^60; past a shift of 60 the value is below 0.01 / 2 and rounds to 0.
    const std::uint64_t hundredths = mantissa * 100;
    std::uint64_t cents = 0;
    if (shift <= 60) {
        cents = hundredths >> shift;
        const std::uint64_t remainder = hundredths & ((std::uint64_t{1} << shift) - 1);
        if (remainder >= (std::uint64_t{1} << (shift - 1))) {
            ++cents;
        }
    }
    if (cents == 0) {
        return 0.0;
    }
    // Read back from the two-decimal text, so the result is the double nearest to the cents.
    const QString text = QStringLiteral("%1%2.%3")
                             .arg(*value < 0 ? QStringLiteral("-") : QString())
                             .arg(cents / 100)
                             .arg(cents % 100, 2, 10, QLatin1Char('0'));
    return text.toDouble();
}
