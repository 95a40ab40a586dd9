#pragma once

#include "common/utils/convert/enum_lookup.h"

#include <QPointF>

enum class SwipeKind { none, upToDown, downToUp, leftToRight, rightToLeft };
QB_ENUM_NAMES(SwipeKind, none, upToDown, downToUp, leftToRight, rightToLeft)

// The swipe a drag ended with, from its release velocity in pixels per second: a direction wins
// only when its speed is more than 1.5 times the other one.
SwipeKind toSwipeKind(QPointF velocity);
