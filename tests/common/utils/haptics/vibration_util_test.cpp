#include "common/utils/haptics/vibration_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Feedback = VibrationUtil::Feedback;

TEST(VibrationUtil, HapticsOnlyOnPhones) {
    std::vector<Feedback> played;
    std::optional<ScopedService<VibrationUtil::Player>> player(
        std::in_place, std::make_shared<VibrationUtil::Player>(VibrationUtil::Player{[&played](Feedback f) { played.push_back(f); }}));
    {
        OsScope os("windows");
        VibrationUtil::light();
        VibrationUtil::medium();
        VibrationUtil::clickSound();
        EXPECT_EQ(played, std::vector<Feedback>{Feedback::clickSound});
    }
    played.clear();
    {
        OsScope os("android");
        VibrationUtil::light();
        VibrationUtil::medium();
        VibrationUtil::clickSound();
        EXPECT_EQ(played, (std::vector<Feedback>{Feedback::light, Feedback::medium, Feedback::clickSound}));
    }
    player.reset();
    OsScope os("ios");
    VibrationUtil::light();  // no service installed: nothing happens, nothing fails
    VibrationUtil::clickSound();
}

}  // namespace
