/*
 * Checks how a theme is put together from a colour swatch, a theme mode and stored preferences,
 * and how changes to it travel. Reading starts at the preferences, which yield the default swatch
 * and mode; an AppTheme built from them then answers colours, text styles and theme descriptions.
 * Changing the mode or font scale goes the other way, updating the theme, the preferences and the
 * registered listeners. Preferences are reached through static functions, so the tests that write
 * them and those that expect nothing stored touch the same place.
 */
#include "tests/common/utils/theme/theme_fixture.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

TEST_F(ThemeTest, WithNothingStoredTheThemeIsBlueAndFollowsTheSystem) {
    EXPECT_EQ(getDefaultTheme().name(), QStringLiteral("blue"));
    // The mode kept is `system`, not the brightness it stands for now. That is why the same object
    // turns dark after setSystemLight(false) below, without being rebuilt or told.
    AppTheme theme(getDefaultTheme(), SharedPreferenceUtils::getThemeMode());
    EXPECT_EQ(theme.themeMode(), ThemeMode::system);
    EXPECT_TRUE(theme.isLight());
    EXPECT_EQ(argbText(theme.c_black80()), QStringLiteral("CC000000"));
    EXPECT_EQ(theme.themeData().brightness, Brightness::light);

    setSystemLight(false);
    EXPECT_TRUE(theme.isDark());
    // The alpha is the same in both palettes, CC for 80 percent (204 of 255); only black and white
    // trade places. Text styles follow too, because they take their colour from the current
    // palette.
    EXPECT_EQ(argbText(theme.c_black80()), QStringLiteral("CCFFFFFF"));
    EXPECT_EQ(argbText(theme.f_12_black60().color), QStringLiteral("99FFFFFF"));
    EXPECT_EQ(theme.themeData().brightness, Brightness::dark);
}

