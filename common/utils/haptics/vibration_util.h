#pragma once

#include <functional>

// The click sound and haptic feedback of the keypad and the input bar. They play through the
// platform's sound and haptics service; the desktop has none, so there they do nothing.
class VibrationUtil {
public:
    enum class Feedback { clickSound, light, medium };
    using Player = std::function<void(Feedback)>;

    // The system's click sound (every system that has a player).
    static void clickSound();
    // Light or medium haptic feedback, on Android and iOS only.
    static void light();
    static void medium();

    // The platform's sound and haptics service; empty on the desktop.
    static void setPlayer(Player player);
};
