// The room's message list by the wheel, the pointer and the keys: pulls, presses, long presses and the
// message menu; the current message, the arrows and page keys that move it, Enter and the menu keys
// that act on it, its ring, and what screen readers are told of it.
#include "app/page/chat_room/chat_message_list_view.h"

#include "app/page/chat_room/chat_timeline_model.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

// The current message as screen readers see it: an item of the list, read as the row shows it.
class ChatMessageAccessible final : public QAccessibleInterface {
public:
    // The item is tied to a message by guid, not by row number: rows shift as messages come and
    // go, so text and rect look the row up afresh.
    ChatMessageAccessible(ChatMessageListView* view, QString guid) : _view(view), _guid(std::move(guid)) {}
    // False as soon as another message is current or this one has left the model, so a reader
    // still holding the item gets no stale row.
    bool isValid() const override { return _index() > 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return _view ? _view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return _view ? QAccessible::queryAccessibleInterface(_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QString text(QAccessible::Text kind) const override {
        const int index = _index();
        return kind == QAccessible::Name && index > 0 ? _view->rowText(index) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const int index = _index();
        if (index <= 0) {
            return {};
        }
        const QRect box = _view->rowRect(index).toRect();
        return QRect(_view->viewport()->mapToGlobal(box.topLeft()), box.size());
    }
    // The item is no widget and cannot take Qt's focus, so it counts as focused while the list has
    // it.
    QAccessible::State state() const override {
        QAccessible::State state;
        state.focusable = true;
        state.selectable = true;
        state.selected = true;
        state.focused = _view && _view->hasFocus();
        return state;
    }

private:
    int _index() const { return _view && _view->currentGuid() == _guid ? _view->currentIndex() : -1; }

    // Goes null when the view is destroyed; _index() then gives -1 and the item reports itself
    // invalid instead of reaching into a deleted widget.
    QPointer<ChatMessageListView> _view;
    QString _guid;
};

// The list for screen readers: its own children, and the current message as its focused item.
class ChatListAccessible final : public QAccessibleWidget {
public:
    explicit ChatListAccessible(ChatMessageListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    // The current message is counted after the child widgets: with 2 of those the count is 3 and
    // the message is child 2. child() and indexOfChild() must keep to that place, as
    // _announceCurrent sends the index in its focus event.
    int childCount() const override { return QAccessibleWidget::childCount() + (_item() != nullptr ? 1 : 0); }
    QAccessibleInterface* child(int index) const override {
        return index == QAccessibleWidget::childCount() ? _item() : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child == _item() ? QAccessibleWidget::childCount() : QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* focusChild() const override {
        QAccessibleInterface* item = _item();
        return item != nullptr && widget()->hasFocus() ? item : QAccessibleWidget::focusChild();
    }

private:
    // The cast relies on chatListAccessibleFactory, which makes this class for a
    // ChatMessageListView and nothing else. An item no longer valid is treated as absent, so the
    // child count drops with it.
    QAccessibleInterface* _item() const {
        QAccessibleInterface* item = static_cast<const ChatMessageListView*>(widget())->currentAccessible();
        return item != nullptr && item->isValid() ? item : nullptr;
    }
};

QAccessibleInterface* chatListAccessibleFactory(const QString&, QObject* object) {
    auto* view = dynamic_cast<ChatMessageListView*>(object);
    return view != nullptr ? new ChatListAccessible(view) : nullptr;
}

}  // namespace

void ChatMessageListView::_installAccessible() {
    // The static local installs the factory once per process, however many lists are made; the
    // comma gives the void call a value to store.
    static const bool installed = (QAccessible::installFactory(&chatListAccessibleFactory), true);
    Q_UNUSED(installed);
}

// ---- the pointer ----

void ChatMessageListView::wheelEvent(QWheelEvent* event) {
    // A sideways wheel (or Shift with the wheel) over a strip of thumbnails or members scrolls it.
    if (const double across = RowStripScroller::sideways(*event); across != 0) {
        const int index = indexAt(event->position().toPoint());
        const ChatMessageItem* message = index > 0 ? messageAt(index) : nullptr;
        if (message != nullptr && _strips.wheel(message->guid(), rowLayout(index),
                                                event->position() - rowRect(index).topLeft(), across)) {
            viewport()->update();
            event->accept();
            return;
        }
    }
    // Touchpads report pixels, used as they are. Plain wheels report eighths of a degree, halved
    // here: one usual notch of 120 moves the rows by 60 pixels.
    const double delta = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 2.0;
    _animation.stop();
    // _pixels is 0 at the newest end and grows towards older rows, so a negative delta there has
    // nothing left to scroll and is gathered in _pull. Any other movement clears the pull.
    if (delta < 0 && _pixels <= 0) {
        // Already at the newest end: the wheel pulls past it until it rests.
        _pull += delta;
        _pullRest->start(kPullRestMs);
        _report(true);
    } else {
        _pull = 0;
        _pixels += delta;
        _layoutVisible();
        _report(true);
        viewport()->update();
    }
    event->accept();
}

void ChatMessageListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // _pressed means the press may still become a tap; a drag or the release clears it. _held,
    // looked at on release, keeps a long press from counting as a tap too.
    _pressed = true;
    _held = false;
    _pressPoint = event->position().toPoint();
    // The mouse took over: the ring goes.
    viewport()->update();
    _pressGlobal = event->globalPosition().toPoint();
    _stripRow = -1;
    const int index = indexAt(_pressPoint);
    if (const ChatMessageItem* message = index > 0 ? messageAt(index) : nullptr;
        message != nullptr && _strips.press(message->guid(), rowLayout(index), event->position() - rowRect(index).topLeft())) {
        _stripRow = index;
    }
    _pressHold->start(QGuiApplication::styleHints()->mousePressAndHoldInterval());
}

void ChatMessageListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint moved = event->position().toPoint() - _pressPoint;
    if (_pressed && moved.manhattanLength() > QGuiApplication::styleHints()->startDragDistance()) {
        _pressed = false;
        _pressHold->stop();
    }
    // Strips move once the drag distance is passed, so a slightly shaky tap leaves them still. The
    // drag is given the whole offset from the press point, not the step since the last event.
    if (_stripRow > 0 && !_pressed && (event->buttons() & Qt::LeftButton)) {
        _strips.drag(rowLayout(_stripRow), moved);
        viewport()->update();
    }
}

void ChatMessageListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Done before the checks below, because a press that became a drag has already cleared
        // _pressed and would return without letting go of the strip.
        _strips.release();
        _stripRow = -1;
    }
    if (event->button() != Qt::LeftButton || !_pressed) {
        return;
    }
    _pressed = false;
    _pressHold->stop();
    if (_held) {
        return;
    }
    // The tap is resolved at the press point, not where the button went up. A row whose top is at
    // 100, pressed at 130, is asked for the area at 30; the strip offsets are needed to find a
    // thumbnail that was scrolled sideways.
    const int index = indexAt(_pressPoint);
    if (index > 0) {
        const QRectF rect = rowRect(index);
        const ChatRowLayout& row = rowLayout(index);
        const QPointF inRow = QPointF(_pressPoint) - rect.topLeft();
        const RowStripOffsets offsets = _strips.offsets(messageAt(index)->guid());
        if (const RowHitArea* hit = row.hitAt(inRow, offsets); hit != nullptr) {
            if (onRowTap) {
                onRowTap(index, *hit, _pressGlobal);
            }
            return;
        }
    }
    if (onBackgroundTap) {
        onBackgroundTap();
    }
}

