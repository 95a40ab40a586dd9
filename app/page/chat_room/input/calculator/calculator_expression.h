#pragma once

#include "common/utils/money/money.h"

#include <QStringView>

#include <optional>

// The keypad's arithmetic in exact decimals: numbers (digits with at most one point, "5." and ".5"
// included) joined by "+", "-", "*" and "/" ("x" is the keypad's "*"), "*" and "/" before "+" and
// "-", left to right. No blanks, signs or brackets: the keypad cannot type them.
class CalculatorExpression {
public:
    // Decimals a quotient keeps before the final answer is rounded: 1/3*3 is 0.999999999999999999.
    static constexpr int kQuotientPlaces = 18;

    // None for an empty or malformed expression, a division by zero and a result out of range.
    static std::optional<Decimal> evaluate(QStringView expression);
};
