#include "common/ui/router/page_slide.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

#include <cmath>

PageSlide::PageSlide(QWidget* stack, QPixmap before, Direction direction, int durationMs)
    : QWidget(stack), _before(std::move(before)), _direction(direction) {
    setObjectName(QStringLiteral("pageSlide"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    _animation.setDuration(durationMs);
    _animation.setStartValue(0.0);
    _animation.setEndValue(1.0);
    _animation.setEasingCurve(direction == Direction::in ? QEasingCurve::OutCubic : QEasingCurve::InOutCubic);
    connect(&_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        _progress = value.toDouble();
        update();
    });
    connect(&_animation, &QVariantAnimation::finished, this, &PageSlide::finish);
    setGeometry(stack->rect());
}

void PageSlide::start() {
    // Until the picture after is there, the one before stands (both slides start from it).
    show();
    raise();
    QTimer::singleShot(0, this, [this] {
        if (_progress < 0) {
            return;
        }
        _takeAfter();
        _animation.start();
    });
}

void PageSlide::_takeAfter() {
    QWidget* stack = parentWidget();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    hide();
    QPixmap after = stack->grab();
    show();
    raise();
    // In: the new page comes over the old one. Out: the old page leaves the one below.
    _under = _direction == Direction::in ? _before : after;
    _over = _direction == Direction::in ? after : _before;
}

void PageSlide::finish() {
    if (_progress < 0) {
        return;
    }
    _progress = -1;
    _animation.stop();
    hide();
    deleteLater();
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
    const double w = width();
    // How far the top picture is from its place at the left edge.
    const double offset = _direction == Direction::in ? (1 - _progress) * w : _progress * w;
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
