#pragma once

#include "common/utils/money/money.h"

#include <QString>

#include <functional>
#include <optional>

// The keys of the keypad. Percent, sign change and equals have a label but no place on the keypad.
enum class CalcKey {
    clear,
    division,
    percent,
    del,
    num7,
    num8,
    num9,
    add,
    num4,
    num5,
    num6,
    multiple,
    num1,
    num2,
    num3,
    sub,
    num0,
    dot,
    plusMinus,
    equal,
};

// "C", "/", "%", "⇐", "7", ... in key order; multiplication is the letter "x".
QString calcKeyText(CalcKey key);

// What the keypad does with its keys, without a widget: the expression typed so far, the answer with
// three decimals computed at the last digit or delete, and the error state of an answer that grew
// beyond the amount limit (further digits refused until an operator, a delete or a clear).
class ChargeCalculatorInput {
public:
    struct Hooks {
        // After every accepted key: the amount (the answer as a number, none while it is empty) and the
        // expression.
        std::function<void(const std::optional<Decimal>& amount, const QString& expression)> changed;
        // An answer beyond the limit, or a digit refused while in error.
        std::function<void()> error;
        // A key press to click and vibrate for (never for the clear action).
        std::function<void()> feedback;
    };

    explicit ChargeCalculatorInput(Hooks hooks = {});

    // The entry's values: `expression` replaces the typed text unless null; `amount` always replaces
    // the answer (none: no answer). The error state and the last valid answer stay.
    void setEntry(const std::optional<QString>& expression, const std::optional<Decimal>& amount);

    // A key press (tap or keyboard); the clear key clears.
    void doButtonPressed(CalcKey key);
    // The long press on delete.
    void doClear();
    void digitButtonPressed(CalcKey key);
    // The five operator keys: "/", "+", "x", "-" and ".".
    void operatorButtonPressed(CalcKey key);
    void doDelete();
    // The number the input ends with, without the key just appended.
    QString parseLastNumber() const;
    // The key's click and vibration (never for the clear action).
    void doVibrate();
    // Tells of an answer beyond the limit, or of a digit refused while in error.
    void showErrorSnackBar();

    const QString& expression() const { return _input; }
    const QString& answer() const { return _answer; }
    // The answer as a number; none while it is empty.
    const std::optional<Decimal>& value() const { return _value; }
    bool hasError() const { return _error; }

private:
    bool _checkResultLength();
    void _report();

    Hooks _hooks;
    QString _input;
    QString _answer;
    std::optional<Decimal> _value;
    QString _lastValidAnswer;
    std::optional<Decimal> _lastValidValue;
    bool _error = false;
};
