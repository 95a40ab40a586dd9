/*
 * Shows a small popup menu beside a chat message and hands the chosen entry to the coroutine that
 * waits for it. showRightMenu places and shows the panel, then waits on a latch; choose stores the
 * result in a shared holder and closes the panel, and its hide event settles the latch. The holder
 * is shared because the panel may be destroyed before the result is read. ChatMessageMenu builds
 * on this and passes the choice to its callback. One panel is tracked at a time, and opening
 * another dismisses it.
 */
#include "app/page/chat_room/view/message_menu_panel.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/view/chat_bubble_clipper.h"
#include "common/utils/logger/log.h"
#include "app/page/widgets/popup_menu_icon.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/arrow_keys.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/signal_latch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include <memory>
#include <utility>

namespace {

constexpr int kMenuPanelIcon = 16;

// The QPointer turns null by itself when the panel is destroyed, so nothing has to reset it. It is
// returned by reference so that showRightMenu can assign to it.
QPointer<MessageMenuPanel>& shownMenuPanel() {
    static QPointer<MessageMenuPanel> panel;
    return panel;
}

}  // namespace

// The size is computed from `_items`, as the parameter has been moved from by then. This relies on
// `_items` being declared before `_size` in the class, since members are initialised in that
// order.
MessageMenuPanel::MessageMenuPanel(QList<PopupMenuItemModel> items, ShowMenuPosition position, QColor color,
                                   QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      _items(std::move(items)),
      _position(position),
      _color(color),
      _size(menuPanelSize(int(_items.size()))) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("messageMenuPanel"));
    const int nip = position == ShowMenuPosition::middle ? 0 : int(kMenuNipSize);
    setFixedSize(int(_size.width), int(_size.height) + nip);
    // Each entry's icon, 16 pixels, centred above its text.
    for (int i = 0; i < _items.size(); ++i) {
        if (QWidget* icon = getIconWidget(_items.at(i), Qt::white, kMenuPanelIcon, this)) {
            const QRect cell = cellRect(i);
            // The icon takes 4 to 20 px below the cell's top and paintEvent puts the text at 22 to
            // 38, both within the 40 px cell; change the offsets together.
            icon->move(cell.center().x() - kMenuPanelIcon / 2, cell.top() + 4);
        }
    }
    // The window is its outline and the shadow under it: without a compositor a translucent window
    // shows black where nothing is painted (the corners, the band beside the nip).
    const QPainterPath outline = _outline();
    // The copy moved down by 1 px matches the shadow that paintEvent draws; with another shadow
    // offset there, the mask must follow or it cuts the shadow off.
    setMask(QRegion(outline.united(outline.translated(0, 1)).toFillPolygon().toPolygon()));
    // Opened by the keys (the menu key on a message), the keys start on the first entry.
    if (FocusRing::byKeyboard() && !_items.isEmpty()) {
        _current = 0;
    }
}

// An index outside the entries is ignored, so the marker stays where it was, and a repaint is
// asked for only when it moves.
void MessageMenuPanel::_setCurrent(int cell) {
    if (cell >= 0 && cell < _items.size() && cell != _current) {
        _current = cell;
        update();
    }
}

// A panel below the message has its nip on top, which pushes the cells down; above the message the
// nip takes the lower edge and the cells start at the usual height.
int MessageMenuPanel::_top() const {
    return _position == ShowMenuPosition::bottom ? int(kMenuNipSize) : 0;
}

QRect MessageMenuPanel::cellRect(int index) const {
    // Keeps the modulo and the division below from running with zero columns.
    if (_size.columns <= 0) {
        return {};
    }
    const int column = index % _size.columns;
    const int row = index / _size.columns;
    // With five columns and no nip on top, item 6 is in column 1 of row 1: x is 5 + 55 = 60 and y
    // is 10 + 50 = 60.
    return QRect(5 + column * kCellWidth, _top() + 10 + row * (kCellHeight + 10), kCellWidth, kCellHeight);
}

void MessageMenuPanel::choose(std::optional<OperationEnum> action) {
    *_chosen = action;
    // Closing comes after the result is stored: it hides the panel, which releases the waiting
    // showRightMenu, and that reads the stored value.
    close();
}

