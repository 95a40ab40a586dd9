/*
 * Sends each feedback request to the player found in the service registry at the moment of the
 * call, so a change of player takes effect on the next request. The click alone has a second
 * route, a key click made on demand by the media plugin; the haptic calls stop at the platform
 * check before the registry is asked.
 */
#include "common/utils/haptics/vibration_util.h"

#include "common/utils/media_backend/media_backend.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>

namespace {

std::shared_ptr<VibrationUtil::Player> registeredPlayer() {
    auto player = ServiceRegistry::instance().findShared<VibrationUtil::Player>();
    // A player whose function is unset counts as absent, since calling an empty std::function
    // throws.
    return player && player->play ? player : nullptr;
}

void play(VibrationUtil::Feedback feedback) {
    if (const auto player = registeredPlayer()) {
        player->play(feedback);
    }
}

}  // namespace

media_backend::Click* VibrationUtil::keyClick() {
    // Made on the first click and kept for the whole run: the sound plays on after its caller
    // has gone, and the media plugin is never unloaded.
    static media_backend::Click* click = nullptr;
    static bool made = false;
    if (!made && QCoreApplication::instance() != nullptr) {
        // Set before the plugin is asked, so a missing plugin or a null result is final. A call
        // before the application object exists leaves it false, and a later call can still
        // succeed.
        made = true;
        if (const media_backend::Api* api = media_backend::api(); api != nullptr && api->makeClick != nullptr) {
            click = api->makeClick().release();
        }
    }
    return click;
}

void VibrationUtil::clickSound() {
    if (const auto player = registeredPlayer()) {
        player->play(Feedback::clickSound);
    } else if (media_backend::Click* click = keyClick()) {
        click->play();
    }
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
