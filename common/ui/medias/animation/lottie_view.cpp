/*
 * Plays an animation by deriving the frame from elapsed clock time, not by counting timer ticks,
 * so late ticks skip frames instead of slowing the pace. play() moves the start time back to match
 * the current frame, _advance() turns elapsed time into a frame, and paintEvent() renders it.
 * _wanted remembers whether playing was asked for, so hiding can stop the timer and showing can
 * restart it.
 */
#include "common/ui/medias/animation/lottie_view.h"

#include "common/utils/runtime/clock.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

LottieView::LottieView(std::shared_ptr<LottieAnimation> animation, BoxFit fit, QWidget* parent)
    : QWidget(parent), _animation(std::move(animation)), _fit(fit), _timer(Clock::instance().createTimer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(_timer, &ClockTimer::timeout, this, &LottieView::_advance);
}

bool LottieView::isPlaying() const {
    return _timer->isActive();
}

void LottieView::play() {
    _wanted = true;
    if (!_animation || _animation->frameCount() <= 1) {
        return;
    }
    // Frame 15 at 30 per second puts the start 500 ms in the past, so playback goes on from there.
    _startedMs = Clock::instance().elapsedMs() - static_cast<qint64>(_frame * 1000.0 / _animation->frameRate());
    // At 30 per second a tick comes every 33 ms; 120 would give 8, raised to 10.
    _timer->start(std::max(10, static_cast<int>(std::lround(1000.0 / _animation->frameRate()))));
}

void LottieView::stop() {
    _wanted = false;
    _timer->stop();
}

void LottieView::setCornerRadius(double radius) {
    _radius = std::max(0.0, radius);
    update();
}

void LottieView::setFrameFilter(FrameFilter filter) {
    _filter = std::move(filter);
    update();
}

void LottieView::showEvent(QShowEvent*) {
    if (_wanted) {
        play();
    }
}

void LottieView::hideEvent(QHideEvent*) {
    // Paused while hidden; it goes on from the same frame when shown again.
    _timer->stop();
}

void LottieView::_advance() {
    if (!_animation) {
        return;
    }
    const qint64 elapsed = Clock::instance().elapsedMs() - _startedMs;
    // With 60 frames at 30 per second, 2500 ms gives 75, wrapped to frame 15.
    const int frame = static_cast<int>(elapsed * _animation->frameRate() / 1000.0) % _animation->frameCount();
    if (frame != _frame) {
        _frame = frame;
        update();
    }
}

QSize LottieView::sizeHint() const {
    return _animation ? _animation->size() : QSize(40, 40);
}

void LottieView::paintEvent(QPaintEvent*) {
    if (!_animation) {
        return;
    }
    const QRectF target = fittedRect(QSizeF(_animation->size()), QRectF(rect()), _fit);
    const qreal dpr = devicePixelRatioF();
    // Rendered in device pixels for sharpness: a 100x100 target at ratio 2 gives a 200x200 image.
    QImage frame = _animation->render(_frame, (target.size() * dpr).toSize());
    if (frame.isNull()) {
        return;
    }
    if (_filter) {
        frame = _filter(frame);
    }
    // Set after the filter, whose returned image need not carry the ratio; drawImage() then uses
    // the logical size.
    frame.setDevicePixelRatio(dpr);
    QPainter painter(this);
    if (_radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), _radius, _radius);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(rect());
    }
    painter.drawImage(target.topLeft(), frame);
}
