/*
 * Wraps items onto lines with one routine, `_place`, that both measures and arranges.
 * `heightForWidth` runs it without applying anything, `setGeometry` runs it to move the items, so
 * the two agree on where lines break. The layout owns the items it holds until `takeAt` hands them
 * out.
 */
#include "common/ui/views/flow_layout.h"

#include <QStyle>
#include <QWidget>

#include <utility>

FlowLayout::FlowLayout(Gaps gaps, QWidget* parent) : QLayout(parent), _gaps(gaps) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // `takeAt` gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void FlowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

// The largest minimum among the items, plus gaps and margins, not the room for all of them on one
// line.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : _items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right() + _gaps.right, m.top() + m.bottom() + _gaps.above + _gaps.below);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    _place(rect, true);
}

int FlowLayout::_place(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QWidget* owner = parentWidget();
    const Qt::LayoutDirection direction = owner != nullptr ? owner->layoutDirection() : Qt::LeftToRight;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    // The items of the line being filled, placed once the line is complete: each centred in its height.
    QList<std::pair<QLayoutItem*, QPoint>> line;
    // Reads `lineHeight` by reference, so it has to run before the height is reset for the next
    // line.
    const auto placeLine = [&] {
        for (const auto& [item, at] : line) {
            const QSize hint = item->sizeHint();
            const int cellHeight = hint.height() + _gaps.above + _gaps.below;
            const QRect box(QPoint(at.x(), at.y() + _gaps.above + (lineHeight - cellHeight) / 2), hint);
            // Right to left: the lines fill from the right edge.
            item->setGeometry(QStyle::visualRect(direction, area, box));
        }
        line.clear();
    };
    for (QLayoutItem* item : _items) {
        const QSize hint = item->sizeHint();
        const QSize cell = hint + QSize(_gaps.right, _gaps.above + _gaps.below);
        // The first item of a line is placed even when it is too wide, else an empty line would
        // precede it. In a width of 100, cells of 40 stand at 0 and 40; the third would reach 120
        // and wraps.
        if (x > area.x() && x + cell.width() > area.right() + 1) {
            if (apply) {
                placeLine();
            }
            x = area.x();
            y += lineHeight + _gaps.betweenLines;
            lineHeight = 0;
        }
        if (apply) {
            line.append({item, QPoint(x, y)});
        }
        x += cell.width();
        lineHeight = qMax(lineHeight, cell.height());
    }
    if (apply) {
        placeLine();
    }
    // `y` started below the top margin, so only the bottom one is added. Two lines of 20 with 5
    // between them give 45.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}
