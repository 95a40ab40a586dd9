#include "common/ui/reorderable_list/reorderable_list.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kSettleMs = 200;

// The scroll area showing `widget`, if any.
QScrollArea* scrollAreaOf(QWidget* widget) {
    // The search climbs through the parents, so with nested scroll areas the innermost one wins.
    for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            return area;
        }
    }
    return nullptr;
}

}  // namespace

ReorderableList::ReorderableList(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent),
      _orientation(orientation),
      _layout(new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
    _scrollTimer = new QTimer(this);
    _scrollTimer->setInterval(kAutoScrollMs);
    connect(_scrollTimer, &QTimer::timeout, this, [this] { _autoScroll(); });
}

void ReorderableList::setRows(const QList<Row>& rows) {
    // A drag under way is ended while the old rows still stand, since its indexes refer to them;
    // this may emit moved for the old order.
    if (_dragged >= 0) {
        _finishDrag();
    }
    for (const Row& row : std::as_const(_rows)) {
        if (row.widget != nullptr) {
            // Gone from now on, for the keys too, though deleted later.
            row.widget->hide();
            // The old widgets are on their way to deletion, so the new rows must not contain any
            // of them.
            row.widget->deleteLater();
        }
    }
    _rows.clear();
    for (const Row& row : rows) {
        if (row.widget == nullptr) {
            continue;
        }
        // The list becomes the parent and so owns the widget. Entries without a widget were
        // skipped, so later rows can have a lower index here than in the argument.
        row.widget->setParent(this);
        _rows.append(row);
    }
    // The empty case stands apart because std::clamp needs its lower bound not to exceed the
    // upper. With three rows left, a current index of 5 becomes 2, and -1 becomes 0.
    _current = _rows.isEmpty() ? -1 : std::clamp(_current, 0, count() - 1);
    _relayout();
}

QStringList ReorderableList::keys() const {
    QStringList keys;
    keys.reserve(_rows.size());
    for (const Row& row : _rows) {
        keys.append(row.key);
    }
    return keys;
}

QWidget* ReorderableList::rowAt(int index) const {
    return index >= 0 && index < count() ? _rows.at(index).widget : nullptr;
}

void ReorderableList::setCurrentIndex(int index) {
    _current = count() == 0 ? -1 : std::clamp(index, 0, count() - 1);
    if (QWidget* row = rowAt(_current); row != nullptr) {
        if (QScrollArea* area = scrollAreaOf(this)) {
            area->ensureWidgetVisible(row, 0, 0);
        }
    }
    update();
}

void ReorderableList::moveRow(int from, int to) {
    // `to` is a slot between rows, so it may equal count(), meaning after the last row; `from`
    // must be an existing row.
    if (from < 0 || from >= count() || to < 0 || to > count()) {
        return;
    }
    const int landing = landingIndex(from, to);
    if (landing == from) {
        return;
    }
    _rows.move(from, landing);
    _relayout();
    // Listeners get the slot as it was passed, not the landing index, and by now rows and layout
    // are in the new order.
    Q_EMIT moved(from, to);
}

void ReorderableList::_relayout() {
    while (_layout->count() > 0) {
        // This deletes the layout's items, not the widgets they hold.
        delete _layout->takeAt(0);
    }
    for (const Row& row : std::as_const(_rows)) {
        _layout->addWidget(row.widget);
        // Also brings back the row that a drag had hidden.
        row.widget->show();
    }
    // The stretch takes up spare room at the end, so the rows stay packed at the start.
    _layout->addStretch(1);
    update();
}

int ReorderableList::_along(const QPoint& point) const {
    return _orientation == Qt::Vertical ? point.y() : point.x();
}

int ReorderableList::_rowIndexAt(const QPoint& point) const {
    for (int i = 0; i < count(); ++i) {
        if (_rows.at(i).widget->geometry().contains(point)) {
            return i;
        }
    }
    return -1;
}

