/*
 * Answers two questions for the theme: which brightness a theme mode stands for, and which palette
 * goes with it. A colour read goes from mode to brightness to palette, and only the two palette
 * objects outlive the call.
 */
#include "common/utils/theme/color_palette.h"

#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/platform_import/device_info_util.h"

Brightness ColorPalette::brightness() const {
    switch (_themeMode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
    // Leaves the switch so that the platform decides; light and dark return before the platform is
    // asked.
    case ThemeMode::system:
        break;
    }
    return systemBrightness();
}

Brightness ColorPalette::systemBrightness() {
    return DeviceInfoUtil::instance().isSystemBrightnessLight() ? Brightness::light : Brightness::dark;
}

const ColorPaletteBase& ColorPalette::colorPalette() const {
    return isDark() ? darkPalette() : lightPalette();
}

// Built on the first call and kept for the rest of the run, so callers may hold the reference.
const ColorPaletteBase& ColorPalette::lightPalette() {
    static const ColorPaletteLight palette;
    return palette;
}

const ColorPaletteBase& ColorPalette::darkPalette() {
    static const ColorPaletteDark palette;
    return palette;
}

QString getThemeModeText(ThemeMode mode) {
    static const struct {
        ThemeMode mode;
        KitTextPair text;
    } kTexts[] = {
        {ThemeMode::system, KitText::themeSystem},
        {ThemeMode::light, KitText::themeLight},
        {ThemeMode::dark, KitText::themeDark},
    };
    for (const auto& entry : kTexts) {
        if (entry.mode == mode) {
            return entry.text.text();
        }
    }
    // A mode without a table row gives a null string.
    return {};
}
