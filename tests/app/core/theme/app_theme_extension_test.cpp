/*
 * Checks the light and dark colour sets, the text styles built from them, and how a style reaches
 * a widget. The styles are made on access from the extension's colours, the global font scaling
 * factor and the operating system's font family, so the tests change those inputs for a scope and
 * read the styles again. getAppThemeExt() picks the extension by the AppTheme service in force.
 * The last tests apply styles to real labels and watch that the look replaces an earlier one and
 * outlasts Qt's style sheet polishing.
 */
#include "app/core/theme/app_theme_extension.h"
#include "common/utils/theme/app_theme.h"
#include "tests/support/os_scope.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <set>

namespace {

// Another kind of extension, for the type rules.
class OtherExtension : public ThemeExtension {};

// Packs a colour as 0xAARRGGBB with 8 bits a channel, so it can be compared with the hexadecimal
// literals; comparing QColor objects would also take their colour model into account.
QRgb rgba(const QColor& c) {
    return c.rgba();
}

// Sets the font scaling factor for one scope.
class ScalingScope {
public:
    // The old factor is read in the initializer list, before the body overwrites it; the other
    // order would save the new value.
    explicit ScalingScope(double factor) : _before(ScalableFontSize::scalingFactorValue()) {
        ScalableFontSize::scalingFactor().set(factor);
    }
    // The factor is global to the process. Without the restore, tests that expect unscaled fs_
    // sizes, such as 13 for fs_13_black06_lh22, would depend on which test ran before.
    ~ScalingScope() { ScalableFontSize::scalingFactor().set(_before); }

private:
    double _before;
};

TEST(AppThemeExtension, LightAndDarkHoldTheirColours) {
    const auto& light = AppThemeExtension::light();
    const auto& dark = AppThemeExtension::dark();
// Each colour in the list expands to +1, so the expression becomes 0 +1 +1 ... and its sum is the
// number of colours. A new colour has to raise the 33.
#define QB_APP_THEME_COLOR_COUNT(name, lightValue, darkValue) +1
    EXPECT_EQ(0 QB_APP_THEME_COLORS(QB_APP_THEME_COLOR_COUNT), 33);
#undef QB_APP_THEME_COLOR_COUNT
    EXPECT_FALSE(light.isDark);
    EXPECT_TRUE(dark.isDark);
    // Holds the field as read from both extensions next to the wanted 0xAARRGGBB values.
    // black06Fixed keeps 0xFF061C00 in both, whereas black06 turns into 0xFFD5D5D5 in the dark
    // one.
    struct Case {
        const char* name;
        QColor light;
        QColor dark;
        QRgb wantLight;
        QRgb wantDark;
    };
    const Case cases[] = {
        {"greenEF", light.greenEF, dark.greenEF, 0xFFEFF8F4, 0xFF9E9E9E},
        {"black06", light.black06, dark.black06, 0xFF061C00, 0xFFD5D5D5},
        {"black06Fixed", light.black06Fixed, dark.black06Fixed, 0xFF061C00, 0xFF061C00},
        {"green", light.green, dark.green, 0xFF1BD689, 0xFF19D387},
        {"gray5A", light.gray5A, dark.gray5A, 0xFF5A5A5A, 0xFF888888},
        {"grayF6", light.grayF6, dark.grayF6, 0xFFF6F7F9, 0xFF1E1E1E},
        {"white", light.white, dark.white, 0xFFFFFFFF, 0xFF181818},
        {"grayE5", light.grayE5, dark.grayE5, 0xFFE5E5E5, 0xFF282828},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rgba(c.light), c.wantLight) << c.name;
        EXPECT_EQ(rgba(c.dark), c.wantDark) << c.name;
    }
    // The translucent ones: white over light, black over dark, white30 white in both.
    EXPECT_EQ(light.white90.alpha(), dark.white90.alpha());
    EXPECT_LT(light.white30.alpha(), light.white70.alpha());
    // QColor::rgb() reports an alpha of 0xFF whatever the real one is, so the mask leaves just
    // red, green and blue to compare.
    EXPECT_EQ(light.white70.rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(dark.white70.rgb() & 0xFFFFFF, 0u);
    EXPECT_EQ(dark.white30.rgb() & 0xFFFFFF, 0xFFFFFFu);
}

// lerp starts at the receiver (0) and ends at the argument (1). The isDark flag is not blended but
// taken from the argument at any fraction, so even lerp(&dark, 0) has light's gray99 together with
// isDark true, and is therefore not equal to light.
TEST(AppThemeExtension, LerpBlendsEveryColourAndTakesTheOthersBrightness) {
    const auto& light = AppThemeExtension::light();
    const auto& dark = AppThemeExtension::dark();
    const AppThemeExtension half = light.lerp(&dark, 0.5);
    EXPECT_TRUE(half.isDark);
    // 0xFF061C00 -> 0xFFD5D5D5: each channel halfway, the fraction dropped.
    EXPECT_EQ(rgba(half.black06), qRgba(109, 120, 106, 255));
    EXPECT_EQ(rgba(half.expenseGreen), 0xFF1BD689u);
    EXPECT_TRUE(light.lerp(&dark, 0).isDark);
    EXPECT_EQ(rgba(light.lerp(&dark, 0).gray99), rgba(light.gray99));
    EXPECT_TRUE(light.lerp(&dark, 1) == dark);

    // Another kind of extension, or none: the receiver unchanged.
    const OtherExtension other;
    EXPECT_TRUE(light.lerp(&other, 0.5) == light);
    EXPECT_TRUE(dark.lerp(nullptr, 0.5) == dark);
}

// Equality and hash must move together: a copy agrees in both, and the altered extension below
// differs in both.
TEST(AppThemeExtension, EqualityNeedsTheExactTypeAndEveryField) {
    const auto& light = AppThemeExtension::light();
    const AppThemeExtension copy = light;
    EXPECT_TRUE(copy == light);
    EXPECT_EQ(copy.hash(), light.hash());
    EXPECT_FALSE(light == AppThemeExtension::dark());
    EXPECT_NE(light.hash(), AppThemeExtension::dark().hash());
    EXPECT_FALSE(light == OtherExtension());

    AppThemeExtension changed = light;
    // One step in the blue channel alone, E5 to E4, is enough to break equality.
    changed.grayE5 = QColor(0xFFE5E5E4);
    EXPECT_FALSE(changed == light);
    EXPECT_NE(changed.hash(), light.hash());
    AppThemeExtension flipped = light;
    // The colours are still all those of light; the flag by itself makes the two unequal.
    flipped.isDark = true;
    EXPECT_FALSE(flipped == light);
}

// Sizes are compared unscaled, so this test relies on a font scaling factor of 1 for the fs_
// styles.
TEST(AppThemeExtension, TextStylesFollowTheirNamesAndItsExceptions) {
    const auto& light = AppThemeExtension::light();
    struct Case {
        const char* name;
        AppTextStyle style;
        double size;
        QColor colour;
        bool bold;
        bool lineThrough;
        std::optional<double> height;
    };
    // Several names do not tell the whole style: f_12_green uses green09, f_15_greyA5 uses gray5A,
    // f_b_28_orange uses orangeFF while f_b_15_orange uses orange, and f_b_28_black06_deleted is
    // struck through but not bold. The lh22 styles store the line height as a factor of the size,
    // 22 / 12 for size 12.
    const Case cases[] = {
        {"f_10_black06", light.f_10_black06(), 10, light.black06, false, false, std::nullopt},
        {"f_12_green", light.f_12_green(), 12, light.green09, false, false, std::nullopt},
        {"f_13_green", light.f_13_green(), 13, light.green, false, false, std::nullopt},
        {"f_12_gray99_lh22", light.f_12_gray99_lh22(), 12, light.gray99, false, false, 22.0 / 12},
        {"f_15_greyA5", light.f_15_greyA5(), 15, light.gray5A, false, false, std::nullopt},
        {"f_b_15_black06_deleted", light.f_b_15_black06_deleted(), 15, light.black06, true, true, std::nullopt},
        {"f_b_28_black06_deleted", light.f_b_28_black06_deleted(), 28, light.black06, false, true, std::nullopt},
        {"f_b_28_orange", light.f_b_28_orange(), 28, light.orangeFF, true, false, std::nullopt},
        {"f_b_15_orange", light.f_b_15_orange(), 15, light.orange, true, false, std::nullopt},
        {"fs_13_black06_lh22", light.fs_13_black06_lh22(), 13, light.black06, false, false, 22.0 / 13},
        {"fs_b_15_white", light.fs_b_15_white(), 15, light.white, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.style.fontSize, c.size) << c.name;
        EXPECT_EQ(c.style.color, c.colour) << c.name;
        EXPECT_EQ(c.style.fontWeight, c.bold ? QFont::Bold : QFont::Normal) << c.name;
        EXPECT_EQ(c.style.lineThrough, c.lineThrough) << c.name;
        EXPECT_EQ(c.style.font().strikeOut(), c.lineThrough) << c.name;
        // Presence is asserted first because the checks below dereference the optional. A style
        // without lh in its name must have no height at all.
        ASSERT_EQ(c.style.height.has_value(), c.height.has_value()) << c.name;
        if (c.height) {
            EXPECT_DOUBLE_EQ(*c.style.height, *c.height) << c.name;
            // Size times factor gives back the pixels in the name: 12 * (22 / 12) = 22.
            EXPECT_DOUBLE_EQ(*c.style.lineHeightPx(), c.size * *c.height) << c.name;
        }
    }
    // The dark extension's styles take the dark colours.
    EXPECT_EQ(AppThemeExtension::dark().f_14_black06().color, AppThemeExtension::dark().black06);
}

// The same extension object is read under two factors, so a style cached at first use would fail
// here. At 1.2 the fs_ sizes become 13 * 1.2 = 15.6 and 15 * 1.2 = 18, while f_ sizes stay put. As
// the height is a factor of the size, the line grows with the text.
TEST(AppThemeExtension, ScaledStylesReadTheFactorAtEveryAccess) {
    const auto& light = AppThemeExtension::light();
    {
        ScalingScope scaling(1.2);
        EXPECT_DOUBLE_EQ(light.fs_13_black06().fontSize, 15.6);
        EXPECT_DOUBLE_EQ(light.f_13_black06().fontSize, 13);
        EXPECT_DOUBLE_EQ(light.fs_b_15_white().fontSize, 18);
        // The line height factor stays 22 over the unscaled size.
        EXPECT_DOUBLE_EQ(*light.fs_13_black06_lh22().height, 22.0 / 13);
    }
    // The first scope has ended by now, so this one sets 1.0 itself and does not rely on what the
    // factor was before the test.
    ScalingScope scaling(1.0);
    EXPECT_DOUBLE_EQ(light.fs_13_black06().fontSize, 13);
}

// The family is looked up when a style is made: the same light() gives a named font under one
// system and an empty family, which leaves the choice to Qt, under the others.
TEST(AppThemeExtension, TheFontFamilyIsNamedOnWindowsOnly) {
    {
        OsScope windows(QStringLiteral("windows"));
        EXPECT_EQ(defaultFontFamily(), QStringLiteral("Microsoft YaHei"));
        EXPECT_EQ(AppThemeOtherExtenion::fontFamily(), QStringLiteral("Microsoft YaHei"));
        EXPECT_EQ(AppThemeExtension::light().f_13_red().fontFamily, QStringLiteral("Microsoft YaHei"));
        EXPECT_EQ(AppThemeExtension::dark().fs_15_black06().fontFamily, QStringLiteral("Microsoft YaHei"));
    }
    for (const char* os : {"linux", "macos", "android"}) {
        OsScope other(QString::fromLatin1(os));
        EXPECT_TRUE(defaultFontFamily().isEmpty()) << os;
        EXPECT_TRUE(AppThemeExtension::light().f_13_red().fontFamily.isEmpty()) << os;
    }
}

TEST(AppThemeExtension, TheExtensionInForceFollowsTheTheme) {
    {
        ScopedService<AppTheme> dark(std::make_shared<AppTheme>(materialColors().front(), ThemeMode::dark));
        EXPECT_TRUE(getAppThemeExt() == AppThemeExtension::dark());
        // Registered while the dark theme's scope is still open: the innermost service is the one
        // in force.
        ScopedService<AppTheme> light(std::make_shared<AppTheme>(materialColors().front(), ThemeMode::light));
        EXPECT_TRUE(getAppThemeExt() == AppThemeExtension::light());
    }
    // Without a theme: the light one.
    ScopedService<AppTheme> none(std::shared_ptr<AppTheme>{});
    EXPECT_TRUE(getAppThemeExt() == AppThemeExtension::light());
}

// One label gets two looks in a row, since a view keeps its font and palette between calls.
TEST(AppTextStyle, AppliesFontColourAndStrikeThroughToAView) {
    QLabel label;
    const AppThemeExtension& light = AppThemeExtension::light();
    light.f_b_15_black06_deleted().applyTo(&label);
    EXPECT_TRUE(label.font().strikeOut());
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    EXPECT_EQ(label.font().pixelSize(), 15);
    EXPECT_EQ(label.palette().color(QPalette::WindowText).rgba(), light.black06.rgba());
    // The second style is neither bold nor struck through, so applyTo has to write those
    // attributes even when they are off; setting them only when on would leave the first look's
    // traces.
    light.f_13_gray99().applyTo(&label);
    EXPECT_FALSE(label.font().strikeOut());
    EXPECT_EQ(label.font().weight(), QFont::Normal);
    EXPECT_EQ(label.font().pixelSize(), 13);
    EXPECT_EQ(label.palette().color(QPalette::WindowText).rgba(), light.gray99.rgba());
}

// Under the application's style sheet, a view polished before it got its look and then moved under a
// parent with a sheet of its own is polished again: Qt gives it back its first font and palette, and
// the look must come back after.
TEST(AppTextStyle, TheLookOutlastsPolishingAgainUnderAStyleSheet) {
    // A QLabel is a QFrame, but this one has no look property, so the rule never matches it. The
    // sheet only serves to bring Qt's style sheet polishing into play.
    const QString sheet = QStringLiteral("QFrame[look=\"none\"] { border: none; }");
    qApp->setStyleSheet(sheet);
    QWidget parent;
    parent.setStyleSheet(sheet);
    auto* label = new QLabel(QStringLiteral("text"));
    // Polished before the style is applied, so that the first font and palette Qt remembers are
    // the plain ones.
    label->ensurePolished();
    const AppTextStyle style = AppThemeExtension::light().f_b_15_orange();
    style.applyTo(label);
    // Moves the label under the parent's own sheet, which polishes it again, and also gives the
    // parent ownership: the label is deleted with it at the end of the test.
    label->setParent(&parent);
    EXPECT_EQ(label->font().pixelSize(), 15);
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    EXPECT_EQ(label->palette().color(QPalette::WindowText).rgba(), style.color.rgba());

    // A later look replaces the kept one.
    AppThemeExtension::light().f_13_gray99().applyTo(label);
    // The added space changes the sheet's text but not its rules; setting it polishes the children
    // once more, and the newer look must be the one that returns.
    parent.setStyleSheet(sheet + QStringLiteral(" "));
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_EQ(label->palette().color(QPalette::WindowText).rgba(), AppThemeExtension::light().gray99.rgba());
    // The application's sheet outlives this test, so it is cleared for the others. The checks
    // above are EXPECTs, which lets a failing run reach this line as well.
    qApp->setStyleSheet(QString());
}

}  // namespace
