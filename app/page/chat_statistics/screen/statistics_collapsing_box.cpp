#include "app/page/chat_statistics/screen/statistics_collapsing_box.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

StatisticsCollapsingBox::StatisticsCollapsingBox(QWidget* content, QWidget* parent)
    : QWidget(parent), _content(content) {
    _content->setParent(this);
    // A header that grows or shrinks (the balance line, another language) is placed again.
    _content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    _place();
}

// Departure: sized by its content, not a fixed 190: a fixed height cuts the header's last line once its texts grow.
int StatisticsCollapsingBox::range() const {
    const int width = this->width() > 0 ? this->width() : _content->sizeHint().width();
    return _content->hasHeightForWidth() ? _content->heightForWidth(width) : _content->sizeHint().height();
}

QSize StatisticsCollapsingBox::sizeHint() const {
    return {_content->sizeHint().width(), std::max(0, range() - _offset)};
}

void StatisticsCollapsingBox::setOffset(int offset) {
    offset = std::clamp(offset, 0, range());
    if (offset == _offset) {
        return;
    }
    _offset = offset;
    _place();
}

void StatisticsCollapsingBox::watch(QAbstractScrollArea* area) {
    area->viewport()->installEventFilter(this);
}

bool StatisticsCollapsingBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _content && event->type() == QEvent::LayoutRequest) {
        _place();
    }
    if (event->type() != QEvent::Wheel || watched == _content) {
        return QWidget::eventFilter(watched, event);
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    // Pixels where the device gives them; otherwise a notch (120) moves 60 px, about three lines.
    const int dy = wheel->pixelDelta().isNull() ? wheel->angleDelta().y() / 2 : wheel->pixelDelta().y();
    auto* area = qobject_cast<QAbstractScrollArea*>(watched->parent());
    const bool pageAtTop = area == nullptr || area->verticalScrollBar()->value() == area->verticalScrollBar()->minimum();
    if ((dy < 0 && _offset < range()) || (dy > 0 && _offset > 0 && pageAtTop)) {
        setOffset(_offset - dy);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void StatisticsCollapsingBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _place();
}

void StatisticsCollapsingBox::_place() {
    const int full = range();
    _offset = std::min(_offset, full);
    _content->setGeometry(0, -_offset, width(), full);
    setFixedHeight(full - _offset);
}
