#include "common/ui/router/page_slide.h"

#include "common/ui/style/clock_animation.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

PageSlide::PageSlide(QWidget* stack, QPixmap before, Direction direction, PageTransition edge, int durationMs,
                     std::function<QPixmap()> takePicture)
    : QWidget(stack),
      _before(std::move(before)),
      _direction(direction),
      _edge(edge),
      _durationMs(durationMs),
      _takePicture(std::move(takePicture)),
      _animation(new ClockAnimation(this)) {
    setObjectName(QStringLiteral("pageSlide"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(stack->rect());
}

void PageSlide::start() {
    // Until the picture after is there, the one before stands (both slides start from it).
    show();
    raise();
    Q_EMIT raised();
    QTimer::singleShot(0, this, [this] {
        if (_progress < 0) {
            return;
        }
        _takeAfter();
        const QEasingCurve curve(_direction == Direction::in ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
        _animation->animate(0.0, 1.0, _durationMs, [this](const QVariant& value) {
            if (_progress < 0) {
                return;
            }
            _progress = value.toDouble();
            update();
            if (_progress >= 1.0) {
                finish();
            }
        }, curve);
    });
}

void PageSlide::_takeAfter() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    hide();
    QPixmap after = _takePicture ? _takePicture() : parentWidget()->grab();
    show();
    raise();
    Q_EMIT raised();
    // In: the new page comes over the old one. Out: the old page leaves the one below.
    _under = _direction == Direction::in ? _before : after;
    _over = _direction == Direction::in ? after : _before;
}

void PageSlide::finish() {
    if (_progress < 0) {
        return;
    }
    _progress = -1;
    _animation->stop();
    hide();
    deleteLater();
}

double PageSlide::offset() const {
    const double span = _edge == PageTransition::fromBottom ? height() : width();
    const double p = std::clamp(_progress, 0.0, 1.0);
    return _direction == Direction::in ? (1 - p) * span : p * span;
}

void PageSlide::paintEvent(QPaintEvent*) {
    if (_progress < 0) {
        return;
    }
    QPainter painter(this);
    if (_over.isNull()) {
        painter.drawPixmap(QPointF(0, 0), _before);
        return;
    }
    const double offset = this->offset();
    if (_edge == PageTransition::fromBottom) {
        // The page below stays where it is and dims a little as the one on top rises over it.
        const double h = std::max(1.0, double(height()));
        painter.drawPixmap(QPointF(0, 0), _under);
        painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * 0.15 * (1 - offset / h)))));
        QLinearGradient edge(0, offset - 8, 0, offset);
        edge.setColorAt(0, QColor(0, 0, 0, 0));
        edge.setColorAt(1, QColor(0, 0, 0, 40));
        painter.fillRect(QRectF(0, offset - 8, width(), 8), edge);
        painter.drawPixmap(QPointF(0, offset), _over);
        return;
    }
    const double w = width();
    // The page below drifts a third of the way, as it does on phones, and dims under the one on top.
    const double drift = (_direction == Direction::in ? _progress : 1 - _progress) * w / 3;
    painter.drawPixmap(QPointF(-drift, 0), _under);
    const double shade = 0.15 * (1 - offset / std::max(1.0, w));
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(255 * shade))));
    // A soft edge where the top page lies on the one below.
    QLinearGradient edge(offset - 8, 0, offset, 0);
    edge.setColorAt(0, QColor(0, 0, 0, 0));
    edge.setColorAt(1, QColor(0, 0, 0, 40));
    painter.fillRect(QRectF(offset - 8, 0, 8, height()), edge);
    painter.drawPixmap(QPointF(offset, 0), _over);
}
