#pragma once

#include "common/utils/money/money.h"
#include "common/utils/runtime/lifetime.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class BottomPanelSpace;
class ChargeCalculator;
class ChatChargeCategoryBar;
class ChatInputBarController;
class ChatKeyboardCategory;
class ChatSpeechInputButton;
class QVBoxLayout;

// Makes the option bar (its buttons and open rows) of a panel. The bar lives above this area, so the
// application shell registers the maker; without one the slot stays empty.
struct ChargeOptionBarMaker {
    std::function<QWidget*(ChatInputBarController& controller, QWidget* parent)> make;
};

// The last accepted send of any charge panel (chat room or editor sheet): a press within 1000 ms of
// it is dropped. Kept for the process only.
class ChargeSendGuard {
public:
    static constexpr qint64 kWindowMs = 1000;

    // Takes the press at `now` (stamping it) unless it follows the last accepted one by 1000 ms or
    // less; a dropped press does not move the stamp.
    static bool tryAccept(const QDateTime& now);
    static void reset();
};

// The charge kind toggle at the left of the input row: the kind's text on its colour pair, and a
// two-part strip whose upper half lights for an expense and lower half for an income.
class ChargeKindButton : public QWidget {
public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 38;

    explicit ChargeKindButton(ChatInputBarController& controller, QWidget* parent = nullptr);
    // Expense becomes income and the other way round.
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ChatInputBarController& _controller;
};

// The amount display of the input row: the category's name, then the amount and the currency, and
// at the right end the hold-to-talk hint (the field is held to speak a charge).
class ChargeAmountField : public QWidget {
public:
    static constexpr int kLeftInset = 80;
    static constexpr int kRightInset = 8;

    explicit ChargeAmountField(ChatInputBarController& controller, QWidget* parent = nullptr);

    // The amount text: a blank, the amount, a blank and the currency's name, or its symbol once the
    // name and the category no longer fit `available` - 16 pixels.
    QString amountText(int available) const;
    QString categoryText() const;
    QWidget* holdHint() const { return _hint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont _font() const;

    ChatInputBarController& _controller;
    QWidget* _hint;
};

// The charge-entry keyboard that replaces the soft keyboard while the bar works on a charge: the
// option bar, the input row (kind, amount, send) and the bottom part (category grid beside the
// calculator, the category bar below them on crowded small screens). It holds nothing but the shared
// send stamp; it shows the controller's entry and changes it only through the controller. While it
// shows, the keypad has the keyboard: digits and operators go to it and Enter sends.
class ChatChargePanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInputRowHeight = 43;
    static constexpr int kSendWidth = 65;
    static constexpr int kSendHeight = 38;
    static constexpr int kBottomHeight = 230;
    static constexpr int kBarHeight = 30;
    static constexpr int kPadding = 6;
    static constexpr int kCalculatorMargin = 4;
    static constexpr int kCalculatorMaxWidth = 250;
    static constexpr int kCalculatorHeightWithBar = 224;
    static constexpr int kCategoryCell = 32;

    explicit ChatChargePanel(ChatInputBarController& controller, QWidget* parent = nullptr);

    // The layout of the bottom part for a width W (the smaller of the panel's and the screen's).
    static int calculatorWidth(int width);
    static int gridColumns(int width, double fontScale);

    // The send button: the guarded submission.
    void onSendTap();

    QWidget* optionBarSlot() const { return _optionBarSlot; }
    QWidget* inputRow() const { return _inputRow; }
    ChargeAmountField* amountField() const { return _amount; }
    ChargeKindButton* kindButton() const { return _kind; }
    QWidget* sendButton() const { return _send; }
    ChatKeyboardCategory* categoryGrid() const { return _grid; }
    ChatChargeCategoryBar* categoryBar() const { return _bar; }
    ChargeCalculator* calculator() const { return _calculator; }
    bool isCategoryBarShown() const { return _barShown; }
    // The space kept free below the panel, twice what the panel leaves empty there.
    BottomPanelSpace* bottomSpace() const { return _bottomSpace; }

Q_SIGNALS:
    // The panel closed while it had the keys; they are its bar's to place.
    void closedWithKeys();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // Typing reaches the keypad from anywhere in the panel; Enter sends.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _sync();
    void _startLocating();
    QCoro::Task<void> _submit();
    // Gives the keypad the keyboard focus; `claim` takes it from wherever it is (but the memo).
    void _takeKeys(bool claim);
    void _layoutBottom();
    void _applyTheme();
    void _onCalculatorChanged(const std::optional<Decimal>& amount, const QString& expression);
    int _availableWidth() const;

    ChatInputBarController& _controller;
    QWidget* _optionBarSlot = nullptr;
    QWidget* _inputRow = nullptr;
    ChargeAmountField* _amount = nullptr;
    ChatSpeechInputButton* _amountButton = nullptr;
    ChargeKindButton* _kind = nullptr;
    QWidget* _send = nullptr;
    QWidget* _bottom = nullptr;
    ChatKeyboardCategory* _grid = nullptr;
    ChargeCalculator* _calculator = nullptr;
    ChatChargeCategoryBar* _bar = nullptr;
    bool _barShown = false;
    BottomPanelSpace* _bottomSpace = nullptr;
    QPointer<QWidget> _watchedWindow;
    Lifetime _life;
};
