#pragma once

#include "common/utils/theme/style_names.h"

#include <QColor>

enum class Brightness { light, dark };

// The colour names every palette gives, in table order. Declared once so that the palettes, the
// theme's readers and the look-up by name cannot drift apart.
#define QB_PALETTE_COLORS(X) \
    X(c_primary)             \
    X(c_primaryDark)         \
    X(c_primaryLight)        \
    X(c_disabled)            \
    X(c_background)          \
    X(c_card)                \
    X(c_appBar_bg)           \
    X(c_bg_grayF2)           \
    X(c_bg_white)            \
    X(c_white)               \
    X(c_black100)            \
    X(c_black80)             \
    X(c_black60)             \
    X(c_black40)             \
    X(c_black20)             \
    X(c_grayF0)              \
    X(c_grayF2)              \
    X(c_grayDE)              \
    X(c_grayCC)              \
    X(c_icon_gray)           \
    X(c_blue1)               \
    X(c_blue12)              \
    X(c_red)                 \
    X(c_yellow)              \
    X(c_yellow12)            \
    X(c_gd1_yellow1)         \
    X(c_gd1_yellow2)         \
    X(c_gd2_yellow1)         \
    X(c_gd2_yellow2)

// The palette colours by compiled name; also the backgrounds a widget can take from the theme.
QB_STYLE_NAMES(PaletteColor, QB_PALETTE_COLORS)

struct ColorPaletteValues {
#define QB_PALETTE_FIELD(name) QColor name;
    QB_PALETTE_COLORS(QB_PALETTE_FIELD)
#undef QB_PALETTE_FIELD
};

// The named colours of one brightness. Screens ask the theme for a name and get the value of the
// palette in force, so light and dark looks follow from one set of names.
class ColorPaletteBase {
public:
    virtual ~ColorPaletteBase() = default;

    virtual Brightness brightness() const = 0;

#define QB_PALETTE_READER(name) \
    const QColor& name() const { return _values.name; }
    QB_PALETTE_COLORS(QB_PALETTE_READER)
#undef QB_PALETTE_READER

    const QColor& color(PaletteColor name) const;

protected:
    explicit ColorPaletteBase(ColorPaletteValues values) : _values(std::move(values)) {}

private:
    ColorPaletteValues _values;
};

class ColorPaletteLight : public ColorPaletteBase {
public:
    ColorPaletteLight();
    Brightness brightness() const override { return Brightness::light; }
};

class ColorPaletteDark : public ColorPaletteBase {
public:
    ColorPaletteDark();
    Brightness brightness() const override { return Brightness::dark; }
};
