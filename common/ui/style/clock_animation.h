#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class ClockTimer;
class QVariantAnimation;

// A QVariantAnimation driven by the clock seam instead of Qt's animation timer: every frame sets
// its current time from the clock, so a test's fake clock moves it exactly as it moves the timers
// of the rules around it.
class ClockAnimation : public QObject {
    Q_OBJECT
public:
    explicit ClockAnimation(QObject* parent = nullptr);

    // The standard fast-out-slow-in curve: a cubic with control points (0.4, 0) and (0.2, 1).
    static QEasingCurve fastOutSlowIn();

    // Moves from `from` to `to` over `durationMs`, calling `apply` with each value (first with
    // `from`, last with `to`). A running movement is replaced.
    void animate(const QVariant& from, const QVariant& to, int durationMs, std::function<void(const QVariant&)> apply,
                 QEasingCurve curve = fastOutSlowIn());
    void stop();
    bool isRunning() const;
    QVariant currentValue() const;

    static constexpr int kFrameMs = 16;

private:
    void _frame();

    QVariantAnimation* _animation;
    QPointer<ClockTimer> _timer;
    qint64 _startMs = 0;
    std::function<void(const QVariant&)> _apply;
};