TEST_F(ThemeTest, ThemeDescriptionsOfBothBrightnesses) {
    // The mode has no bearing on what follows: both descriptions can be asked for whichever is
    // active.
    const AppTheme theme(materialColors().at(10), ThemeMode::light);  // green
    const ThemeData& light = theme.themeDataLight();
    const ThemeData& dark = theme.themeDataDark();
    // The primary colour here is the palette's, not the green of the swatch, which shows up only
    // in the colour scheme.
    EXPECT_EQ(argbText(light.primaryColor), QStringLiteral("FF6200EE"));
    EXPECT_EQ(argbText(light.disabledColor), QStringLiteral("336200EE"));
    EXPECT_EQ(argbText(light.cardColor), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(argbText(dark.primaryColorDark), QStringLiteral("FF000000"));
    EXPECT_EQ(argbText(dark.cardColor), QStringLiteral("FF1C1C1C"));
    // The scheme comes from the swatch; its surface is the palette's background.
    EXPECT_EQ(argbText(light.colorScheme.primary), QStringLiteral("FF4CAF50"));
    EXPECT_EQ(argbText(dark.colorScheme.primary), QStringLiteral("FF4CAF50"));
    EXPECT_EQ(argbText(light.colorScheme.surface), QStringLiteral("FFF0F0F0"));
    EXPECT_EQ(argbText(dark.colorScheme.surface), QStringLiteral("FF2C2C2C"));
    EXPECT_EQ(argbText(light.colorScheme.background), QStringLiteral("FFA5D6A7"));  // green 200
    EXPECT_EQ(argbText(dark.colorScheme.secondary), QStringLiteral("FF64FFDA"));
    EXPECT_EQ(light.colorScheme.brightness, Brightness::light);
    EXPECT_EQ(dark.colorScheme.brightness, Brightness::dark);
    // Text on the swatch colour: white on green and blue, black on amber.
    EXPECT_EQ(light.colorScheme.onPrimary, QColor(Qt::white));
    EXPECT_EQ(AppTheme(materialColors().front(), ThemeMode::light).themeDataLight().colorScheme.onPrimary,
              QColor(Qt::white));
    EXPECT_EQ(AppTheme(materialColors().at(7), ThemeMode::light).themeDataLight().colorScheme.onPrimary,
              QColor(Qt::black));
}

TEST_F(ThemeTest, StoredThemeColourIndexPicksTheSwatchAndFallsBackToBlue) {
    const struct {
        qint64 index;
        // Only 0 to 13 are valid. 14 is the first index past the end, and it, 99 and -1 must give
        // blue instead of reading outside the list.
        const char* swatch;
    } cases[] = {{0, "blue"}, {2, "red"}, {13, "cyan"}, {14, "blue"}, {99, "blue"}, {-1, "blue"}};
    for (const auto& c : cases) {
        SharedPreferenceUtils::set(SharedPreferenceUtils::kKeyThemeColor, c.index, PreferenceKind::integer);
        EXPECT_EQ(getDefaultTheme().name(), QLatin1String(c.swatch)) << c.index;
    }
    // Stops the test before the unchecked access to element 7 if the list is shorter.
    ASSERT_EQ(materialColors().size(), 14u);
    EXPECT_EQ(materialColors()[7].name(), QStringLiteral("amber"));
    EXPECT_EQ(argbText(materialColors()[7].primary()), QStringLiteral("FFFFC107"));
}

TEST_F(ThemeTest, ChangeThemeModeStoresTheModeAndNotifiesInOrder) {
    AppTheme theme(materialColors().front(), ThemeMode::system);
    std::vector<QString> calls;
    // Reads the mode from inside the callback, so the recorded text shows that the new mode is
    // already set when listeners run.
    theme.addListener([&] { calls.push_back(QStringLiteral("first:") + themeModeName(theme.themeMode())); });
    const int second = theme.addListener([&] { calls.push_back(QStringLiteral("second")); });

    // No mode means notify only: the listeners run, the mode stays `system` and nothing is written
    // to the preferences.
    theme.changeThemeMode(std::nullopt);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first:system"), QStringLiteral("second")}));
    EXPECT_FALSE(SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyThemeMode).has_value());

    calls.clear();
    theme.changeThemeMode(ThemeMode::dark);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first:dark"), QStringLiteral("second")}));
    EXPECT_EQ(SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyThemeMode), QStringLiteral("dark"));
    EXPECT_EQ(SharedPreferenceUtils::getThemeMode(), ThemeMode::dark);
    EXPECT_TRUE(theme.isDark());

    calls.clear();
    // The number returned by addListener is the handle for removal; the first listener must go on
    // being called.
    theme.removeListener(second);
    theme.changeThemeMode(ThemeMode::light);
    EXPECT_EQ(calls, (std::vector<QString>{QStringLiteral("first:light")}));
}

TEST_F(ThemeTest, ChangeScaleFontSizeNotifiesWithTheNewFactorAndStoresIt) {
    AppTheme theme(materialColors().front(), ThemeMode::light);
    std::vector<double> seen;
    // The size is read during the notification: 16 times 1.5 gives 24 only if the factor was
    // applied before listeners were called. A single entry also shows that they are called once.
    theme.addListener([&] { seen.push_back(theme.fs_16_articleContent().fontSize); });
    // The change is a coroutine, so it is run to its end before the stored value is checked.
    runTask(theme.changeScaleFontSize(1.5));
    EXPECT_EQ(seen, std::vector<double>{24.0});
    EXPECT_EQ(ScalableFontSize::scalingFactorText(), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(SharedPreferenceUtils::getFontScaling(), 1.5);
}

TEST_F(ThemeTest, MediaQueryReadsTheShownWindow) {
    QWidget window;
    window.resize(420, 300);
    window.show();
    window.activateWindow();
    const MediaQueryData media = AppTheme::_getMediaQuery();
    EXPECT_EQ(media.size, QSizeF(420, 300));
    EXPECT_DOUBLE_EQ(media.textScaleFactor, 1.0);
    // The physical size is the logical one times the device pixel ratio, rounded to whole pixels,
    // so the check also holds on a scaled display.
    EXPECT_EQ(AppTheme::_getPhysicalSize(), (QSizeF(420, 300) * media.devicePixelRatio).toSize());
    window.resize(500, 320);
    // The second read must see the new size, so the window data cannot be kept from the first.
    EXPECT_EQ(AppTheme::_getMediaQuery().size, QSizeF(500, 320));
}