void ReorderableList::mousePressEvent(QMouseEvent* event) {
    const int index = event->button() == Qt::LeftButton ? _rowIndexAt(event->position().toPoint()) : -1;
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (_dragged >= 0) {
        _finishDrag();
    }
    setFocus(Qt::MouseFocusReason);
    _current = index;
    _dragged = index;
    _dragStart = index;
    QWidget* row = _rows.at(index).widget;
    // Keeps the grabbed spot under the pointer: pressing at 130 on a row that starts at 100 gives
    // 30, so a pointer at 190 puts the ghost at 160.
    _grabOffset = event->position().toPoint() - row->pos();
    // Kept in global coordinates because the list itself can scroll while the pointer rests.
    _pointer = event->globalPosition().toPoint();
    // The ghost: the row's own picture, moved with the pointer; the row keeps its gap meanwhile.
    _ghost = new QLabel(this);
    _ghost->setPixmap(row->grab());
    _ghost->setGeometry(row->geometry());
    _ghost->setAttribute(Qt::WA_TransparentForMouseEvents);
    _ghost->show();
    _ghost->raise();
    // Out of the layout while it moves: a stand-in of its size holds the gap among the other rows.
    _layout->removeWidget(row);
    row->hide();
    auto* gap = new QWidget(this);
    gap->setObjectName(QStringLiteral("reorderGap"));
    gap->setFixedSize(row->size());
    _layout->insertWidget(index, gap);
    gap->show();
}

void ReorderableList::mouseMoveEvent(QMouseEvent* event) {
    if (_dragged < 0 || _ghost == nullptr) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    _dragTo(event->globalPosition().toPoint());
    // Starts with the first move, so a plain press does not scroll. The timer then ticks without
    // further mouse events until the drag ends.
    if (scrollAreaOf(this) != nullptr && !_scrollTimer->isActive()) {
        _scrollTimer->start();
    }
}

void ReorderableList::_dragTo(const QPoint& global) {
    _pointer = global;
    if (_ghost == nullptr) {
        return;
    }
    QPoint at = mapFromGlobal(global) - _grabOffset;
    // The ghost moves along the list only.
    if (_orientation == Qt::Vertical) {
        at.setX(_ghost->x());
        // The ghost may hang over either end by half its length, so its centre can reach both ends
        // of the list. In a list 300 high, a ghost 40 high moves between -20 and 280.
        at.setY(std::clamp(at.y(), -_ghost->height() / 2, height() - _ghost->height() / 2));
    } else {
        at.setY(_ghost->y());
        at.setX(std::clamp(at.x(), -_ghost->width() / 2, width() - _ghost->width() / 2));
    }
    _ghost->move(at);
    _placeDragged(_gapForGhost());
}

void ReorderableList::_autoScroll() {
    QScrollArea* area = scrollAreaOf(this);
    if (_dragged < 0 || _ghost == nullptr || area == nullptr) {
        _scrollTimer->stop();
        return;
    }
    const bool vertical = _orientation == Qt::Vertical;
    const QPoint at = area->viewport()->mapFromGlobal(_pointer);
    const int along = vertical ? at.y() : at.x();
    const int length = vertical ? area->viewport()->height() : area->viewport()->width();
    QScrollBar* bar = vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    // Faster the nearer the edge (or past it): a step of up to kAutoScrollStep each tick.
    int step = 0;
    if (along < kAutoScrollEdge) {
        // The step grows with the depth into the edge zone: halfway in gives about half of
        // kAutoScrollStep, and the inner min caps it once the pointer is past the edge. The max
        // keeps integer division from rounding a small step down to 0.
        step = -std::max(1, kAutoScrollStep * std::min(kAutoScrollEdge, kAutoScrollEdge - along) / kAutoScrollEdge);
    } else if (along > length - kAutoScrollEdge) {
        step = std::max(1, kAutoScrollStep * std::min(kAutoScrollEdge, along - (length - kAutoScrollEdge)) / kAutoScrollEdge);
    }
    const int before = bar->value();
    bar->setValue(std::clamp(before + step, bar->minimum(), bar->maximum()));
    // At the end of the scroll range, or with a step of 0, the value stays the same and nothing
    // needs placing.
    if (bar->value() != before) {
        // The list moved under a pointer that stayed: the ghost stays under the pointer.
        _dragTo(_pointer);
    }
}

void ReorderableList::mouseReleaseEvent(QMouseEvent* event) {
    if (_dragged < 0) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    _finishDrag();
}

int ReorderableList::_gapForGhost() const {
    // Among the other rows, how many lie before the ghost's centre.
    const int centre = _along(_ghost->geometry().center());
    int before = 0;
    for (int i = 0; i < count(); ++i) {
        if (i == _dragStart) {
            continue;
        }
        const QRect other = _rows.at(i).widget->geometry();
        const int middle = _orientation == Qt::Vertical ? other.center().y() : other.center().x();
        if (middle < centre) {
            ++before;
        }
    }
    return before;
}

