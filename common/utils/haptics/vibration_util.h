#pragma once

#include <functional>

// The click sound and haptic feedback of the keypad and the input bar. They play through the
// platform's sound and haptics service (a VibrationUtil::Player registered in the ServiceRegistry);
// the desktop has none, so there they do nothing.
class VibrationUtil {
public:
    enum class Feedback { clickSound, light, medium };
    struct Player {
        std::function<void(Feedback)> play;
    };

    // The system's click sound (every system that has a player).
    static void clickSound();
    // Light or medium haptic feedback, on Android and iOS only.
    static void light();
    static void medium();
};
