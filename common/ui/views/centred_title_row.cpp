/*
 * Places up to three views by hand, without a QLayout, because the title is centred on the whole
 * row and not on the space left over. _place gives the end views their wished widths first, then
 * hands the remaining room to centredTitleSpan for the title. It runs on a resize and on a layout
 * request from a child.
 */
#include "common/ui/views/centred_title_row.h"

#include <QEvent>

#include <algorithm>

// On a bar of 400 with room from 100 to 380, a title of 240 would start at 200 - 120 = 80; it is
// pushed to 100 and keeps its width. The inner std::max calls keep the upper bound from falling
// below the lower, which std::clamp does not allow: with end before start the width is 0 and x is
// start.
std::pair<int, int> centredTitleSpan(int barWidth, int start, int end, int titleWidth) {
    const int width = std::clamp(titleWidth, 0, std::max(0, end - start));
    const int x = std::clamp(barWidth / 2 - width / 2, start, std::max(start, end - width));
    return {x, width};
}

namespace {

// Applies the minimum and maximum to the hint as a layout would, so a view of fixed size gets that
// size.
QSize centredRowHint(const QWidget* view) {
    return view != nullptr ? view->sizeHint().expandedTo(view->minimumSize()).boundedTo(view->maximumSize()) : QSize();
}

}  // namespace

CentredTitleRow::CentredTitleRow(QWidget* start, QWidget* title, QWidget* end, int spacing, QWidget* parent)
    : QWidget(parent), _start(start), _title(title), _end(end), _spacing(spacing) {
    setObjectName(QStringLiteral("centredTitleRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (QWidget* view : {_start, _title, _end}) {
        if (view != nullptr) {
            view->setParent(this);
        }
    }
}

QSize CentredTitleRow::sizeHint() const {
    const QSize start = centredRowHint(_start);
    const QSize title = centredRowHint(_title);
    const QSize end = centredRowHint(_end);
    // Room for the title centred between two sides as wide as the wider end.
    const int side = std::max(start.width(), end.width()) + _spacing;
    // With ends of 40 and 60, spacing 8 and a title of 100, the side is 68 and the width 2 * 68 +
    // 100 = 236.
    return {2 * side + title.width(), std::max({start.height(), title.height(), end.height()})};
}

// The title's width is left out: in a tight row it is the title that shrinks, down to nothing.
QSize CentredTitleRow::minimumSizeHint() const {
    const QSize hint = sizeHint();
    return {centredRowHint(_start).width() + centredRowHint(_end).width(), hint.height()};
}

void CentredTitleRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

bool CentredTitleRow::event(QEvent* event) {
    // Without a layout here, Qt posts this event to the row when a visible child's size hint
    // changes.
    if (event->type() == QEvent::LayoutRequest) {
        _place();
    }
    return QWidget::event(event);
}

void CentredTitleRow::_place() {
    const auto centred = [this](QWidget* view, int x, int w) {
        // A view taller than the row is cut to the row's height, so its top never goes negative.
        const int h = std::min(height(), centredRowHint(view).height());
        view->setGeometry(x, (height() - h) / 2, w, h);
    };
    int left = 0;
    if (_start != nullptr) {
        const int w = centredRowHint(_start).width();
        centred(_start, 0, w);
        left = w + _spacing;
    }
    int right = width();
    if (_end != nullptr) {
        const int w = centredRowHint(_end).width();
        centred(_end, width() - w, w);
        right = width() - w - _spacing;
    }
    if (_title != nullptr) {
        const auto [x, w] = centredTitleSpan(width(), left, right, centredRowHint(_title).width());
        centred(_title, x, w);
    }
}
