/*
 * Draws the keypad and its display and connects them to ChargeCalculatorInput, which holds all the
 * typing state. Taps and keyboard keys meet in pressKey; the input's hooks then refresh the
 * display, emit `changed`, show the error bar or give feedback. The buttons in _keys are created
 * in the order of kKeypadKeys, and both colouring and layout find a button's role and place by
 * that shared index. Colours come from the theme until setColors replaces them.
 */
#include "app/page/chat_room/input/calculator/charge_calculator.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/input/calculator/calculator_button.h"
#include "app/page/chat_room/input/calculator/error_snack_bar.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/haptics/vibration_util.h"
#include "common/utils/theme/app_theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <array>

namespace {

// The height is shared out as four key rows plus a display of 0.8 of a row. At 230 a row is about
// 47.9 high and the display rounds to 38.
constexpr double kKeyRowsPerHeight = 4.8;
constexpr int kKeyMargin = 4;
constexpr int kExpressionSize = 28;

// The keypad, row by row from the top.
constexpr std::array<CalcKey, 16> kKeypadKeys{
    CalcKey::num1, CalcKey::num2, CalcKey::num3, CalcKey::add,      //
    CalcKey::num4, CalcKey::num5, CalcKey::num6, CalcKey::sub,      //
    CalcKey::num7, CalcKey::num8, CalcKey::num9, CalcKey::multiple, //
    CalcKey::num0, CalcKey::dot,  CalcKey::del,  CalcKey::division,
};

bool isOperatorKey(CalcKey key) {
    return key == CalcKey::add || key == CalcKey::sub || key == CalcKey::multiple || key == CalcKey::division;
}

// Looks through the keypad's own keys, so "%" and "=" find no match although they have labels. "*"
// and "X" need the extra case because the multiplication label is a small "x"; the delete arrow is
// left to Backspace.
std::optional<CalcKey> keypadKeyOfText(const QString& text) {
    if (text.size() != 1) {
        return std::nullopt;
    }
    const QChar c = text.front();
    if (c == u'*' || c == u'X') {
        return CalcKey::multiple;
    }
    for (const CalcKey key : kKeypadKeys) {
        if (key != CalcKey::del && calcKeyText(key) == text) {
            return key;
        }
    }
    return std::nullopt;
}

}  // namespace

ChargeCalculatorColors ChargeCalculatorColors::fromTheme(const QWidget* view) {
    const AppThemeExtension& ext = getAppThemeExt(view);
    return {
        .deleteBgColor = ext.grayD8,
        .deleteTextColor = ext.red,
        // A light green accent; in the dark a dark key with green signs.
        .operatorsBgColor = ext.isDark ? ext.gray4C : ext.greenDD,
        .operatorsTextColor = ext.isDark ? ext.green : ext.black06Fixed,
        .digitsBgColor = ext.whiteAlt,
        .digitsTextColor = ext.black06,
        .expressionAnswerColor = ext.black,
        .backgroundColor = ext.grayED,
        .answerBackgroundColor = ext.white,
    };
}

// The hooks capture this and use _display and _expression, which are created after _input; that
// works because they run on key presses, not during construction. The display is refreshed before
// `changed` goes out, so listeners find it up to date.
ChargeCalculator::ChargeCalculator(QWidget* parent)
    : QWidget(parent),
      _input({
          .changed = [this](const std::optional<Decimal>& amount, const QString& expression) {
              _showExpression();
              Q_EMIT changed(amount, expression);
          },
          .error = [this] { ErrorSnackBar::showSnackBar(this); },
          .feedback = [this] {
              if (_clickFeedback) {
                  VibrationUtil::light();
                  VibrationUtil::clickSound();
              }
          },
      }),
      _display(new QScrollArea(this)),
      _expression(new QLabel(_display)) {
    setFocusPolicy(Qt::StrongFocus);
    _display->setFrameShape(QFrame::NoFrame);
    _display->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _display->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // _showExpression sizes the label itself, which lets it grow wider than the viewport and
    // scroll.
    _display->setWidgetResizable(false);
    // The scroll area must not take the focus, or typed keys would go to it instead of the keypad.
    _display->setFocusPolicy(Qt::NoFocus);
    _expression->setObjectName(QStringLiteral("calculatorExpression"));
    _expression->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    _expression->setContentsMargins(0, 0, 8, 0);
    QFont font = _expression->font();
    font.setPixelSize(kExpressionSize);
    _expression->setFont(font);
    _display->setWidget(_expression);

    for (const CalcKey key : kKeypadKeys) {
        std::function<void()> onLongPressed;
        // The delete key alone gets a long press; the other buttons receive an empty function.
        if (key == CalcKey::del) {
            onLongPressed = [this] { pressKey(CalcKey::clear); };
        }
        auto* button = new CalcButton(
            calcKeyText(key), [this, key] { pressKey(key); }, std::move(onLongPressed), this);
        // The operators form the right-hand column, so they need no gap after them.
        button->setRightMargin(isOperatorKey(key) ? 0 : kKeyMargin);
        _keys << button;
    }
    _colors = ChargeCalculatorColors::fromTheme(this);
    AppTheme::listen(this, [this] {
        if (_themeColors) {
            _colors = ChargeCalculatorColors::fromTheme(this);
            _applyColors();
        }
    });
    _applyColors();
    setTotalHeight(kHeight);
    _showExpression();
}

