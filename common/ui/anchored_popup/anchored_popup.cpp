/*
 * Shows a popup with an arrow aimed at its anchor, lists entries in a row or a column and emits
 * the index of the one picked. popup() sets the size, the side and the arrow position first,
 * because the body, the mask and the icon places are computed from them. Painting, hit testing and
 * icon placement share entryRect, so they agree on where an entry is. Mouse and keys share
 * _hovered as the current entry, with _keyed telling that the keys chose it, and both end in
 * _pick.
 */
#include "common/ui/anchored_popup/anchored_popup.h"

#include "common/ui/style/focus_ring.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <utility>

AnchoredPopup::AnchoredPopup(QList<Entry> entries, Look look, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      _entries(std::move(entries)),
      _look(std::move(look)),
      _orientation(orientation) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(_look.font);
    for (const Entry& entry : std::as_const(_entries)) {
        if (entry.iconView != nullptr) {
            // The popup becomes the parent and so deletes the view with itself. The view lets
            // mouse events through, or moves and clicks over an icon would not reach the popup's
            // own handlers.
            entry.iconView->setParent(this);
            entry.iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
    }
    resize(sizeHint());
    _placeIconViews();
}

// For a title 40 wide, an icon of 16 with a gap of 4 and a left padding of 10, a horizontal entry
// is 40 + 20 + 20 = 80 wide. A vertical one with a right padding of 6 is 10 + 20 + 40 + 6 = 76.
// The index must be valid, as it is not checked here.
QSize AnchoredPopup::_entrySize(int index) const {
    const Entry& entry = _entries.at(index);
    const QFontMetrics metrics(_look.font);
    const int iconWidth = _hasIcon(entry) ? _look.iconSize + _look.iconGap : 0;
    const int height = std::max(metrics.height(), _hasIcon(entry) ? _look.iconSize : 0) + 2 * _look.paddingVertical;
    if (_orientation == Qt::Horizontal) {
        // Side by side: the title centred with the same room on both sides.
        return {metrics.horizontalAdvance(entry.title) + iconWidth + 2 * _look.paddingLeft, height};
    }
    return {_look.paddingLeft + iconWidth + metrics.horizontalAdvance(entry.title) + _look.paddingRight, height};
}

QSize AnchoredPopup::sizeHint() const {
    int along = 0;
    int across = 0;
    for (int i = 0; i < _entries.size(); ++i) {
        const QSize size = _entrySize(i);
        if (_orientation == Qt::Horizontal) {
            along += size.width();
            across = std::max(across, size.height());
        } else {
            // Rows as wide as the widest.
            along += size.height();
            across = std::max(across, size.width());
        }
    }
    const QSize body = _orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
    // The minimum width leaves room for the arrow between the two rounded corners. It also keeps
    // the bounds of the arrow's clamp in popup() in order, even for short titles or an empty list.
    return {std::max(body.width(), kArrowWidth + 2 * _look.radius), body.height() + kArrowHeight};
}

QRect AnchoredPopup::_body() const {
    // The arrow's strip lies at the bottom when the popup is above its anchor and at the top when
    // it is below, so the body moves whenever _above changes.
    return _above ? QRect(0, 0, width(), height() - kArrowHeight) : QRect(0, kArrowHeight, width(), height() - kArrowHeight);
}

QRect AnchoredPopup::entryRect(int index) const {
    if (index < 0 || index >= _entries.size()) {
        // An empty rectangle contains no point, so a bad index cannot be hit.
        return {};
    }
    const QRect body = _body();
    int offset = 0;
    for (int i = 0; i < index; ++i) {
        offset += _orientation == Qt::Horizontal ? _entrySize(i).width() : _entrySize(i).height();
    }
    const QSize size = _entrySize(index);
    return _orientation == Qt::Horizontal ? QRect(body.left() + offset, body.top(), size.width(), body.height())
                                          : QRect(body.left(), body.top() + offset, body.width(), size.height());
}

QRect AnchoredPopup::_iconRect(int index) const {
    const QRect rect = entryRect(index);
    return {rect.left() + _look.paddingLeft, rect.center().y() - _look.iconSize / 2, _look.iconSize, _look.iconSize};
}

void AnchoredPopup::_placeIconViews() {
    for (int i = 0; i < _entries.size(); ++i) {
        if (QWidget* view = _entries.at(i).iconView) {
            view->setGeometry(_iconRect(i));
            // setParent hides a widget, so the view has to be shown again explicitly.
            view->show();
        }
    }
}

void AnchoredPopup::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeIconViews();
}

