/*
 * Plays a value from one end to the other on timers from the shared clock. The QVariantAnimation
 * is never started; it only interpolates and eases for the time it is handed. Each run gets a
 * timer of its own, which stop() discards.
 */
#include "common/ui/style/clock_animation.h"

#include "common/utils/runtime/clock.h"

#include <QPointF>
#include <QVariantAnimation>

ClockAnimation::ClockAnimation(QObject* parent) : QObject(parent), _animation(new QVariantAnimation(this)) {}

QEasingCurve ClockAnimation::fastOutSlowIn() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

void ClockAnimation::animate(const QVariant& from, const QVariant& to, int durationMs,
                             std::function<void(const QVariant&)> apply, QEasingCurve curve) {
    stop();
    _apply = std::move(apply);
    _animation->setStartValue(from);
    _animation->setEndValue(to);
    _animation->setEasingCurve(curve);
    _animation->setDuration(std::max(1, durationMs));
    // The animation object is reused, so its time goes back to the beginning before the new run.
    _animation->setCurrentTime(0);
    _startMs = Clock::instance().elapsedMs();
    if (_apply) {
        _apply(from);
    }
    if (durationMs <= 0) {
        if (_apply) {
            _apply(to);
        }
        return;
    }
    _timer = Clock::instance().createTimer(this);
    connect(_timer, &ClockTimer::timeout, this, &ClockAnimation::_frame);
    _timer->start(kFrameMs);
}

void ClockAnimation::_frame() {
    const qint64 elapsed = Clock::instance().elapsedMs() - _startMs;
    const int duration = _animation->duration();
    // Progress comes from the clock, not from counting frames, so late frames skip values instead
    // of prolonging the run. With 300 ms, a frame at 304 is held to 300 and applies the end value
    // exactly.
    _animation->setCurrentTime(int(std::min<qint64>(elapsed, duration)));
    if (_apply) {
        _apply(_animation->currentValue());
    }
    if (elapsed >= duration) {
        stop();
    }
}

void ClockAnimation::stop() {
    if (_timer != nullptr) {
        _timer->stop();
        // stop() also runs from _frame(), inside this timer's own signal, so the deletion must
        // wait.
        _timer->deleteLater();
        _timer = nullptr;
    }
}

bool ClockAnimation::isRunning() const {
    return _timer != nullptr && _timer->isActive();
}

QVariant ClockAnimation::currentValue() const {
    return _animation->currentValue();
}
