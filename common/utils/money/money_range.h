#pragma once

#include "common/utils/money/money.h"

// The range of amounts, rates and totals the client takes from outside (a server reply, the cache, a
// stored preference): magnitudes below 10^18, eighteen whole digits. Far above anything a ledger
// holds (the keypad takes fourteen), and far enough inside the 38-digit range of a Decimal that the
// cents and the sums of values within it never leave that range. A reader refuses anything else
// rather than let the arithmetic of a screen fail on it later.
inline constexpr int kMoneyWholeDigits = 18;

// Whether |value| < 10^kMoneyWholeDigits.
bool inMoneyRange(const Decimal& value);
