/*
 * Fills the colour tables of the light and dark palettes and looks colours up by their compiled
 * name. Each palette constructor takes a complete set of values from its builder function, and the
 * base class keeps it with no setter, so a palette does not change once built. Both builders have
 * to assign every name in QB_PALETTE_COLORS, because a field left out would stay an invalid QColor
 * and nothing here would report it.
 */
#include "common/utils/theme/color_palette_base.h"

#include "common/utils/theme/color_util.h"

namespace {

// 100 percent gives alpha 255, so the colour hides whatever lies beneath it.
QColor opaque(quint32 rgb) {
    return ColorUtil::opacityColor(rgb, 100);
}

// Text and icon shades are black at falling opacity in the light palette and white at the same
// opacities in the dark one.
ColorPaletteValues lightValues() {
    ColorPaletteValues v;
    v.c_primary = opaque(0x6200EE);
    v.c_primaryDark = opaque(0x3700B3);
    v.c_primaryLight = opaque(0x9E47FF);
    // The primary colour at 20 percent: 20 * 255 / 100 gives alpha 51, so the background shows
    // through.
    v.c_disabled = ColorUtil::opacityColor(0x6200EE, 20);
    v.c_appBar_bg = opaque(0xF2F2F2);
    v.c_bg_grayF2 = opaque(0xF2F2F2);
    v.c_bg_white = opaque(0xFFFFFF);
    v.c_white = opaque(0xFFFFFF);
    v.c_black100 = ColorUtil::opacityColor(0x000000, 100);
    v.c_black80 = ColorUtil::opacityColor(0x000000, 80);
    v.c_black60 = ColorUtil::opacityColor(0x000000, 60);
    v.c_black40 = ColorUtil::opacityColor(0x000000, 40);
    v.c_black20 = ColorUtil::opacityColor(0x000000, 20);
    v.c_grayF0 = opaque(0xF0F0F0);
    v.c_grayF2 = opaque(0xF2F2F2);
    v.c_grayDE = opaque(0xDEDEDE);
    v.c_grayCC = opaque(0xCCCCCC);
    v.c_icon_gray = opaque(0x9B9A95);
    v.c_blue1 = opaque(0x6E8BFF);
    v.c_blue12 = ColorUtil::opacityColor(0x6E8BFF, 12);
    v.c_red = opaque(0xF62323);
    v.c_yellow12 = ColorUtil::opacityColor(0xFECE00, 12);
    v.c_gd1_yellow1 = opaque(0xFFE900);
    v.c_gd1_yellow2 = opaque(0xFECE00);
    v.c_gd2_yellow1 = ColorUtil::opacityColor(0xFFE900, 50);
    v.c_gd2_yellow2 = ColorUtil::opacityColor(0xFECE00, 50);
    // These last three names copy fields set above, so they must stay below their sources; moved
    // up, they would copy an invalid colour.
    v.c_background = v.c_grayF0;
    v.c_card = v.c_white;
    v.c_yellow = v.c_gd1_yellow2;
    return v;
}

ColorPaletteValues darkValues() {
    ColorPaletteValues v;
    v.c_primary = opaque(0x121212);
    v.c_primaryDark = opaque(0x000000);
    v.c_primaryLight = opaque(0x383838);
    v.c_disabled = ColorUtil::opacityColor(0x121212, 20);
    v.c_appBar_bg = opaque(0x111111);
    v.c_bg_grayF2 = opaque(0x111111);
    v.c_bg_white = opaque(0x181818);
    v.c_white = opaque(0x1C1C1C);
    // The c_black names hold white here, so text that asks for c_black80 stays readable on the
    // dark backgrounds without asking for the brightness.
    v.c_black100 = ColorUtil::opacityColor(0xFFFFFF, 100);
    v.c_black80 = ColorUtil::opacityColor(0xFFFFFF, 80);
    v.c_black60 = ColorUtil::opacityColor(0xFFFFFF, 60);
    v.c_black40 = ColorUtil::opacityColor(0xFFFFFF, 40);
    v.c_black20 = ColorUtil::opacityColor(0xFFFFFF, 20);
    v.c_grayF0 = opaque(0x2C2C2C);
    v.c_grayF2 = opaque(0x2F2F2F);
    v.c_grayDE = opaque(0x505050);
    v.c_grayCC = opaque(0x9B9B9B);
    v.c_icon_gray = opaque(0xECEBE2);
    v.c_blue1 = opaque(0x4E74D4);
    v.c_blue12 = ColorUtil::opacityColor(0x4E74D4, 12);
    v.c_red = opaque(0xCD2525);
    v.c_yellow12 = ColorUtil::opacityColor(0xD8BF54, 12);
    v.c_gd1_yellow1 = opaque(0xD6B110);
    v.c_gd1_yellow2 = opaque(0xD8BF54);
    v.c_gd2_yellow1 = ColorUtil::opacityColor(0xD6B110, 50);
    v.c_gd2_yellow2 = ColorUtil::opacityColor(0xD8BF54, 50);
    v.c_background = v.c_grayF0;
    v.c_card = v.c_white;
    // Takes the first gradient yellow, where the light palette takes the second, so the two
    // builders are not line-by-line copies of each other.
    v.c_yellow = v.c_gd1_yellow1;
    return v;
}

}  // namespace

// The cases are generated from the same list as the enum and the fields, so a name added to
// QB_PALETTE_COLORS gets its case here by itself. The reference points into the palette and lives
// as long as it does.
const QColor& ColorPaletteBase::color(PaletteColor name) const {
    switch (name) {
#define QB_PALETTE_CASE(field)   \
    case PaletteColor::field:    \
        return _values.field;
        QB_PALETTE_COLORS(QB_PALETTE_CASE)
#undef QB_PALETTE_CASE
    }
    // Reached only by a value outside the enum, for instance one cast from an integer.
    return _values.c_black80;
}

ColorPaletteLight::ColorPaletteLight() : ColorPaletteBase(lightValues()) {}

ColorPaletteDark::ColorPaletteDark() : ColorPaletteBase(darkValues()) {}
