/*
 * Builds a set of colour roles from one swatch and a brightness. Content on the primary and
 * secondary colours is white or black according to the luminance of each, while the surface and
 * error pairs depend on the requested brightness alone.
 */
#include "common/utils/theme/theme_data.h"

#include "common/utils/theme/color_util.h"

Brightness ColorScheme::estimateBrightnessForColor(const QColor& colour) {
    const double luminance = ColorUtil::relativeLuminance(colour);
    // Contrast against white and against black meet where (L + 0.05)^2 = 0.15.
    constexpr double kThreshold = 0.15;
    // Luminance 0.5 gives 0.55 squared, 0.3025, which is light; 0.2 gives 0.0625, which is dark. A
    // value exactly at the threshold counts as dark.
    return (luminance + 0.05) * (luminance + 0.05) > kThreshold ? Brightness::light : Brightness::dark;
}

ColorScheme ColorScheme::fromSwatch(const MaterialSwatch& swatch, Brightness brightness) {
    const bool isDark = brightness == Brightness::dark;
    const bool primaryIsDark = estimateBrightnessForColor(swatch.primary()) == Brightness::dark;
    // Material's teal accent 200 is the secondary colour of every dark scheme.
    const QColor secondary = isDark ? QColor::fromRgb(0xFF64FFDA) : swatch.primary();
    // Judged apart from the primary, because a dark scheme's secondary does not come from the
    // swatch and may need the opposite content colour.
    const bool secondaryIsDark = estimateBrightnessForColor(secondary) == Brightness::dark;
    const QColor white = Qt::white;
    const QColor black = Qt::black;

    ColorScheme scheme;
    scheme.brightness = brightness;
    scheme.primary = swatch.primary();
    scheme.onPrimary = primaryIsDark ? white : black;
    scheme.secondary = secondary;
    scheme.onSecondary = secondaryIsDark ? white : black;
    scheme.surface = isDark ? QColor::fromRgb(0xFF424242) : white;     // grey 800
    scheme.onSurface = isDark ? white : black;
    scheme.background = isDark ? QColor::fromRgb(0xFF616161) : swatch.shade(200);  // grey 700
    scheme.onBackground = primaryIsDark ? white : black;
    scheme.error = QColor::fromRgb(0xFFD32F2F);  // red 700
    scheme.onError = isDark ? black : white;
    return scheme;
}
