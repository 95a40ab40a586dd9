#include "common/utils/haptics/vibration_util.h"
#include "common/utils/media_backend/media_backend.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>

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

// Without a platform player the desktop clicks through the media plugin: the click sound loads, and
// playing it never fails, with or without an audio output (a machine without one stays silent).
TEST(VibrationUtil, TheDesktopClicksWithTheMediaPluginsSound) {
    OsScope os("linux");
    VibrationUtil::clickSound();
    media_backend::Click* click = VibrationUtil::keyClick();
    ASSERT_NE(click, nullptr) << "the media plugin gives no key click";
    EXPECT_EQ(VibrationUtil::keyClick(), click);
    QElapsedTimer waited;
    waited.start();
    while (!click->isLoaded() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(click->isLoaded());
    for (int i = 0; i < 3; ++i) {
        VibrationUtil::clickSound();
        QCoreApplication::processEvents();
    }
}

}  // namespace
