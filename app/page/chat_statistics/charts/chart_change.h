#pragma once

#include "common/ui/style/clock_animation.h"

#include <QEasingCurve>

#include <functional>

// Runs `apply` with the progress of a chart's change, 0 to 1 over `durationMs`, linearly; `move` is
// the chart's animation, made on first use as a child of `owner`, and a running change is replaced.
inline void runChartChange(QObject* owner, ClockAnimation*& move, int durationMs, std::function<void(double)> apply) {
    if (move == nullptr) {
        move = new ClockAnimation(owner);
    }
    move->animate(
        0.0, 1.0, durationMs, [apply = std::move(apply)](const QVariant& value) { apply(value.toDouble()); },
        QEasingCurve(QEasingCurve::Linear));
}
