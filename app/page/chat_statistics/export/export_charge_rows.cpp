#include "app/page/chat_statistics/export/export_charge_rows.h"

#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "common/utils/theme/app_theme.h"

#include <qcoro/qcorosignal.h>

#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QStyleOptionViewItem>

#include <algorithm>

ExportChargeRows::ExportChargeRows(ChargeOverviewController* controller, QWidget* parent)
    : QWidget(parent),
      _model(new StatisticsListModel(controller, this)),
      _card(new StatisticalListItemCard(_model, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A new theme or font scale: the cards take their colours and sizes anew.
    AppTheme::listen(this, [this] { reload(); });
    // The category icons and member pictures arrive after the first paint.
    _card->images().onLoaded = [self = QPointer<ExportChargeRows>(this)] {
        if (self) {
            self->update();
            if (!self->_card->images().loading()) {
                Q_EMIT self->picturesSettled();
            }
        }
    };
    reload();
}

void ExportChargeRows::reload() {
    // The cards read the ledger (its categories in the screen's language, its members) and the
    // view's sizes as the statistics list's do.
    _card->refresh(this);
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
    _card->refresh(this);
    _measure();  // the cards' heights may follow the width
}

QCoro::Task<void> ExportChargeRows::loadAllPictures(int timeoutMs) {
    // A paint of every row that draws nowhere: the rows ask for their pictures as they paint.
    {
        QPicture nowhere;
        QPainter painter(&nowhere);
        _paintRows(painter, 0, rowCount());
    }
    if (_card->images().loading()) {
        co_await qCoro(this, &ExportChargeRows::picturesSettled, std::chrono::milliseconds(timeoutMs));
    }
}

void ExportChargeRows::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    // The first row reaching into the area, then on until a row starts below it.
    const auto first = std::upper_bound(_tops.begin(), _tops.end(), area.top());
    const int from = std::max(0, int(first - _tops.begin()) - 1);
    const auto last = std::upper_bound(_tops.begin(), _tops.end(), area.bottom());
    _paintRows(painter, from, std::min(rowCount(), int(last - _tops.begin())));
}

void ExportChargeRows::_paintRows(QPainter& painter, int from, int to) {
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.widget = this;
    for (int row = from; row < to; ++row) {
        option.rect = QRect(0, _tops[std::size_t(row)], width(), _tops[std::size_t(row) + 1] - _tops[std::size_t(row)]);
        _card->paint(&painter, option, _model->index(row));
    }
}
