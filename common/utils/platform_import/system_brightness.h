#pragma once

// The operating system's brightness setting. Qt 6.4 has no colour-scheme query, so each system is
// asked its own way: Windows through the personalisation setting of the registry, other desktops
// through the lightness of the application palette the platform theme installed.
class SystemBrightness {
public:
    // True when the system's brightness setting is light.
    static bool isLight();
    // Remembers the palette the platform installed. The theme calls it before it replaces the
    // application palette with its own, so that "follow the system" still reads the system's.
    static void rememberSystemPalette();
    // Forgets the remembered palette (tests).
    static void forgetSystemPalette();
};