void ChatMessageListView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // The menu key: the current message's menu.
        if (const int current = currentIndex(); current > 0) {
            _bringIntoSight(current);
            _openMenuOf(current, std::nullopt);
        }
        return;
    }
    _openMenuAt(event->pos(), event->globalPos());
}

void ChatMessageListView::_openMenuAt(QPoint point, QPoint globalPos) {
    const int index = indexAt(point);
    if (index <= 0) {
        return;
    }
    const QRectF content = rowLayout(index).content.translated(rowRect(index).topLeft());
    if (content.isEmpty() || !content.contains(QPointF(point))) {
        return;
    }
    _openMenuOf(index, globalPos);
}

// Without a position, as from the keyboard, the menu goes to the middle of the content: a box 200
// by 60 at (100, 300) gives (199, 329), since QRect counts its last pixel. The key handlers bring
// the row into sight first, or that point could lie outside of the view.
void ChatMessageListView::_openMenuOf(int index, std::optional<QPoint> globalPos) {
    if (!onRowMenu) {
        return;
    }
    const QRectF content = rowLayout(index).content.translated(rowRect(index).topLeft());
    if (content.isEmpty()) {
        return;
    }
    const QRect box(viewport()->mapToGlobal(content.topLeft().toPoint()), content.size().toSize());
    onRowMenu(index, box, globalPos.value_or(box.center()));
}

