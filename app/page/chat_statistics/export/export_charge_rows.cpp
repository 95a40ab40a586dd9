#include "app/page/chat_statistics/export/export_charge_rows.h"

#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <algorithm>

ExportChargeRows::ExportChargeRows(ChargeOverviewController* controller, QWidget* parent)
    : QWidget(parent),
      _model(new StatisticsListModel(controller, this)),
      _card(new StatisticalListItemCard(_model, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    reload();
}

void ExportChargeRows::reload() {
    _model->reload();
    _measure();
}

int ExportChargeRows::rowCount() const {
    return _model->rowCount();
}

void ExportChargeRows::_measure() {
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    option.rect = QRect(0, 0, std::max(width(), 1), 0);
    const int rows = _model->rowCount();
    _tops.assign(1, 0);
    _tops.reserve(std::size_t(rows) + 1);
    for (int row = 0; row < rows; ++row) {
        _tops.push_back(_tops.back() + _card->sizeHint(option, _model->index(row)).height());
    }
    setFixedHeight(_tops.back());
    update();
}

QSize ExportChargeRows::sizeHint() const {
    return {360, _tops.back()};
}

void ExportChargeRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _measure();  // the cards' heights may follow the width
}

void ExportChargeRows::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    // The first row reaching into the area, then on until a row starts below it.
    auto first = std::upper_bound(_tops.begin(), _tops.end(), area.top());
    int row = std::max(0, int(first - _tops.begin()) - 1);
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    for (; row < rowCount() && _tops[std::size_t(row)] <= area.bottom(); ++row) {
        option.rect = QRect(0, _tops[std::size_t(row)], width(), _tops[std::size_t(row) + 1] - _tops[std::size_t(row)]);
        _card->paint(&painter, option, _model->index(row));
    }
}
