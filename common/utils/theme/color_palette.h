#pragma once

#include "common/utils/theme/color_palette_base.h"
#include "common/utils/config/theme_mode.h"

#include <QString>

// The theme's colour part: derives the brightness from the theme mode (and, in system mode, from the
// platform) and answers every palette colour name from the palette of that brightness. Decided anew
// at every read, so a change of mode or of the system brightness shows at the next rebuild.
class ColorPalette {
public:
    virtual ~ColorPalette() = default;

    ThemeMode themeMode() const { return _themeMode; }

    Brightness brightness() const;
    // Light when the platform reports a light system brightness, else dark.
    static Brightness systemBrightness();
    bool isLight() const { return brightness() == Brightness::light; }
    bool isDark() const { return brightness() == Brightness::dark; }

    // The dark palette when the brightness is dark, else the light palette.
    const ColorPaletteBase& colorPalette() const;
    static const ColorPaletteBase& lightPalette();
    static const ColorPaletteBase& darkPalette();

    QColor color(PaletteColor name) const { return colorPalette().color(name); }

#define QB_THEME_COLOR_READER(name) \
    QColor name() const { return colorPalette().name(); }
    QB_PALETTE_COLORS(QB_THEME_COLOR_READER)
#undef QB_THEME_COLOR_READER

protected:
    ThemeMode _themeMode = ThemeMode::system;
};

// The display name of a theme mode in the current language.
QString getThemeModeText(ThemeMode mode);
