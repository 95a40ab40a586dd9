#include "common/utils/haptics/vibration_util.h"
#include "tests/common/utils/platform_import/os_scope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Feedback = VibrationUtil::Feedback;

TEST(VibrationUtil, HapticsOnlyOnPhones) {
    std::vector<Feedback> played;
    VibrationUtil::setPlayer([&played](Feedback f) { played.push_back(f); });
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
    VibrationUtil::setPlayer({});
    OsScope os("ios");
    VibrationUtil::light();  // no service installed: nothing happens, nothing fails
    VibrationUtil::clickSound();
}

}  // namespace
