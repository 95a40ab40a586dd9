#include "common/utils/theme/color_palette.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/platform_import/device_info_util.h"

Brightness ColorPalette::brightness() const {
    switch (_themeMode) {
    case ThemeMode::light:
        return Brightness::light;
    case ThemeMode::dark:
        return Brightness::dark;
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

const ColorPaletteBase& ColorPalette::lightPalette() {
    static const ColorPaletteLight palette;
    return palette;
}

const ColorPaletteBase& ColorPalette::darkPalette() {
    static const ColorPaletteDark palette;
    return palette;
}

QString getThemeModeText(ThemeMode mode) {
    const bool zh = LocaleMessages::isCurrentZh();
    switch (mode) {
    case ThemeMode::light:
        return zh ? QStringLiteral("亮色模式") : QStringLiteral("Light Mode");
    case ThemeMode::dark:
        return zh ? QStringLiteral("深色模式") : QStringLiteral("Dark Mode");
    case ThemeMode::system:
        break;
    }
    return zh ? QStringLiteral("跟随系统") : QStringLiteral("System");
}