QPainterPath MessageMenuPanel::_outline() const {
    QPainterPath outline;
    if (_position == ShowMenuPosition::middle) {
        outline.addRoundedRect(QRectF(0, 0, _size.width, _size.height), 4, 4);
        return outline;
    }
    // The nip points back at the message: up from a panel below it, down from one above it.
    const ChatBubbleClipper4 clipper{_position == ShowMenuPosition::bottom ? BubbleType::toTopBubble
                                                                           : BubbleType::toBottomBubble,
                                     4, kMenuNipSize};
    // Uses the widget's real size, nip included, so the constructor must call setFixedSize before
    // it asks for the outline.
    return clipper.path(QSizeF(width(), height()));
}

void MessageMenuPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath outline = _outline();
    // The shadow goes first, so that the panel's fill leaves only its lowest pixel row in view.
    painter.fillPath(outline.translated(0, 1), QColor(0, 0, 0, 40));
    painter.fillPath(outline, _color);

    QFont font;
    font.setPixelSize(12);
    if (const QString family = defaultFontFamily(); !family.isEmpty()) {
        font.setFamily(family);
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int i = 0; i < _items.size(); ++i) {
        const QRect cell = cellRect(i);
        const PopupMenuItemModel& item = _items[i];
        painter.drawText(QRect(cell.left(), cell.top() + 22, cell.width(), 16), Qt::AlignCenter, item.text);
    }
    if (_current >= 0) {
        // Drawn 1 px inside the cell's sides, where neighbouring cells touch, and 3 px beyond its
        // top and bottom, within the 10 px gap between rows.
        FocusRing::paint(painter, QRectF(cellRect(_current)).adjusted(1, -3, -1, 3), 4, palette());
    }
}

void MessageMenuPanel::mousePressEvent(QMouseEvent* event) {
    _pressed = true;
    QWidget::mousePressEvent(event);  // a press outside closes the popup
}

void MessageMenuPanel::mouseReleaseEvent(QMouseEvent* event) {
    // Reads and clears the flag in one step, so each release needs a press of its own on this
    // panel.
    if (!std::exchange(_pressed, false)) {
        return;
    }
    for (int i = 0; i < _items.size(); ++i) {
        if (cellRect(i).contains(event->position().toPoint())) {
            choose(_items[i].operation);
            return;
        }
    }
    // A release on the padding or the nip gets past both tests: nothing is chosen and the panel
    // stays open.
    if (!rect().contains(event->position().toPoint())) {
        choose(std::nullopt);
    }
}

void MessageMenuPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // The callback is taken out and cleared before it runs, so a second hide cannot run it again.
    // Nothing touches the panel after the call, which may lead to its deletion.
    if (auto hidden = std::move(onHidden)) {
        onHidden = nullptr;
        hidden();
    }
}

