#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/popup_menu_item_model.h"
#include "app/page/chat_room/view/chat_row_rules.h"

#include <QColor>
#include <QPainterPath>
#include <QList>
#include <QRect>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

// The message menu's small dark panel: up to five 55 x 40 cells a row, each an icon and a white
// title; with a nip towards the message when it stands above or below it. A tap on a cell closes
// it with that cell's action; a tap outside, Escape or losing the window closes it with none.
class MessageMenuPanel : public QWidget {
public:
    static constexpr int kCellWidth = 55;
    static constexpr int kCellHeight = 40;
    // The panel shows with a fade of this length.
    static constexpr int kTransitionMs = 100;

    MessageMenuPanel(QList<PopupMenuItemModel> items, ShowMenuPosition position, QColor color,
                     QWidget* parent = nullptr);

    const QList<PopupMenuItemModel>& items() const { return _items; }
    ShowMenuPosition position() const { return _position; }
    QColor color() const { return _color; }
    // The chosen action once the panel closed; the holder outlives the panel.
    const std::optional<OperationEnum>& chosen() const { return *_chosen; }
    std::shared_ptr<std::optional<OperationEnum>> result() const { return _chosen; }
    // The cell of item `index`, in the panel's coordinates.
    QRect cellRect(int index) const;
    // The cell the keys are on, -1 for none.
    int currentCell() const { return _current; }
    void choose(std::optional<OperationEnum> action);
    // Runs once when the panel is hidden, whatever closed it.
    std::function<void()> onHidden;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void hideEvent(QHideEvent* event) override;

private:
    int _top() const;
    QPainterPath _outline() const;

    // Whether a press began on the panel: the release of the press (or long press) that opened it
    // chooses nothing.
    bool _pressed = false;
    int _current = -1;
    void _setCurrent(int cell);

    QList<PopupMenuItemModel> _items;
    ShowMenuPosition _position;
    QColor _color;
    MenuPanelSize _size;
    std::shared_ptr<std::optional<OperationEnum>> _chosen = std::make_shared<std::optional<OperationEnum>>();
};

// Shows the panel for a pointer at `pointer` (global), next to the message's box `box` (global)
// when given, inside the window of `context`; gives the chosen action, none when it was closed.
QCoro::Task<std::optional<OperationEnum>> showRightMenu(QWidget* context, QColor color, QPoint pointer,
                                                        std::optional<QRect> box, QList<PopupMenuItemModel> items);
// The panel currently shown by showRightMenu, if any (the walk and the tests close it).
MessageMenuPanel* currentMessageMenuPanel();

// The menu of one message: the entries it offers and what a choice does. The room's list paints its
// rows, so the menu wraps no widget: the row hands it the pointer and the message's box.
class ChatMessageMenu {
public:
    // Runs the chosen action on the message; true when it was carried out.
    using OnAction = std::function<QCoro::Task<bool>(ChatMessageItem, OperationEnum)>;

    ChatMessageMenu(ChatMessageItem message, QList<PopupMenuItemModel> items, OnAction onAction = {});

    const ChatMessageItem& message() const { return _message; }
    const QList<PopupMenuItemModel>& items() const { return _items; }

    // Shows the panel in `color` for a pointer at `pointer` (global) beside `box` (global), then runs
    // the chosen action; gives the choice, none when the panel was closed without one.
    QCoro::Task<std::optional<OperationEnum>> showMessagePopupMenu(QWidget* context, QColor color, QPoint pointer,
                                                                   std::optional<QRect> box) const;

private:
    ChatMessageItem _message;
    QList<PopupMenuItemModel> _items;
    OnAction _onAction;
};
