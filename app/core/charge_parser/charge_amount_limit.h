#pragma once

#include "common/utils/money/money.h"

// The largest amount an entry takes, wherever it comes from (the keypad, a parsed sentence, a
// message turned into a charge): at most 14 characters before the decimal point, a minus sign
// counted. Larger amounts overflow the server's column and the money texts.
class ChargeAmountLimit {
public:
    static constexpr int kMaxIntegerCharacters = 14;

    // Whether `value`, written with `places` decimals (rounded half away from zero), keeps within
    // the limit: 99999999999999.994 passes with two places, 99999999999999.995 does not.
    static bool accepts(const Decimal& value, int places = 2);
    // The same on a number text such as "-12.500": the characters before its point.
    static bool acceptsText(QStringView numberText);
};
