#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/view/chat_room_view_config.h"

#include <QList>
#include <QWidget>

#include <map>

class ArrowKeys;
class ChargeOptionRow;
class ChatInputBarController;
class QHBoxLayout;
class QScrollArea;
class HoldToReorder;
class QTimer;
class QVBoxLayout;

// One button of the option bar: the option's picture and its value (or name) over a short bar that
// lights while the option's row is open.
class ChargeOptionButton : public QWidget {
public:
    static constexpr int kIconSize = 16;
    static constexpr int kLineWidth = 43;

    ChargeOptionButton(const ChatRoomViewConfig& config, ChargePanelAboveOption option, QWidget* parent = nullptr);

    ChargePanelAboveOption option() const { return _option; }
    QString text() const { return _text; }
    bool isOpen() const { return _open; }
    void set(const QString& text, bool changed, bool open, int maxLabelWidth);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont _font() const;

    const ChatRoomViewConfig& _config;
    ChargePanelAboveOption _option;
    QString _text;
    bool _changed = false;
    bool _open = false;
    int _maxLabelWidth = 70;
};

// The option bar above the charge panel's input row: nine option buttons in the user's order (held
// and dragged to reorder, the order kept for the user across ledgers), and below them the rows of
// the options the entry has open, as many as the window's height allows.
class ChatChargeAboveOptionsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 46;

    explicit ChatChargeAboveOptionsPanel(ChatInputBarController& controller, QWidget* parent = nullptr);

    // The buttons' order: the user's saved order, the options it lacks appended.
    QList<ChargePanelAboveOption> aboveOptionsList() const;
    int rowCount() const { return _rowCount; }
    // A tap on an option's button: opens its row or closes it.
    void clickAboveOption(ChargePanelAboveOption option);
    // A button dropped elsewhere: `to` counts positions before the moved one is taken out.
    void moveOption(int from, int to);

    ChargeOptionButton* button(ChargePanelAboveOption option) const;
    // The row shown for the option; nullptr when its row is not open.
    ChargeOptionRow* row(ChargePanelAboveOption option) const;
    QList<ChargeOptionRow*> shownRows() const;
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int _indexAt(const QPoint& globalPosition) const;

    ChatInputBarController& _controller;
    ChatRoomViewConfig _config;
    QScrollArea* _strip = nullptr;
    QHBoxLayout* _buttons = nullptr;
    QWidget* _rowsBox = nullptr;
    QVBoxLayout* _rows = nullptr;
    std::map<ChargePanelAboveOption, ChargeOptionButton*> _buttonOf;
    std::map<ChargePanelAboveOption, ChargeOptionRow*> _rowOf;
    QList<ChargePanelAboveOption> _order;
    HoldToReorder* _reorder = nullptr;
    // The buttons are one Tab stop; the arrows go along them.
    ArrowKeys* _keys = nullptr;
    int _rowCount = 1;
    int _titleWidth = 10;
    bool _refreshing = false;
};

// The row of an option, made by the row files.
ChargeOptionRow* makeChargeOptionRow(ChargePanelAboveOption option, ChatInputBarController& controller,
                                     const ChatRoomViewConfig& config);

// The maker the application shell registers for the charge panels.
ChargeOptionBarMaker chargeOptionBarMaker();
