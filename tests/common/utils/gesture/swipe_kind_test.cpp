/*
 * Pins how a release velocity becomes a swipe direction: {300, 190} still counts as horizontal,
 * {300, 250} is too slanted for either axis, and negative y points upwards.
 */
#include "common/utils/gesture/swipe_kind.h"

#include <gtest/gtest.h>

namespace {

TEST(SwipeKind, FromReleaseVelocity) {
    const std::vector<std::pair<QPointF, SwipeKind>> cases = {
        {{300, 190}, SwipeKind::leftToRight}, {{300, 250}, SwipeKind::none},
        {{0, -500}, SwipeKind::downToUp},     {{0, 0}, SwipeKind::none},
        {{-400, 10}, SwipeKind::rightToLeft}, {{20, 400}, SwipeKind::upToDown},
    };
    for (const auto& [velocity, kind] : cases) {
        EXPECT_EQ(toSwipeKind(velocity), kind) << velocity.x() << "," << velocity.y();
    }
}

}  // namespace
