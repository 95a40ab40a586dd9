#pragma once

#include <functional>

namespace media_backend {
class Click;
}

// The click sound and haptic feedback of the keypad and the input bar. A platform's sound and
// haptics service (a VibrationUtil::Player registered in the ServiceRegistry) plays them when there
// is one; without one the click sound comes from the media plugin's key click, and haptics do
// nothing.
class VibrationUtil {
public:
    enum class Feedback { clickSound, light, medium };
    struct Player {
        std::function<void(Feedback)> play;
    };

    // The system's click sound, on every system: silent where the machine has no audio output.
    static void clickSound();
    // Light or medium haptic feedback, on Android and iOS only.
    static void light();
    static void medium();

    // The key click that `clickSound` plays without a registered player; made on first use, null
    // without an application object or the media plugin.
    static media_backend::Click* keyClick();
};