// ---- the keys ----

int ChatMessageListView::currentIndex() const {
    // The current message is remembered by guid, and _currentHint caches the row it was last seen
    // at. When two newer messages push it from row 3 to 5, the hint no longer matches, and the
    // scan finds it at 5 and stores that. A guid whose row is gone gives -1, which
    // _dropGoneCurrent looks for.
    if (_currentGuid.isEmpty()) {
        return -1;
    }
    if (const ChatMessageItem* message = messageAt(_currentHint); message != nullptr && message->guid() == _currentGuid) {
        return _currentHint;
    }
    const int count = rowCount();
    for (int index = 1; index < count; ++index) {
        if (messageAt(index)->guid() == _currentGuid) {
            _currentHint = index;
            return index;
        }
    }
    return -1;
}

void ChatMessageListView::setCurrentIndex(int index) {
    _setCurrent(index, true);
}

// Sets the guid and the hint together, then repaints the ring and tells the screen reader. An
// index of 0 or less, or one without a message, clears the current message.
void ChatMessageListView::_setCurrent(int index, bool scroll) {
    const ChatMessageItem* message = index > 0 ? messageAt(index) : nullptr;
    const QString guid = message != nullptr ? message->guid() : QString();
    // Compared by guid, so choosing the same message again scrolls and repaints but is not
    // announced twice.
    const bool changed = guid != _currentGuid;
    _currentGuid = guid;
    _currentHint = message != nullptr ? index : -1;
    if (message != nullptr && scroll) {
        _bringIntoSight(index);
    }
    viewport()->update();
    if (changed) {
        _announceCurrent();
    }
}

void ChatMessageListView::_dropGoneCurrent() {
    if (_currentGuid.isEmpty()) {
        return;
    }
    // Queued, so that the rows are looked at after the change that removed the message. One taken
    // out and put back with the same guid meanwhile is found again and kept.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const int place = std::exchange(_goneCurrentAt, -1);
            if (_currentGuid.isEmpty() || currentIndex() >= 0) {
                return;
            }
            // The keys stay on a message: with none the ring circled the whole list and Enter did nothing.
            int next = -1;
            if (place > 0) {
                // The row now at the lost one's place is tried first, then newer rows, then older
                // ones. If row 7 was the last of 8, rowCount() is now 7 and the search begins at
                // 6.
                const int at = std::min(place, rowCount() - 1);
                next = _isStop(at) ? at : _nextStop(at, -1);
                next = next > 0 ? next : _nextStop(at, 1);
            }
            // In sight when the keys are on the list; elsewhere the rows stay where the user left them.
            _setCurrent(next, hasFocus());
        },
        Qt::QueuedConnection);
}

bool ChatMessageListView::_isStop(int index) {
    return index > 0 && index < rowCount() && rowLayout(index).height > 0;
}

// The starting row itself is not tried, which lets callers begin just outside of the messages, at
// 0 or rowCount(). A step of 1 goes to older messages and -1 to newer ones.
int ChatMessageListView::_nextStop(int index, int step) {
    const int count = rowCount();
    for (int at = index + step; at > 0 && at < count; at += step) {
        if (_isStop(at)) {
            return at;
        }
    }
    return -1;
}

// A part of the row is enough: in a view 600 high, a row from -20 to 30 counts and one from 600 to
// 650 does not.
bool ChatMessageListView::_shown(int index) const {
    const QRectF rect = rowRect(index);
    return !rect.isEmpty() && rect.bottom() > 0 && rect.top() < viewport()->height();
}

