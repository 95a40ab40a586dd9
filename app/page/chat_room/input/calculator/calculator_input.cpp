/*
 * Turns keypad presses into an arithmetic expression and a running answer. doButtonPressed sends a
 * key down the clear, delete, digit or operator path. Digits and deletes pass through
 * _checkResultLength, which evaluates the text and takes back a key whose answer is over the
 * limit, while operators edit the text alone. _report then hands the value and the text to the
 * owner, once the key is fully applied. The last valid answer and value are kept aside as the
 * state an over-limit key falls back to.
 */
#include "app/page/chat_room/input/calculator/calculator_input.h"

#include "app/page/chat_room/input/calculator/calculator_expression.h"
#include "app/core/charge_parser/charge_amount_limit.h"
#include "app/core/charge_parser/ledger_text_log.h"

#include <array>

namespace {

// Indexed by the numeric value of CalcKey, so both lists must keep the same order: CalcKey::del is
// 3 and picks the arrow at index 3.
constexpr std::array<const char16_t*, 20> kCalcKeyTexts{
    u"C", u"/", u"%", u"⇐", u"7", u"8", u"9", u"+", u"4", u"5", u"6", u"x", u"1", u"2", u"3", u"-", u"0", u".", u"+/-", u"=",
};

constexpr int kAnswerPlaces = 3;

bool isCalcOperator(QChar c) {
    return c == u'+' || c == u'-' || c == u'x' || c == u'/';
}

bool isCalcDigit(CalcKey key) {
    switch (key) {
    case CalcKey::num0:
    case CalcKey::num1:
    case CalcKey::num2:
    case CalcKey::num3:
    case CalcKey::num4:
    case CalcKey::num5:
    case CalcKey::num6:
    case CalcKey::num7:
    case CalcKey::num8:
    case CalcKey::num9:
        return true;
    default:
        return false;
    }
}

}  // namespace

QString calcKeyText(CalcKey key) {
    return QString::fromUtf16(kCalcKeyTexts[std::size_t(key)]);
}

ChargeCalculatorInput::ChargeCalculatorInput(Hooks hooks) : _hooks(std::move(hooks)) {}

// Reports nothing, so an owner may call this while handling `changed` without starting a loop. The
// answer is the amount's own text until the next evaluated key brings it to three decimals.
void ChargeCalculatorInput::setEntry(const std::optional<QString>& expression, const std::optional<Decimal>& amount) {
    if (expression) {
        _input = *expression;
    }
    _value = amount;
    _answer = amount ? amount->toString() : QString();
}

void ChargeCalculatorInput::doButtonPressed(CalcKey key) {
    switch (key) {
    case CalcKey::clear:
        doClear();
        return;
    case CalcKey::del:
        doDelete();
        return;
    case CalcKey::division:
    case CalcKey::add:
    case CalcKey::multiple:
    case CalcKey::sub:
    case CalcKey::dot:
        operatorButtonPressed(key);
        return;
    default:
        if (isCalcDigit(key)) {
            digitButtonPressed(key);
        }
        // Percent, sign change and equals do nothing.
        return;
    }
}

void ChargeCalculatorInput::doClear() {
    _input.clear();
    _answer.clear();
    _value.reset();
    _error = false;
    _report();
}

// Feedback comes even for a refused digit. A digit that pushes the answer over the limit has
// already left _input when _report runs.
void ChargeCalculatorInput::digitButtonPressed(CalcKey key) {
    doVibrate();
    if (_error) {
        showErrorSnackBar();
        return;
    }
    _input += calcKeyText(key);
    _checkResultLength();
    _report();
}

// Keeps the end of the text well formed: "12+" then "x" gives "12x", "12." then "+" gives "12+",
// "12+" then "." gives "12+0.", and "1.5" then "." stays "1.5".
void ChargeCalculatorInput::operatorButtonPressed(CalcKey key) {
    doVibrate();
    _error = false;
    const QString item = calcKeyText(key);
    const bool dot = key == CalcKey::dot;
    const QString before = _input;
    const QChar last = before.isEmpty() ? QChar() : before.back();
    if (!(dot && before.isEmpty())) {
        _input += item;
        if (_input.size() == 1) {
            // An operator on an empty input: nothing to apply it to.
            _input.clear();
            return;
        }
    }
    const QString number = parseLastNumber();
    if (dot && (before.isEmpty() || isCalcOperator(last))) {
        if (!_input.isEmpty()) {
            _input.chop(1);
        }
        _input += QStringLiteral("0.");
    } else if (dot && number.contains(u'.')) {
        _input.chop(1);
    } else if (isCalcOperator(last) || last == u'.') {
        _input = before.chopped(1) + item;
    }
    // An operator does not evaluate: the answer stays the one of the last digit or delete.
    _report();
}

void ChargeCalculatorInput::doDelete() {
    doVibrate();
    if (_input.size() <= 1) {
        _input.clear();
        _answer.clear();
        _value.reset();
    } else {
        _input.chop(1);
        if (!_checkResultLength()) {
            _error = false;
        }
    }
    _checkResultLength();
    _report();
}

// Walks back to the last operator: for "12+3.4." it returns "3.4", the number as it stood before
// the new dot.
QString ChargeCalculatorInput::parseLastNumber() const {
    if (_input.isEmpty()) {
        return {};
    }
    qsizetype operatorAt = -1;
    for (qsizetype i = _input.size() - 1; i >= 0; --i) {
        if (isCalcOperator(_input[i])) {
            operatorAt = i;
            break;
        }
    }
    // Without the key just appended.
    const QString number = _input.mid(operatorAt + 1);
    return number.isEmpty() ? QString() : number.chopped(1);
}

// True means the answer was over the limit and the last key was taken back; false covers both a
// new answer and nothing to evaluate.
bool ChargeCalculatorInput::_checkResultLength() {
    QStringView expression(_input);
    // Shortens the view, not _input: "12+" is evaluated as "12" and keeps its operator.
    if (!expression.isEmpty() && isCalcOperator(expression.back())) {
        expression.chop(1);
    }
    const std::optional<Decimal> result = CalculatorExpression::evaluate(expression);
    if (!result) {
        // Nothing to evaluate yet, or a division by zero: the answer stays.
        return false;
    }
    const QString answer = result->toFixed(kAnswerPlaces);
    if (!ChargeAmountLimit::acceptsText(answer)) {
        _input.chop(1);
        _error = true;
        _answer = _lastValidAnswer;
        _value = _lastValidValue;
        showErrorSnackBar();
        return true;
    }
    _answer = answer;
    _value = result->rounded(kAnswerPlaces);
    _lastValidAnswer = answer;
    _lastValidValue = _value;
    return false;
}

void ChargeCalculatorInput::_report() {
    logLedgerText(QStringLiteral("calculator: %1 = %2").arg(_input, _answer));
    // Hooks may be left empty, and calling an empty std::function throws.
    if (_hooks.changed) {
        _hooks.changed(_value, _input);
    }
}

void ChargeCalculatorInput::doVibrate() {
    if (_hooks.feedback) {
        _hooks.feedback();
    }
}

void ChargeCalculatorInput::showErrorSnackBar() {
    if (_hooks.error) {
        _hooks.error();
    }
}
