/*
 * Measures the written text, so rounding counts: 99999999999999.995 becomes 100000000000000.00,
 * whose fifteen characters before the point fail.
 */
#include "app/core/charge_parser/charge_amount_limit.h"

bool ChargeAmountLimit::accepts(const Decimal& value, int places) {
    return acceptsText(value.toFixed(places));
}

bool ChargeAmountLimit::acceptsText(QStringView numberText) {
    const qsizetype point = numberText.indexOf(QLatin1Char('.'));
    const qsizetype integerCharacters = point < 0 ? numberText.size() : point;
    return integerCharacters <= kMaxIntegerCharacters;
}