void MessageMenuPanel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        choose(std::nullopt);
        return;
    }
    // Without a marked entry the key is swallowed and the panel stays open.
    if (TapArea::isTapKey(event)) {
        if (_current >= 0) {
            choose(_items[_current].operation);
        }
        return;
    }
    if (ArrowKeys::isArrowKey(key) || key == Qt::Key_Home || key == Qt::Key_End) {
        // The first arrow, Home or End only brings up the marker, on the first entry whichever key
        // it was; the next one moves it.
        if (_current < 0) {
            _setCurrent(0);
        } else if (key == Qt::Key_Home || key == Qt::Key_End) {
            _setCurrent(key == Qt::Key_Home ? 0 : int(_items.size()) - 1);
        } else {
            QList<QRect> boxes;
            for (int i = 0; i < _items.size(); ++i) {
                boxes << cellRect(i);
            }
            _setCurrent(ArrowKeys::neighbour(boxes, _current, key));
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MessageMenuPanel::focusNextPrevChild(bool next) {
    // Tab and Backtab step through the entries, as in a desktop menu.
    if (!_items.isEmpty()) {
        const int count = int(_items.size());
        // From no marker, Tab goes to the first entry and Backtab to the last. Going back adds
        // count - 1 so that the modulo never sees a negative number: with 4 entries, from 0, (0 +
        // 3) % 4 = 3.
        _setCurrent(_current < 0 ? (next ? 0 : count - 1) : (_current + (next ? 1 : count - 1)) % count);
    }
    // Tells Qt that the focus change was dealt with, so Tab does not leave the panel.
    return true;
}

MessageMenuPanel* currentMessageMenuPanel() {
    MessageMenuPanel* panel = shownMenuPanel();
    // A closed panel stays tracked until its deferred deletion has run, hence the test for
    // visibility.
    return panel != nullptr && panel->isVisible() ? panel : nullptr;
}

QCoro::Task<std::optional<OperationEnum>> showRightMenu(QWidget* context, QColor color, QPoint pointer,
                                                        std::optional<QRect> box, QList<PopupMenuItemModel> items) {
    Log::d(QString::fromLatin1("press: global(%1, %2)").arg(pointer.x()).arg(pointer.y()));
    if (context == nullptr || items.isEmpty()) {
        co_return std::nullopt;
    }
    QWidget* window = context->window();
    // The placement is worked out in window coordinates and moved back to global ones at the end.
    // With the window at (100, 50), a pointer at (340, 250) is placed as (240, 200).
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const MenuPanelSize size = menuPanelSize(int(items.size()));
    const std::optional<QRectF> localBox = box ? std::optional<QRectF>(QRectF(box->translated(-origin))) : std::nullopt;
    const MenuPlacement placement =
        placeMenuPanel(QSizeF(window->size()), QPointF(pointer - origin), localBox, QSizeF(size.width, size.height));
    // The caller's colour holds only for a panel without a nip; the others get this fixed grey.
    if (placement.position != ShowMenuPosition::middle) {
        color = QColor(0xFF4C4C4C);
    }
    // Below the message the nip takes the panel's first 7 px: its tip is the panel's top edge, just
    // under the message; above it, the last 7 px, the tip just over the message.
    const QPointF topLeft = placement.topLeft;
    if (MessageMenuPanel* old = shownMenuPanel()) {
        old->choose(std::nullopt);
    }
    QPointer<MessageMenuPanel> panel = new MessageMenuPanel(std::move(items), placement.position, color, window);
    shownMenuPanel() = panel;
    // Taken before the wait, since the panel may be gone after it.
    const auto result = panel->result();
    // Every way of closing hides the panel (or deletes it with its window); the wait ends then.
    auto closed = std::make_unique<SignalLatch>();
    SignalLatch* latch = closed.get();
    panel->onHidden = [latch]() { latch->settle(); };
    // Needed for a panel deleted with its window: by the time QWidget's destructor runs, this
    // class's hideEvent can no longer be reached. The latch is the connection's context, so the
    // connection ends with it and the deferred deletion below settles nothing.
    QObject::connect(panel, &QObject::destroyed, latch, [latch]() { latch->settle(); });
    panel->move(origin + topLeft.toPoint());
    // The panel fades in over its transition time.
    panel->setWindowOpacity(0.0);
    // Shown only once it is transparent and in place, so that it does not flash up before the
    // fade.
    panel->show();
    auto* fade = new QPropertyAnimation(panel, QByteArrayLiteral("windowOpacity"), panel);
    fade->setObjectName(QStringLiteral("menuPanelFade"));
    fade->setDuration(MessageMenuPanel::kTransitionMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    co_await latch->wait();
    // Null when the window took the panel with it. The deletion is deferred because the wait may
    // end inside the panel's own hide event.
    if (panel) {
        panel->deleteLater();
    }
    co_return *result;
}

ChatMessageMenu::ChatMessageMenu(ChatMessageItem message, QList<PopupMenuItemModel> items, OnAction onAction)
    : _message(std::move(message)), _items(std::move(items)), _onAction(std::move(onAction)) {}

QCoro::Task<std::optional<OperationEnum>> ChatMessageMenu::showMessagePopupMenu(QWidget* context, QColor color,
                                                                               QPoint pointer,
                                                                               std::optional<QRect> box) const {
    // Copies: the caller's menu may be gone when the panel closes.
    const ChatMessageItem message = _message;
    const OnAction onAction = _onAction;
    // The entries are copied into the call's parameter before the first suspension, and no member
    // is read after it.
    const std::optional<OperationEnum> action = co_await showRightMenu(context, color, pointer, box, _items);
    Log::d(QString::fromLatin1("message menu: %1").arg(action ? int(*action) : -1));
    if (action && onAction) {
        // The callback's own result is dropped: the caller learns what was chosen, not whether it
        // was carried out.
        co_await onAction(message, *action);
    }
    co_return action;
}