// Rows run from the newest, at the bottom, upwards, so the first one wholly in view is the answer.
// The newest one cut by an edge is the fallback when no message fits in whole.
int ChatMessageListView::_newestShownStop() {
    const double view = viewport()->height();
    const int count = rowCount();
    int partial = -1;
    for (int index = 1; index < count; ++index) {
        const QRectF rect = rowRect(index);
        if (rect.top() >= view) {
            continue;
        }
        if (rect.bottom() <= 0) {
            break;
        }
        if (!_isStop(index)) {
            continue;
        }
        if (rect.top() >= 0 && rect.bottom() <= view) {
            return index;
        }
        partial = partial > 0 ? partial : index;
    }
    return partial;
}

void ChatMessageListView::_bringIntoSight(int index) {
    // Twice: rows laid out on the way may change the heights that placed it.
    for (int round = 0; round < 2; ++round) {
        rowLayout(index);
        const QRectF rect = rowRect(index);
        const double view = viewport()->height();
        double shift = 0;
        // A row taller than the view is lined up by its top. Raising _pixels moves the rows down:
        // in a view 600 high, a row from 580 to 640 gives a shift of -40, and one whose top is at
        // -30 gives 30.
        if (rect.top() < 0 || rect.height() > view) {
            shift = -rect.top();
        } else if (rect.bottom() > view) {
            shift = view - rect.bottom();
        }
        if (std::abs(shift) < 0.5) {
            return;
        }
        _animation.stop();
        setPixels(_pixels + shift);
    }
}

void ChatMessageListView::_pageBy(int step) {
    const double view = viewport()->height();
    // The height of the current message in the view is kept across the page, so the ring stays
    // about where it was. The clamp holds it a pixel inside the view, and std::max keeps the
    // bounds in order when the view is lower than two pixels.
    const int current = currentIndex();
    // The place of the current message in the view (the page's far end without one).
    const double y = std::clamp(current > 0 && _shown(current) ? rowRect(current).center().y() : (step > 0 ? 0.0 : view),
                                1.0, std::max(1.0, view - 1));
    const double before = _pixels;
    _animation.stop();
    // Neighbouring pages share 40 pixels: a view of 600 moves by 560. A very low view moves by
    // half its height, so 60 gives 30 and not 20.
    setPixels(_pixels + step * std::max(view / 2, view - 40));
    int at = indexAt(QPoint(1, int(y)));
    if (_pixels == before || !_isStop(at)) {
        // The rows moved no further (an end) or the place holds no message: the last one shown that way.
        at = -1;
        const int count = rowCount();
        for (int index = step > 0 ? count - 1 : 1; index > 0 && index < count; index -= step) {
            if (_shown(index) && _isStop(index)) {
                at = index;
                break;
            }
        }
    }
    if (at > 0) {
        _setCurrent(at, true);
    }
}

void ChatMessageListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const int current = currentIndex();
    const bool inSight = current > 0 && _shown(current);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!inSight) {
            // The keys start at the newest message in view, wherever the rows were scrolled.
            _setCurrent(_newestShownStop(), true);
            break;
        }
        const int step = key == Qt::Key_Up ? 1 : -1;
        if (const int next = _nextStop(current, step); next > 0) {
            _setCurrent(next, true);
        } else {
            // At the oldest row loaded the list goes to its top, which asks for older ones as a scroll
            // there does; at the newest, to the newest end.
            _animation.stop();
            setPixels(step > 0 ? maxPixels() : 0);
        }
        break;
    }
    case Qt::Key_Home:
        // Home is the oldest loaded message and End the newest. Both searches begin just outside
        // of the messages, so rows of no height at either end are passed over.
        _setCurrent(_nextStop(rowCount(), -1), true);
        break;
    case Qt::Key_End:
        _setCurrent(_nextStop(0, 1), true);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        _pageBy(key == Qt::Key_PageUp ? 1 : -1);
        break;
    case Qt::Key_Menu:
    case Qt::Key_F10:
        if (key == Qt::Key_F10 && event->modifiers() != Qt::ShiftModifier) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        if (current > 0) {
            _bringIntoSight(current);
            _openMenuOf(current, std::nullopt);
        }
        break;
    // The ring is asked for and not the current message: a message can stay current while its ring
    // is hidden, and Escape then belongs to the page.
    case Qt::Key_Escape:
        // Escape leaves the message the ring is on; with none, it goes on to the page.
        if (!showsRing()) {
            event->ignore();
            return;
        }
        _setCurrent(-1, false);
        break;
    default: {
        if (!TapArea::isTapKey(event) || current <= 0) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        // What a tap on the message does: on its bubble or card, or on a notice's link.
        _bringIntoSight(current);
        const ChatRowLayout& row = rowLayout(current);
        const RowHitArea* chosen = nullptr;
        // Content wins wherever it stands among the areas; without it, the first notice link
        // counts.
        for (const RowHitArea& hit : row.hits) {
            if (hit.kind == RowHit::content) {
                chosen = &hit;
                break;
            }
            if ((hit.kind == RowHit::updateNotice || hit.kind == RowHit::recallLink) && chosen == nullptr) {
                chosen = &hit;
            }
        }
        if (chosen != nullptr && onRowTap) {
            // Copied because the handler may change the rows, and with them the layout that chosen
            // points into.
            const RowHitArea hit = *chosen;
            const QPoint at = viewport()->mapToGlobal((hit.rect.center() + rowRect(current).topLeft()).toPoint());
            onRowTap(current, hit, at);
        }
        break;
    }
    }
    event->accept();
}

