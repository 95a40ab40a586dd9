#pragma once

#include "common/utils/theme/color_palette_base.h"
#include "common/utils/theme/material_swatch.h"

#include <QColor>

// The colour roles of a theme, derived from a primary swatch the way Material derives a scheme.
struct ColorScheme {
    Brightness brightness = Brightness::light;
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;
    QColor error;
    QColor onError;

    // Material's derivation of a scheme from a primary swatch.
    static ColorScheme fromSwatch(const MaterialSwatch& swatch, Brightness brightness);
    // Whether text on `colour` should be light (dark colour) or dark (light colour).
    static Brightness estimateBrightnessForColor(const QColor& colour);

    bool operator==(const ColorScheme&) const = default;
};

// The theme description of one brightness: the palette's primary, disabled and card colours, and
// the scheme derived from the chosen swatch with the palette's background as its surface.
struct ThemeData {
    Brightness brightness = Brightness::light;
    QColor primaryColor;
    QColor primaryColorDark;
    QColor primaryColorLight;
    QColor disabledColor;
    QColor cardColor;
    ColorScheme colorScheme;

    bool operator==(const ThemeData&) const = default;
};
