#include "common/utils/haptics/vibration_util.h"

#include "common/utils/platform_import/platform_util.h"

namespace {
VibrationUtil::Player& player() {
    static VibrationUtil::Player slot;
    return slot;
}

void play(VibrationUtil::Feedback feedback) {
    if (player()) {
        player()(feedback);
    }
}
}  // namespace

void VibrationUtil::clickSound() {
    play(Feedback::clickSound);
}

void VibrationUtil::light() {
    if (PlatformUtil::isNativeMobile()) {
        play(Feedback::light);
    }
}

void VibrationUtil::medium() {
    if (PlatformUtil::isNativeMobile()) {
        play(Feedback::medium);
    }
}

void VibrationUtil::setPlayer(Player slot) {
    player() = std::move(slot);
}
