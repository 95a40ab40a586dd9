/*
 * Draws the row of tabs and turns clicks and keys into a change of the current index. Mouse and
 * keyboard both go through setCurrentIndex, which moves the focus ring, repaints and then emits
 * currentChanged. Painting, hit testing and the ring take their geometry from tabRect, so they
 * agree on where a tab lies.
 */
#include "common/ui/date_range/date_tab_bar.h"

#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/theme/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr double kBarInset = 3;
}  // namespace

DateTabBar::DateTabBar(QStringList labels, QWidget* parent) : QWidget(parent), _labels(std::move(labels)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    AppTheme::listen(this, [this] { update(); });
    _placeRing();
}

void DateTabBar::setCurrentIndex(int index) {
    // A repeated choice of the current tab emits nothing, which spares the listener a rebuild of
    // its content.
    if (index < 0 || index >= _labels.size() || index == _current) {
        return;
    }
    _current = index;
    _placeRing();
    update();
    Q_EMIT currentChanged(index);
}

QRect DateTabBar::tabRect(int index) const {
    // Also guards the division below: without labels any index is out of range.
    if (index < 0 || index >= _labels.size()) {
        return {};
    }
    const double inner = width() - 2 * kBarInset;
    const double each = inner / _labels.size();
    // Both edges come from the same formula, so neighbours meet without gap or overlap. Four tabs
    // in a width of 300 are 73.5 wide each, with edges at 3, 76, 150, 223 and 297.
    const int left = int(kBarInset + index * each);
    const int right = int(kBarInset + (index + 1) * each);
    return QRect(left, int(kBarInset), right - left, int(height() - 2 * kBarInset));
}

QSize DateTabBar::sizeHint() const {
    return QSize(int(_labels.size()) * 64, 36);
}

void DateTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(bar, KitStyle::color(PaletteColor::c_grayF0));

    const TextStyle on = KitStyle::text(TextStyleName::f_b_14_black80);
    const TextStyle off = KitStyle::text(TextStyleName::f_14_black60);
    for (int i = 0; i < _labels.size(); ++i) {
        const QRect tab = tabRect(i);
        if (i == _current) {
            QPainterPath marker;
            marker.addRoundedRect(QRectF(tab), 6, 6);
            painter.fillPath(marker, KitStyle::color(PaletteColor::c_gd1_yellow2));
            painter.setFont(on.font());
            // Dark ink reads on the yellow in both brightnesses.
            painter.setPen(QColor(0, 0, 0, 215));
        } else {
            painter.setFont(off.font());
            painter.setPen(off.color);
        }
        painter.drawText(tab, Qt::AlignCenter, _labels.at(i));
    }
}

void DateTabBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    for (int i = 0; i < _labels.size(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            setCurrentIndex(i);
            return;
        }
    }
}

void DateTabBar::keyPressEvent(QKeyEvent* event) {
    // Arrow keys can carry the keypad modifier on some platforms, so it is ignored; other
    // combinations are left to the parent.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Without labels this is -1, which setCurrentIndex rejects. The arrows stop at the ends and do
    // not wrap.
    const int last = int(_labels.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentIndex(std::max(0, _current - 1));
        break;
    case Qt::Key_Right:
        setCurrentIndex(std::min(last, _current + 1));
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(last);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void DateTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _placeRing();
}

void DateTabBar::_placeRing() {
    const QRect tab = tabRect(_current);
    // No labels, or a bar too small to hold a tab: the ring goes round the whole widget with the
    // bar's own radius.
    if (tab.isEmpty()) {
        FocusRing::setShape(this, 8);
        return;
    }
    // QRect::right() and bottom() name the last pixel inside, hence the extra 1. A first tab from
    // 3 to 75 in a width of 300 leaves 224 on its right.
    FocusRing::setShape(this, 6, QMargins(tab.left(), tab.top(), width() - tab.right() - 1, height() - tab.bottom() - 1));
}