void ReorderableList::_placeDragged(int index) {
    // Most moves leave the order alone, and returning here spares the layout a rebuild each time.
    if (index == _dragged) {
        return;
    }
    QWidget* gap = findChild<QWidget*>(QStringLiteral("reorderGap"), Qt::FindDirectChildrenOnly);
    if (gap == nullptr) {
        return;
    }
    // The layout holds the other rows in order: the stand-in goes before the index-th of them.
    _layout->removeWidget(gap);
    _layout->insertWidget(index, gap);
    _dragged = index;
    _current = index;
}

void ReorderableList::_finishDrag() {
    _scrollTimer->stop();
    const int from = _dragStart;
    const int landing = _dragged;
    QWidget* gap = findChild<QWidget*>(QStringLiteral("reorderGap"), Qt::FindDirectChildrenOnly);
    const QRect target = gap != nullptr ? gap->geometry() : QRect();
    if (gap != nullptr) {
        _layout->removeWidget(gap);
        gap->deleteLater();
    }
    // The drag state is cleared before moveRow emits moved, so a listener that calls setRows does
    // not end the same drag again.
    _dragged = -1;
    _dragStart = -1;
    if (_ghost != nullptr) {
        QLabel* ghost = _ghost;
        // Letting go of the ghost here leaves it to finish its glide alone, while a new drag can
        // make its own. The animation is its child and is deleted with it.
        _ghost = nullptr;
        if (target.isValid() && isVisible()) {
            auto* settle = new QPropertyAnimation(ghost, "pos", ghost);
            settle->setDuration(kSettleMs);
            settle->setEndValue(target.topLeft());
            connect(settle, &QPropertyAnimation::finished, ghost, &QObject::deleteLater);
            settle->start();
        } else {
            ghost->deleteLater();
        }
    }
    if (from < 0) {
        return;
    }
    if (landing != from) {
        // Turns the landing index into a slot, counted with the row still in its old place: from 1
        // to landing 3 gives slot 4, from 3 to landing 1 gives slot 1.
        const int to = landing > from ? landing + 1 : landing;
        _current = landing;
        moveRow(from, to);
    } else {
        // Nothing moved, but the hidden row still has to return to the layout and be shown.
        _relayout();
    }
}

void ReorderableList::keyPressEvent(QKeyEvent* event) {
    const bool vertical = _orientation == Qt::Vertical;
    const int back = vertical ? Qt::Key_Up : Qt::Key_Left;
    const int forward = vertical ? Qt::Key_Down : Qt::Key_Right;
    if ((event->key() != back && event->key() != forward) || count() == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted even when no step is possible, so at either end the arrow does not pass on to a
    // parent.
    event->accept();
    const int step = event->key() == forward ? 1 : -1;
    if (_current < 0) {
        setCurrentIndex(0);
        return;
    }
    const int next = _current + step;
    if (next < 0 || next >= count()) {
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        const int from = _current;
        // Set before moveRow so that listeners of moved already see the new current row. The slot
        // again counts the row itself: from 2, forward is 4 and back is 1.
        _current = next;
        moveRow(from, step > 0 ? from + 2 : from - 1);
        setCurrentIndex(next);
    } else {
        setCurrentIndex(next);
    }
}

void ReorderableList::paintEvent(QPaintEvent*) {
    // The keyboard's row, while the list has the focus.
    if (!hasFocus() || _dragged >= 0) {
        return;
    }
    QWidget* row = rowAt(_current);
    if (row == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlpha(40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // The list paints beneath its child widgets, so the tint shows only where the row leaves its
    // background unpainted.
    painter.drawRoundedRect(QRectF(row->geometry()).adjusted(2, 1, -2, -1), 6, 6);
}

void ReorderableList::focusInEvent(QFocusEvent* event) {
    // Gives the arrow keys a row to start from and the highlight a row to mark.
    if (_current < 0 && count() > 0) {
        _current = 0;
    }
    update();
    QWidget::focusInEvent(event);
}

void ReorderableList::focusOutEvent(QFocusEvent* event) {
    // Repaints so that the highlight goes away with the focus.
    update();
    QWidget::focusOutEvent(event);
}
