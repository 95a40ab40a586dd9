/*
 * Shows a placeholder with a turning ring, waits for a task in a coroutine, then swaps in the
 * result or a failure text. The constructor fills the row for the pending state and starts _await,
 * which sets the state and calls _show when the wait ends. _show empties and refills the same row
 * layout, so each change replaces the whole content. AsyncText is this with a builder that makes
 * labels.
 */
#include "common/ui/views/async_widget.h"

#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// The turning ring; it turns only for the eye.
class Spinner : public QWidget {
public:
    // At least 4 pixels, so the 1-pixel inset in the painting still leaves an arc to draw.
    Spinner(double size, QColor color) : _color(color) {
        const int side = std::max(4, qRound(size));
        setFixedSize(side, side);
        auto* spin = new QVariantAnimation(this);
        spin->setStartValue(0);
        spin->setEndValue(360);
        spin->setDuration(1000);
        spin->setLoopCount(-1);
        // 0 to 360 degrees in one second, repeated without end; the start and end look the same,
        // so the loop has no visible jump.
        connect(spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            _angle = v.toInt();
            update();
        });
        spin->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap));
        // Angles count in sixteenths of a degree, positive being anticlockwise. The negated start
        // turns the ring clockwise, and a span of 270 leaves a quarter open. The inset of 1 is
        // half the pen width and keeps the stroke inside the square.
        painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), -_angle * 16, 270 * 16);
    }

private:
    QColor _color;
    int _angle = 0;
};

}  // namespace

AsyncWidget::AsyncWidget(QCoro::Task<QVariant> future, Builder builder, AsyncWidgetLoadingWrapper loading,
                         QWidget* parent)
    : QWidget(parent), _builder(std::move(builder)), _loading(loading) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Comes before the wait starts: a task that is already done may run on to its result at once,
    // and the pending content must not replace that.
    _show(_builder ? _builder(AsyncWidgetState::init, QVariant()) : nullptr, true);
    startGuarded(_await(std::move(future)), QStringLiteral("AsyncWidget"));
}

QCoro::Task<void> AsyncWidget::_await(QCoro::Task<QVariant> future) {
    // Taken before the wait and kept in the coroutine's own frame, since the widget may be deleted
    // while the value is pending.
    const LifeToken life = _life.token();
    QVariant value;
    // Carries the failure out of the handler, so both outcomes pass the same life check before a
    // member is touched.
    bool failed = false;
    try {
        value = co_await std::move(future);
    } catch (const std::exception& error) {
        failed = true;
        Log::w(QStringLiteral("AsyncWidget: ") + QString::fromUtf8(error.what()));
    }
    life.check();
    if (failed) {
        _state = AsyncWidgetState::failed;
        auto* label = new QLabel(KitText::loadFailed.text());
        WidgetStyle::setTextStyle(label, TextStyleName::f_12_black40);
        _show(label, false);
        co_return;
    }
    _state = AsyncWidgetState::success;
    _show(_builder ? _builder(AsyncWidgetState::success, value) : nullptr, false);
}

void AsyncWidget::_show(QWidget* content, bool pending) {
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Spacers have no widget and just go; deleting a layout item does not delete its widget, which
    // is why the widget is handled apart.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater waits for the event loop, so the old content is hidden now and does not
            // show beside the new.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    _content = content;
    _spinner = nullptr;
    if (content != nullptr) {
        row->addWidget(content);
    }
    if (pending) {
        row->addSpacing(qRound(_loading.size));
        _spinner = new Spinner(_loading.size, _loading.color);
        row->addWidget(_spinner, 0, Qt::AlignVCenter);
    }
    // The stretch takes the spare width and keeps the content at the start of the row.
    row->addStretch(1);
}

// The style gives the ring its measure too: a font size of 12 makes a 12-pixel gap and a 12-pixel
// ring in the text's colour.
AsyncText::AsyncText(QCoro::Task<QVariant> future, TextStyleName style, QWidget* parent)
    : AsyncWidget(
          std::move(future),
          [style](AsyncWidgetState state, const QVariant& value) {
              // Nothing stands in for the text while it is pending; the ring says enough.
              auto* label = new QLabel(state == AsyncWidgetState::success ? value.toString() : QString());
              WidgetStyle::setTextStyle(label, style);
              return label;
          },
          {KitStyle::text(style).fontSize, KitStyle::text(style).color}, parent) {}