int AnchoredPopup::entryAt(const QPoint& point) const {
    for (int i = 0; i < _entries.size(); ++i) {
        if (entryRect(i).contains(point)) {
            return i;
        }
    }
    // The same -1 stands for no current entry in _hovered.
    return -1;
}

void AnchoredPopup::popup(QWidget* anchor) {
    const QSize size = sizeHint();
    resize(size);
    const QRect anchorRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // The room is the part of the anchor's window that lies on the usable screen. The popup goes
    // above only when it does not fit below and does fit above; when neither side has room it
    // stays below.
    QRect room = anchor->window()->geometry();
    if (QScreen* screen = anchor->screen()) {
        room = room.intersected(screen->availableGeometry());
    }
    // Below the anchor unless the window has no room there.
    _above = anchorRect.bottom() + _look.margin + size.height() > room.bottom() &&
             anchorRect.top() - _look.margin - size.height() >= room.top();
    const int centre = anchorRect.center().x();
    int x = centre - size.width() / 2;
    // std::clamp needs its lower bound not to exceed the upper one. In a room from 0 to 399 a
    // popup 450 wide would get an upper bound of -51, so the max raises it to 0 and the popup
    // starts at the left edge.
    x = std::clamp(x, room.left(), std::max(room.left(), room.right() - size.width()));
    // QRect::bottom() is the last row inside, hence the + 1. An anchor at top 100 and 30 high ends
    // at row 129; with a margin of 4 the popup starts at 134, leaving rows 130 to 133 free.
    const int y = _above ? anchorRect.top() - _look.margin - size.height() : anchorRect.bottom() + 1 + _look.margin;
    // Keeps the arrow on the anchor's centre after x was pushed back into the room. With the
    // centre at 380, a width of 100 and a room ending at 399, x drops from 330 to 299 and the
    // arrow moves from 50 to 81. The clamp keeps it off the rounded corners.
    _arrowX = std::clamp(centre - x, _look.radius + kArrowWidth / 2, size.width() - _look.radius - kArrowWidth / 2);
    move(x, y);
    // The body moved below or above the arrow.
    _placeIconViews();
    // The shape as the window's mask too: without a compositor a translucent window shows black
    // where nothing is painted.
    setMask(QRegion(_shape().toFillPolygon().toPolygon()));
    // Opened by the keys (its button has the ring): the first entry is current, so Enter picks it
    // and the arrows go on from there.
    if (FocusRing::shownOn() == anchor && !_entries.isEmpty()) {
        _hovered = 0;
        _keyed = true;
    }
    show();
    setFocus(Qt::PopupFocusReason);
}

QPainterPath AnchoredPopup::_shape() const {
    const QRect body = _body();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(body), _look.radius, _look.radius);
    QPainterPath arrow;
    const qreal tipY = _above ? height() : 0;
    // The arrow's base lies exactly on the body's edge, so that united() joins the two into one
    // outline without a gap.
    const qreal baseY = _above ? body.bottom() + 1 : body.top();
    arrow.moveTo(_arrowX - kArrowWidth / 2.0, baseY);
    arrow.lineTo(_arrowX, tipY);
    arrow.lineTo(_arrowX + kArrowWidth / 2.0, baseY);
    arrow.closeSubpath();
    return shape.united(arrow);
}

void AnchoredPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect body = _body();
    painter.fillPath(_shape(), _look.background);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(body), _look.radius, _look.radius);

    // From here on painting is clipped to the rounded body, so the highlight of a first or last
    // entry does not stick out at the corners. The background was filled before, since its shape
    // includes the arrow.
    painter.setClipPath(shape);
    for (int i = 0; i < _entries.size(); ++i) {
        const Entry& entry = _entries.at(i);
        const QRect rect = entryRect(i);
        if (i == _hovered) {
            painter.fillRect(rect, QColor(255, 255, 255, 24));
            if (_keyed) {
                FocusRing::paint(painter, QRectF(rect).adjusted(2, 2, -2, -2), _look.radius, palette());
            }
        }
        int left = rect.left() + _look.paddingLeft;
        if (_hasIcon(entry)) {
            // An entry with a view is drawn by that child widget; here its space is just skipped.
            if (entry.iconView == nullptr) {
                painter.drawPixmap(_iconRect(i), entry.icon);
            }
            left += _look.iconSize + _look.iconGap;
        }
        painter.setPen(_look.text);
        painter.setFont(_look.font);
        if (_orientation == Qt::Horizontal) {
            // Ends one left padding before the entry's edge, with + 1 because right() is
            // inclusive. An entry 80 wide at x = 0 with a padding of 10 and no icon gets 79 - 10 -
            // 10 + 1 = 60, the title's own width.
            painter.drawText(QRect(left, rect.top(), rect.right() - _look.paddingLeft - left + 1, rect.height()),
                             Qt::AlignCenter, entry.title);
        } else {
            painter.drawText(QRect(left, rect.top(), rect.right() - left, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             entry.title);
        }
        // The last entry gets no line, even with separatorAfter set.
        if (entry.separatorAfter && i + 1 < _entries.size()) {
            if (_orientation == Qt::Horizontal) {
                // Inset by 12 at both ends: an entry 40 high gets a line of 16.
                painter.fillRect(QRect(rect.right(), rect.top() + 12, 1, rect.height() - 24), _look.separator);
            } else {
                // Under the title, from where the title starts.
                painter.fillRect(QRect(left, rect.bottom(), rect.right() - left + 1, 1), _look.separator);
            }
        }
    }
}

void AnchoredPopup::mouseMoveEvent(QMouseEvent* event) {
    const int at = entryAt(event->position().toPoint());
    // Moving within the same entry changes nothing, so a ring set by the keys stays until the
    // pointer reaches another entry. Over the arrow the result is -1 and the highlight goes.
    if (at != _hovered) {
        _hovered = at;
        _keyed = false;
        update();
    }
}

void AnchoredPopup::leaveEvent(QEvent* event) {
    // The keys' entry stays current when the pointer leaves (or never was there).
    if (!_keyed) {
        _hovered = -1;
        update();
    }
    QWidget::leaveEvent(event);
}

void AnchoredPopup::mousePressEvent(QMouseEvent* event) {
    _pressed = true;
    QWidget::mousePressEvent(event);  // a press outside closes the popup
}

void AnchoredPopup::mouseReleaseEvent(QMouseEvent* event) {
    // Reads and clears the flag in one step. A release without a press in this popup, such as that
    // of the click that opened it, is ignored and neither picks nor closes.
    if (!std::exchange(_pressed, false)) {
        return;
    }
    // Dragging out of the popup before letting go closes it without a pick. A release on the arrow
    // is inside but hits no entry, so the popup stays open.
    if (!rect().contains(event->position().toPoint())) {
        close();
        return;
    }
    const int at = entryAt(event->position().toPoint());
    if (at >= 0) {
        _pick(at);
    }
}

void AnchoredPopup::keyPressEvent(QKeyEvent* event) {
    const bool horizontal = _orientation == Qt::Horizontal;
    const int back = horizontal ? Qt::Key_Left : Qt::Key_Up;
    const int forward = horizontal ? Qt::Key_Right : Qt::Key_Down;
    if (event->key() == back || event->key() == forward) {
        const int count = static_cast<int>(_entries.size());
        if (count > 0) {
            const int step = event->key() == forward ? 1 : -1;
            // Without a current entry, forward starts at the first and back at the last. Otherwise
            // it wraps: of 3 entries, back from 0 is (0 - 1 + 3) % 3 = 2. Adding count keeps the
            // remainder from going negative.
            _hovered = _hovered < 0 ? (step > 0 ? 0 : count - 1) : (_hovered + step + count) % count;
            _keyed = true;
            update();
        }
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _hovered >= 0) {
        _pick(_hovered);
        return;
    }
    // Other keys go to QWidget, which closes a popup window on Escape; Enter and Space also come
    // here while no entry is current.
    QWidget::keyPressEvent(event);
}

void AnchoredPopup::_pick(int index) {
    // Closed first: the caller may open a page or a dialog in its answer.
    close();
    Q_EMIT picked(index);
}
