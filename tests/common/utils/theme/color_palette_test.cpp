/*
 * Checks the two fixed colour palettes value by value, the choice between them, and the names of
 * the theme modes. A ColorPalette holds a mode and hands each colour request to the light or the
 * dark palette; in system mode the platform's brightness decides. The palettes are shared objects
 * reached by reference, so the tests can compare them by address as well as by content. Language
 * and system brightness are set through calls outside the palette objects, so each test sets the
 * one it relies on first.
 */
#include "common/utils/locale/locale_messages.h"
#include "common/utils/theme/color_palette.h"
#include "tests/common/utils/theme/theme_fixture.h"

#include <gtest/gtest.h>

namespace {

// Sets the inherited mode directly, so the choice of palette can be tested without a swatch,
// preferences or listeners.
struct ModePalette : ColorPalette {
    explicit ModePalette(ThemeMode mode) { _themeMode = mode; }
};

}  // namespace

// Colours are written as AARRGGBB. Alphas made from a percentage are rounded down: 12 percent of
// 255 is 30.6, hence 1E in c_blue12. The rows must stand in the order in which allStyles lists the
// PaletteColor values, since both are walked with one index; a new colour needs its row at the
// same position.
TEST(ColorPaletteTest, LightAndDarkPalettesGiveTheTableValues) {
    const struct {
        const char* name;
        const char* light;
        const char* dark;
    } table[] = {
        {"c_primary", "FF6200EE", "FF121212"},    {"c_primaryDark", "FF3700B3", "FF000000"},
        {"c_primaryLight", "FF9E47FF", "FF383838"}, {"c_disabled", "336200EE", "33121212"},
        {"c_background", "FFF0F0F0", "FF2C2C2C"}, {"c_card", "FFFFFFFF", "FF1C1C1C"},
        {"c_appBar_bg", "FFF2F2F2", "FF111111"},  {"c_bg_grayF2", "FFF2F2F2", "FF111111"},
        {"c_bg_white", "FFFFFFFF", "FF181818"},   {"c_white", "FFFFFFFF", "FF1C1C1C"},
        {"c_black100", "FF000000", "FFFFFFFF"},   {"c_black80", "CC000000", "CCFFFFFF"},
        {"c_black60", "99000000", "99FFFFFF"},    {"c_black40", "66000000", "66FFFFFF"},
        {"c_black20", "33000000", "33FFFFFF"},    {"c_grayF0", "FFF0F0F0", "FF2C2C2C"},
        {"c_grayF2", "FFF2F2F2", "FF2F2F2F"},     {"c_grayDE", "FFDEDEDE", "FF505050"},
        {"c_grayCC", "FFCCCCCC", "FF9B9B9B"},     {"c_icon_gray", "FF9B9A95", "FFECEBE2"},
        {"c_blue1", "FF6E8BFF", "FF4E74D4"},      {"c_blue12", "1E6E8BFF", "1E4E74D4"},
        {"c_red", "FFF62323", "FFCD2525"},        {"c_yellow", "FFFECE00", "FFD6B110"},
        {"c_yellow12", "1EFECE00", "1ED8BF54"},   {"c_gd1_yellow1", "FFFFE900", "FFD6B110"},
        {"c_gd1_yellow2", "FFFECE00", "FFD8BF54"}, {"c_gd2_yellow1", "7FFFE900", "7FD6B110"},
        {"c_gd2_yellow2", "7FFECE00", "7FD8BF54"},
    };
    const auto colours = allStyles<PaletteColor>();
    // Has to stop the test on a mismatch, because the loop below indexes `colours` by the length
    // of the table.
    ASSERT_EQ(colours.size(), std::size(table));
    const ColorPaletteBase& light = ColorPalette::lightPalette();
    const ColorPaletteBase& dark = ColorPalette::darkPalette();
    for (std::size_t i = 0; i < std::size(table); ++i) {
        // Comparing the name first ties each row to its colour, so a swapped pair is reported as
        // such and not just as two wrong values. QLatin1String makes this a comparison of text.
        EXPECT_EQ(styleName(colours[i]), QLatin1String(table[i].name));
        EXPECT_EQ(argbText(light.color(colours[i])), QLatin1String(table[i].light)) << table[i].name;
        EXPECT_EQ(argbText(dark.color(colours[i])), QLatin1String(table[i].dark)) << table[i].name;
    }
    // The readers by name and by value give the same colour.
    EXPECT_EQ(light.color(PaletteColor::c_gd2_yellow1), light.c_gd2_yellow1());
    EXPECT_EQ(dark.color(PaletteColor::c_icon_gray), dark.c_icon_gray());
    EXPECT_EQ(light.brightness(), Brightness::light);
    EXPECT_EQ(dark.brightness(), Brightness::dark);
}

// Three objects differ only in their mode, so flipping the system brightness must change the
// answer of `system` alone.
TEST_F(ThemeTest, BrightnessFollowsTheModeAndInSystemModeThePlatform) {
    const ModePalette system(ThemeMode::system);
    const ModePalette light(ThemeMode::light);
    const ModePalette dark(ThemeMode::dark);

    setSystemLight(true);
    EXPECT_TRUE(system.isLight());
    EXPECT_TRUE(light.isLight());
    // The system is light here, so this shows that a fixed mode overrides it.
    EXPECT_TRUE(dark.isDark());
    EXPECT_EQ(argbText(system.c_black80()), QStringLiteral("CC000000"));

    // Decided at every read: the same object answers dark once the system turns dark.
    setSystemLight(false);
    EXPECT_EQ(ColorPalette::systemBrightness(), Brightness::dark);
    EXPECT_TRUE(system.isDark());
    EXPECT_TRUE(light.isLight());
    EXPECT_EQ(argbText(system.c_black80()), QStringLiteral("CCFFFFFF"));
    // Compares addresses: the palette handed out is the shared dark one itself, not a copy with
    // equal values.
    EXPECT_EQ(&system.colorPalette(), &ColorPalette::darkPalette());
    EXPECT_EQ(argbText(light.c_black80()), QStringLiteral("CC000000"));
}

TEST(ColorPaletteTest, ThemeModeTextsInBothLanguages) {
    // The language must be set before the texts are asked for, as they are looked up in the
    // current one. The second setup below switches it within the same process, and English remains
    // set when the test ends.
    LocaleMessages::setup(QStringLiteral("zh"));
    EXPECT_EQ(getThemeModeText(ThemeMode::system), QStringLiteral("跟随系统"));
    EXPECT_EQ(getThemeModeText(ThemeMode::light), QStringLiteral("亮色模式"));
    EXPECT_EQ(getThemeModeText(ThemeMode::dark), QStringLiteral("深色模式"));
    LocaleMessages::setup(QStringLiteral("en"));
    EXPECT_EQ(getThemeModeText(ThemeMode::system), QStringLiteral("System"));
    EXPECT_EQ(getThemeModeText(ThemeMode::light), QStringLiteral("Light Mode"));
    EXPECT_EQ(getThemeModeText(ThemeMode::dark), QStringLiteral("Dark Mode"));
}
