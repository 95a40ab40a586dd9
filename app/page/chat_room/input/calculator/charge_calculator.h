#pragma once

#include "app/page/chat_room/input/calculator/calculator_input.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>

class CalcButton;
class QKeyEvent;
class QLabel;
class QScrollArea;

// The colours the charge panel gives the keypad; `fromTheme` is the default of the theme in force.
struct ChargeCalculatorColors {
    QColor deleteBgColor;
    QColor deleteTextColor;
    QColor operatorsBgColor;
    QColor operatorsTextColor;
    QColor digitsBgColor;
    QColor digitsTextColor;
    // The colour of the current charge kind; black without one.
    QColor expressionAnswerColor;
    QColor backgroundColor;
    QColor answerBackgroundColor;

    static ChargeCalculatorColors fromTheme(const QWidget* view = nullptr);
};

// The keypad beside the category grid: a display of the typed expression over four rows of four
// keys, "1 2 3 +", "4 5 6 -", "7 8 9 x", "0 . ⇐ /" (a long press on "⇐" clears). Keys of the keyboard
// work too: digits, ".", "+", "-", "*" or "x", "/", Backspace for "⇐" and Delete for the clear.
//
// For the charge panel: the entry holds the amount. Hand it in with `setEntry` whenever it changes
// elsewhere (a parsed sentence, a shortcut, clearing after a send); every accepted key emits
// `changed` with the amount (the answer, three decimals, or none) and the expression, which the panel
// stores back into the entry; `value()` is that amount. The key rows and the display fill the
// total height exactly: 230, or 224 with the category bar.
class ChargeCalculator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 230;
    static constexpr int kHeightWithCategoryBar = 224;

    explicit ChargeCalculator(QWidget* parent = nullptr);

    void setTotalHeight(int height);
    // Until this is called the colours follow the theme.
    void setColors(const ChargeCalculatorColors& colors);
    void setExpressionColor(const QColor& color);
    // Whether key presses click and vibrate (the user's preference); on by default.
    void setClickFeedback(bool enabled) { _clickFeedback = enabled; }

    // The entry's expression (kept as typed when null) and amount (no amount: no answer).
    void setEntry(const std::optional<QString>& expression, const std::optional<Decimal>& amount);

    const QString& expression() const { return _input.expression(); }
    const QString& answer() const { return _input.answer(); }
    const std::optional<Decimal>& value() const { return _input.value(); }
    bool hasError() const { return _input.hasError(); }

    // A key of the keypad, as a tap on it.
    void pressKey(CalcKey key);
    // A key of the keyboard: true when it was a keypad key and is used.
    bool handleKey(QKeyEvent* event);

    // Layout readers: the key height k = H / 4.8 and the display height H - 4k.
    double keyHeight() const;
    int displayHeight() const;
    QList<CalcButton*> keys() const { return _keys; }

Q_SIGNALS:
    void changed(const std::optional<Decimal>& amount, const QString& expression);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _applyColors();
    void _layoutKeys();
    void _showExpression();

    ChargeCalculatorInput _input;
    ChargeCalculatorColors _colors;
    bool _themeColors = true;
    bool _clickFeedback = true;
    int _totalHeight = kHeight;
    QScrollArea* _display;
    QLabel* _expression;
    QList<CalcButton*> _keys;
};
