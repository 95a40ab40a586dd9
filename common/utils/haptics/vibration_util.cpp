#include "common/utils/haptics/vibration_util.h"

#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

namespace {
void play(VibrationUtil::Feedback feedback) {
    if (const auto player = ServiceRegistry::instance().findShared<VibrationUtil::Player>(); player && player->play) {
        player->play(feedback);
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
