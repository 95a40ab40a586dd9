#pragma once

#include "common/utils/gesture/swipe_kind.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPointF>
#include <QWidget>

class BottomPanelSpace;
class ChatChargePanel;
class ChatInputBarShortcut;
class ChatInputBarController;
class ChatSpeechInputButton;
class InputTextEdit;
class QHBoxLayout;
class QLabel;
class QToolButton;
class AttentionRow;

// The charge button's face: "记一笔" and a waveform on the colour of the entry's charge kind; until
// the ledger has its first charge the label is bold and wrapped in the attention effect (a fade in
// with a grey shimmer, again and again).
class ChargeButtonFace : public QWidget {
public:
    explicit ChargeButtonFace(QWidget* parent = nullptr);

    void setLook(const QColor& color, bool firstCharge);
    QColor color() const { return _color; }
    bool isFirstCharge() const { return _firstCharge; }
    // The label: the text and the waveform.
    QWidget* label() const { return _label; }
    // The effect around the label while it asks to be noticed; null otherwise.
    AttentionRow* attention() const { return _attention; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _buildLabel();

    QColor _color;
    bool _firstCharge = false;
    QHBoxLayout* _row = nullptr;
    QWidget* _label = nullptr;
    AttentionRow* _attention = nullptr;
};

// The bar at the bottom of a ledger's chat room: the row of recent-category shortcuts, the idle row
// (switch, text field or hold-to-talk, charge or send button) and the charge panel below them. It
// holds no entry data: it shows its controller's state and rebuilds when it changes. A vertical
// swipe (or wheel turn) over the bar opens or closes the panel.
class ChatInputBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowMinHeight = 56;
    static constexpr int kSwitchSize = 24;
    static constexpr int kHoldHeight = 48;
    static constexpr int kSendWidth = 65;
    static constexpr int kTextMaxLength = 1000;
    static constexpr int kTextMinHeight = 40;
    static constexpr int kTextMaxHeight = 200;

    explicit ChatInputBar(ChatInputBarController& controller, QWidget* parent = nullptr);
    ~ChatInputBar() override;

    ChatInputBarController& controller() const { return _controller; }

    // The parts, for the room screen and the tests.
    ChatInputBarShortcut* shortcuts() const { return _shortcuts; }
    QWidget* idleRow() const { return _idleRow; }
    InputTextEdit* textField() const { return _textField; }
    ChatSpeechInputButton* holdButton() const { return _holdButton; }
    ChatSpeechInputButton* chargeButton() const { return _chargeButton; }
    ChargeButtonFace* chargeButtonFace() const { return _chargeFace; }
    QWidget* sendButton() const { return _sendButton; }
    ChatChargePanel* panel() const { return _panel; }
    // The space kept free below the idle row.
    BottomPanelSpace* bottomSpace() const { return _bottomSpace; }

    // What a finished swipe does: down closes a working bar, up opens the panel on an idle one.
    void applySwipe(SwipeKind kind);
    void onSwitchTap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void _build();
    void _sync();
    void _applyTheme();
    void _storeInputText();

    ChatInputBarController& _controller;
    ChatInputBarShortcut* _shortcuts = nullptr;
    QWidget* _idleRow = nullptr;
    QToolButton* _switchButton = nullptr;
    InputTextEdit* _textField = nullptr;
    QLabel* _holdLabel = nullptr;
    ChatSpeechInputButton* _holdButton = nullptr;
    ChargeButtonFace* _chargeFace = nullptr;
    ChatSpeechInputButton* _chargeButton = nullptr;
    // The panel closed with the keys; the next sync gives them to the charge button.
    bool _keysFromPanel = false;
    QWidget* _sendButton = nullptr;
    ChatChargePanel* _panel = nullptr;
    BottomPanelSpace* _bottomSpace = nullptr;
    QPointF _dragStart;
    QElapsedTimer _dragTime;
};