void ChatMessageListView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The keys come to the newest message in view, without moving the rows; a current message in view
    // keeps them.
    const int current = currentIndex();
    if (current <= 0 || !_shown(current)) {
        _setCurrent(_newestShownStop(), false);
    } else {
        // _setCurrent announces changes alone; a message that was kept has to be announced here
        // for the reader to follow the focus.
        _announceCurrent();
    }
    viewport()->update();
}

void ChatMessageListView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// While a menu or another popup is open the ring is hidden. currentIndex() is asked last, as it
// may have to walk through the rows.
bool ChatMessageListView::showsRing() const {
    return hasFocus() && FocusRing::byKeyboard() && QApplication::activePopupWidget() == nullptr && currentIndex() > 0;
}

// The box is in the row's own coordinates and clipped to the row, so the margin around the bubble
// cannot reach into a neighbour.
QRectF ChatMessageListView::ringBox(int index) {
    const ChatRowLayout& row = rowLayout(index);
    const QRectF whole(0, 0, row.width, row.height);
    if (!row.content.isEmpty()) {
        return row.content.adjusted(-3, -3, 3, 3).intersected(whole);
    }
    // A notice: its line, without the date row above it.
    QRectF line;
    for (std::size_t i = row.hasDateRow ? 1 : 0; i < row.pieces.size(); ++i) {
        line = line.united(row.pieces[i].rect);
    }
    return line.isEmpty() ? whole : line.adjusted(-6, -2, 6, 2).intersected(whole);
}

QString ChatMessageListView::rowText(int index) {
    QStringList texts;
    for (const RowPiece& piece : rowLayout(index).pieces) {
        if (piece.kind == RowPiece::Kind::text && !piece.text.trimmed().isEmpty()) {
            texts << piece.text.trimmed();
        }
    }
    return texts.join(QLatin1Char(' '));
}

QAccessibleInterface* ChatMessageListView::currentAccessible() const {
    return _accessibleId != 0 ? QAccessible::accessibleInterface(_accessibleId) : nullptr;
}

void ChatMessageListView::_announceCurrent() {
    // There is at most one item, made for _accessibleGuid. Qt holds it by its id, so the old one
    // is deleted through Qt before another is registered; clearing the current message removes it
    // too.
    if (_accessibleId != 0 && _accessibleGuid != _currentGuid) {
        QAccessible::deleteAccessibleInterface(_accessibleId);
        _accessibleId = 0;
    }
    if (currentIndex() > 0 && _accessibleId == 0) {
        _accessibleGuid = _currentGuid;
        _accessibleId = QAccessible::registerAccessibleInterface(new ChatMessageAccessible(this, _currentGuid));
    }
    // The item is kept up to date regardless, but readers are told while the list has the focus.
    // With no item the event has no child set and speaks of the list itself.
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(this);
        QAccessibleEvent focus(this, QAccessible::Focus);
        if (QAccessibleInterface* item = currentAccessible(); item != nullptr && list != nullptr) {
            focus.setChild(list->indexOfChild(item));
        }
        QAccessible::updateAccessibility(&focus);
    }
}
