/*
 * Evaluates a typed calculation in one pass from left to right. The sum level asks the product
 * level for its terms, which asks the number level for its factors, and all share the cursor _at.
 * Each level stops at the first character it cannot use, and an empty answer travels up through
 * all of them.
 */
#include "app/page/chat_room/input/calculator/calculator_expression.h"

#include <stdexcept>

namespace {

// Recursive descent over the two precedence levels; every failure is a null answer.
class CalculatorExpressionReader {
public:
    explicit CalculatorExpressionReader(QStringView text) : _text(text) {}

    std::optional<Decimal> read() {
        std::optional<Decimal> value = sum();
        // Characters left over mean a malformed text: "2+3)" stops at the bracket and gives no
        // value.
        if (!value || _at < _text.size()) {
            return std::nullopt;
        }
        return value;
    }

private:
    std::optional<Decimal> sum() {
        std::optional<Decimal> value = product();
        // The bounds check must come before peek, which indexes without one.
        while (value && _at < _text.size() && (peek() == u'+' || peek() == u'-')) {
            const bool add = _text[_at++] == u'+';
            const std::optional<Decimal> right = product();
            if (!right) {
                return std::nullopt;
            }
            // Folding into value keeps the order from the left: 8-3-2 is 5-2 = 3. In 2+3*4 the
            // right side arrives as 12, so the sum is 14.
            value = add ? *value + *right : *value - *right;
        }
        return value;
    }

    std::optional<Decimal> product() {
        std::optional<Decimal> value = number();
        while (value && _at < _text.size() && (peek() == u'*' || peek() == u'x' || peek() == u'/')) {
            const bool divide = _text[_at++] == u'/';
            const std::optional<Decimal> right = number();
            if (!right) {
                return std::nullopt;
            }
            // An empty quotient, as for a division by zero, ends the loop and is returned.
            value = divide ? value->divided(*right, CalculatorExpression::kQuotientPlaces) : *value * *right;
        }
        return value;
    }

    std::optional<Decimal> number() {
        const qsizetype start = _at;
        bool point = false;
        while (_at < _text.size()) {
            const QChar c = _text[_at];
            if (c == u'.' && !point) {
                point = true;
            } else if (c < u'0' || c > u'9') {
                break;
            }
            ++_at;
        }
        // A second point ends the number, so "1.2.3" stops after 1.2 and read refuses the rest.
        // After "5+" the slice is empty, and refusing it is left to parse.
        return Decimal::parse(_text.sliced(start, _at - start));
    }

    QChar peek() const { return _text[_at]; }

    QStringView _text;
    qsizetype _at = 0;
};

}  // namespace

std::optional<Decimal> CalculatorExpression::evaluate(QStringView expression) {
    try {
        return CalculatorExpressionReader(expression).read();
    } catch (const std::overflow_error&) {
        // Beyond about 38 digits: not a number the keypad can show.
        return std::nullopt;
    }
}
