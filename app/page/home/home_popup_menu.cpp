/*
 * Paints fixed-height rows in a frameless popup window and turns a mouse release or a key into one
 * chosen operation. The size comes from the widest title before the window is placed. The
 * constructor, the painting and rowAt() share the same row arithmetic, so a change to the row
 * height or to the offsets 20, 13 and 40 must be made in step. Mouse and keyboard meet in _pick(),
 * which closes the window and then signals; once the menu is open, the keys' row changes through
 * _setActive().
 */
#include "app/page/home/home_popup_menu.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/page/widgets/popup_menu_icon.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr QRgb homeMenuText = 0xFFF6F7F9;
constexpr QRgb homeMenuLine = 0xFF5B5B5B;
}

HomePopupMenu::HomePopupMenu(QList<PopupMenuItemModel> items, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), _items(std::move(items)) {
    setObjectName(QStringLiteral("homePopupMenu"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    // Comes before the mask and before popup(): the mask is cut from rect(), and popup() needs the
    // final width to align the right edges.
    resize(sizeHint());
    // The icons near white, as the titles.
    const int icon = PopupMenuItemModel::kIconSize;
    for (int i = 0; i < _items.size(); ++i) {
        if (QWidget* view = getIconWidget(_items.at(i), QColor::fromRgba(homeMenuText), icon, this)) {
            view->move(20, i * kRowHeight + (kRowHeight - icon) / 2);
        }
    }
    // The window is its rounded shape: without a compositor a translucent window shows black where
    // nothing is painted (its corners).
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

QFont HomePopupMenu::_font() const {
    QFont font = this->font();
    font.setPixelSize(16);
    return font;
}

QSize HomePopupMenu::sizeHint() const {
    const QFontMetrics metrics(_font());
    int widest = 0;
    for (const auto& item : _items) {
        widest = std::max(widest, metrics.horizontalAdvance(item.text));
    }
    // Left margin, icon, gap, widest title, right margin; paintEvent() lays a row out by the same
    // numbers.
    return {20 + PopupMenuItemModel::kIconSize + 13 + widest + 40, kRowHeight * int(_items.size())};
}

void HomePopupMenu::popup(QWidget* anchor) {
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
    move(corner.x() - width(), corner.y());
    // Otherwise the row stays -1, and no ring is painted until a key moves to a row.
    if (FocusRing::shownOn() == anchor && !_items.isEmpty()) {
        _active = 0;
    }
    show();
}

void HomePopupMenu::_setActive(int row) {
    if (_items.isEmpty()) {
        return;
    }
    // Adding the size first wraps a step past either end, as % keeps a negative sign: with 4 rows,
    // 4 gives 0 and -1 gives (-1 + 4) % 4 = 3.
    _active = (row + int(_items.size())) % int(_items.size());
    update();
}

void HomePopupMenu::_pick(int row) {
    // WA_DeleteOnClose puts the deletion off to the event loop, so the signal can still be sent
    // after close(), and its receivers run with the menu already closed.
    const OperationEnum operation = _items.at(row).operation;
    close();
    Q_EMIT picked(operation);
}

void HomePopupMenu::keyPressEvent(QKeyEvent* event) {
    const int last = int(_items.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Down:
        _setActive(_active + 1);
        break;
    case Qt::Key_Up:
        // With no row yet, Up starts at the last one; -1 - 1 would wrap to the last but one.
        _setActive(_active < 0 ? last : _active - 1);
        break;
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        _setActive(0);
        break;
    case Qt::Key_End:
    case Qt::Key_PageDown:
        _setActive(last);
        break;
    default:
        if (TapArea::isTapKey(event)) {
            if (_active >= 0) {
                _pick(_active);
            }
            break;
        }
        // Escape closes the popup there.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool HomePopupMenu::focusNextPrevChild(bool next) {
    // Tab and Backtab step through the rows, as in a desktop menu.
    _setActive(next ? _active + 1 : (_active < 0 ? int(_items.size()) - 1 : _active - 1));
    return true;
}

int HomePopupMenu::rowAt(int y) const {
    const int row = y / kRowHeight;
    // The sign of y is tested as well because integer division rounds toward zero: -5 / 48 is 0,
    // which would name the first row.
    return y >= 0 && row < _items.size() ? row : -1;
}

void HomePopupMenu::paintEvent(QPaintEvent*) {
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ext.gray4C);
    painter.drawRoundedRect(rect(), kRadius, kRadius);
    painter.setFont(_font());
    const int icon = PopupMenuItemModel::kIconSize;
    for (int i = 0; i < _items.size(); ++i) {
        const auto& item = _items.at(i);
        const QRect row(0, i * kRowHeight, width(), kRowHeight);
        const QRect iconBox(20, row.top() + (kRowHeight - icon) / 2, icon, icon);
        painter.setPen(QColor::fromRgba(homeMenuText));
        // QRect::right() is the last pixel inside the box, hence the + 1 before the gap.
        const QRect text(iconBox.right() + 1 + 13, row.top(), width() - iconBox.right() - 13 - 40, kRowHeight);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, item.text);
        if (i + 1 < _items.size()) {
            painter.fillRect(QRectF(text.left(), row.bottom() + 0.5, width() - text.left(), 0.5),
                             QColor::fromRgba(homeMenuLine));
        }
    }
    if (_active >= 0) {
        const QRectF row(0, _active * kRowHeight, width(), kRowHeight);
        FocusRing::paint(painter, row.adjusted(2, 2, -2, -2), kRadius, palette());
    }
}

void HomePopupMenu::mouseReleaseEvent(QMouseEvent* event) {
    const int row = rect().contains(event->position().toPoint()) ? rowAt(event->position().toPoint().y()) : -1;
    if (row < 0) {
        close();
        return;
    }
    _pick(row);
}