// Lays out explicitly because setFixedHeight sends no immediate resize event when the height is
// unchanged or the widget is hidden.
void ChargeCalculator::setTotalHeight(int height) {
    _totalHeight = height;
    setFixedHeight(height);
    _layoutKeys();
}

// Ends the following of the theme for good: the listener in the constructor checks _themeColors,
// and nothing sets it back.
void ChargeCalculator::setColors(const ChargeCalculatorColors& colors) {
    _themeColors = false;
    _colors = colors;
    _applyColors();
}

// Leaves _themeColors as it is, so while the theme is followed its next change sets this colour
// from the theme again.
void ChargeCalculator::setExpressionColor(const QColor& color) {
    _colors.expressionAnswerColor = color.isValid() ? color : QColor(Qt::black);
    _applyColors();
}

// Emits no `changed`, so a panel can hand its entry in without getting it straight back.
void ChargeCalculator::setEntry(const std::optional<QString>& expression, const std::optional<Decimal>& amount) {
    _input.setEntry(expression, amount);
    _showExpression();
}

void ChargeCalculator::pressKey(CalcKey key) {
    _input.doButtonPressed(key);
}

// Shift is not among the refused modifiers, since "+" and "*" need it on many keyboard layouts.
// Ctrl, Alt and Meta combinations are left for shortcuts.
bool ChargeCalculator::handleKey(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    if (event->key() == Qt::Key_Backspace) {
        pressKey(CalcKey::del);
        return true;
    }
    if (event->key() == Qt::Key_Delete) {
        pressKey(CalcKey::clear);
        return true;
    }
    if (const std::optional<CalcKey> key = keypadKeyOfText(event->text())) {
        pressKey(*key);
        return true;
    }
    return false;
}

double ChargeCalculator::keyHeight() const {
    return _totalHeight / kKeyRowsPerHeight;
}

int ChargeCalculator::displayHeight() const {
    return qRound(_totalHeight - 4 * keyHeight());
}

void ChargeCalculator::keyPressEvent(QKeyEvent* event) {
    // An unused key goes to QWidget, which ignores it so that the parent gets its turn.
    if (!handleKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

void ChargeCalculator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutKeys();
}

void ChargeCalculator::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), _colors.backgroundColor);
}

// Must run after any change to _colors: the buttons, palette and label hold copies, and the final
// update repaints the background that paintEvent fills.
void ChargeCalculator::_applyColors() {
    for (int i = 0; i < _keys.size(); ++i) {
        const CalcKey key = kKeypadKeys[std::size_t(i)];
        if (key == CalcKey::del) {
            _keys[i]->setColors(_colors.deleteBgColor, _colors.deleteTextColor);
        } else if (isOperatorKey(key)) {
            _keys[i]->setColors(_colors.operatorsBgColor, _colors.operatorsTextColor);
        } else {
            _keys[i]->setColors(_colors.digitsBgColor, _colors.digitsTextColor);
        }
    }
    QPalette palette = _display->palette();
    palette.setColor(QPalette::Window, _colors.answerBackgroundColor);
    palette.setColor(QPalette::Base, _colors.answerBackgroundColor);
    _display->setPalette(palette);
    _display->setAutoFillBackground(true);
    _display->viewport()->setAutoFillBackground(true);
    WidgetStyle::setLook(_expression, {.text = _colors.expressionAnswerColor, .background = QColor(Qt::transparent)});
    update();
}

// Rounds edges rather than sizes, so neighbouring keys share an edge with no gap or overlap. At
// height 230 the display ends at 38 and the rows at 86, 134, 182 and 230; at width 375 the columns
// end at 94, 188, 281 and 375.
void ChargeCalculator::_layoutKeys() {
    // The display on top, then four rows of k, together exactly the total height.
    const double k = keyHeight();
    const int display = displayHeight();
    _display->setGeometry(0, 0, width(), display);
    const double cell = width() / 4.0;
    for (int i = 0; i < _keys.size(); ++i) {
        const int row = i / 4;
        const int column = i % 4;
        const int top = display + qRound(row * k);
        const int bottom = display + qRound((row + 1) * k);
        const int left = qRound(column * cell);
        const int right = qRound((column + 1) * cell);
        _keys[i]->setGeometry(left, top, right - left, bottom - top);
    }
    // The label's minimum width is that of the viewport, which may just have changed.
    _showExpression();
}

void ChargeCalculator::_showExpression() {
    const QString& text = _input.expression();
    _expression->setText(text.isEmpty() ? QStringLiteral(" ") : text);
    const int textWidth = _expression->sizeHint().width() + 8;
    // A short text gets a label as wide as the viewport and sits at its right; a longer one makes
    // the label wider, and the bar below scrolls to its end.
    _expression->resize(qMax(textWidth, _display->viewport()->width()), _display->viewport()->height());
    // The end of the expression stays in sight.
    QScrollBar* bar = _display->horizontalScrollBar();
    bar->setValue(bar->maximum());
}
