/*
 * Picks the dominant axis, with y growing downward: (300, 100) gives leftToRight, while (120, 100)
 * and zero velocity give none.
 */
#include "common/utils/gesture/swipe_kind.h"

#include <cmath>

SwipeKind toSwipeKind(QPointF velocity) {
    const double vx = velocity.x();
    const double vy = velocity.y();
    if (std::abs(vx) > 1.5 * std::abs(vy)) {
        return vx > 0 ? SwipeKind::leftToRight : SwipeKind::rightToLeft;
    }
    if (std::abs(vy) > 1.5 * std::abs(vx)) {
        return vy > 0 ? SwipeKind::upToDown : SwipeKind::downToUp;
    }
    return SwipeKind::none;
}
