/*
 * Checks the style values an AppTheme hands out: text colours, sizes, weights, line heights, font
 * family, field decorations and gradients. Each test builds a theme and compares its accessors
 * with numbers written out by hand or with the palette's own colours. The font scale is shared by
 * all themes rather than held by one, so the fixture sets it to 1.0 before and after each test.
 * The decoration test also puts its generated sheet on a real QLineEdit, to compare the computed
 * height with Qt's.
 */
#include "tests/common/utils/theme/theme_fixture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>

#include <cmath>

#include <gtest/gtest.h>

// The same theme object is asked before and after the mode change, so a colour kept from
// construction would fail. The first two digits are alpha: CC is 204 of 255, or 80 percent, and it
// stays the same while black turns to white.
TEST_F(ThemeTest, TextStylesTakeTheirColourFromTheBrightnessInForce) {
    AppTheme theme(materialColors().front(), ThemeMode::light);
    EXPECT_EQ(argbText(theme.f_14_black80().color), QStringLiteral("CC000000"));
    theme.changeThemeMode(ThemeMode::dark);
    EXPECT_EQ(argbText(theme.f_14_black80().color), QStringLiteral("CCFFFFFF"));
    EXPECT_EQ(theme.f_14_white().color, ColorPalette::darkPalette().c_white());
    EXPECT_EQ(theme.l_gd1_yellow().stops().front().second, ColorPalette::darkPalette().c_gd1_yellow1());
    EXPECT_EQ(theme.decoration_circularRound().fillColor, ColorPalette::darkPalette().c_grayF0());
}

TEST_F(ThemeTest, TextStyleTableSizesWeightsAndLineHeights) {
    const AppTheme theme(materialColors().front(), ThemeMode::light);
    // Adding or removing a style fails here first. The table below samples only some of the
    // styles, so a new one may need a row there too.
    ASSERT_EQ(allStyles<TextStyleName>().size(), 31u);
    const struct {
        TextStyleName name;
        double size;
        QFont::Weight weight;
        PaletteColor colour;
        // A multiple of the font size, not pixels: 1.8333 x 12 gives 22 and 2.0 x 14 gives 28,
        // matching the lh22 and lh28 in those names.
        double height;  // 0: none of its own
    } cases[] = {
        {TextStyleName::f_10_black40, 10, QFont::Normal, PaletteColor::c_black40, 0},
        {TextStyleName::f_11_black80_table, 11, QFont::Normal, PaletteColor::c_black80, 2.2},
        {TextStyleName::f_12_black40_table, 12, QFont::Normal, PaletteColor::c_black40, 1.8},
        {TextStyleName::f_12_black80_lh22, 12, QFont::Normal, PaletteColor::c_black80, 1.8333333333333333},
        {TextStyleName::f_13_black60, 13, QFont::Normal, PaletteColor::c_black60, 1.5},
        {TextStyleName::f_14_white, 14, QFont::Normal, PaletteColor::c_white, 0},
        {TextStyleName::f_14_black80_lh28, 14, QFont::Normal, PaletteColor::c_black80, 2.0},
        {TextStyleName::f_b_14_black80, 14, QFont::Bold, PaletteColor::c_black80, 0},
        {TextStyleName::f_b_15_red, 15, QFont::Bold, PaletteColor::c_red, 0},
        {TextStyleName::f_17_blue1, 17, QFont::Normal, PaletteColor::c_blue1, 0},
        {TextStyleName::f_b_20_black80, 20, QFont::Bold, PaletteColor::c_black80, 0},
        {TextStyleName::fs_16_articleContent, 16, QFont::Normal, PaletteColor::c_black80, 1.375},
    };
    for (const auto& c : cases) {
        const TextStyle style = theme.textStyle(c.name);
        const char* label = styleName(c.name).data();
        EXPECT_DOUBLE_EQ(style.fontSize, c.size) << label;
        EXPECT_EQ(style.fontWeight, c.weight) << label;
        EXPECT_EQ(style.color, theme.color(c.colour)) << label;
        if (c.height > 0) {
            // Must stop the test here, because the next line dereferences the optional.
            ASSERT_TRUE(style.height.has_value()) << label;
            EXPECT_DOUBLE_EQ(*style.height, c.height) << label;
        } else {
            EXPECT_FALSE(style.height.has_value()) << label;
        }
    }
    EXPECT_EQ(styleName(TextStyleName::f_12_black80_lh22), QLatin1String("f_12_black80_lh22"));
    // Every bold style is named f_b_ and nothing else is bold.
    for (const TextStyleName name : allStyles<TextStyleName>()) {
        // Comparing the two conditions for equality checks both directions at once: a bold style
        // without the prefix fails, and so does a prefixed style that is not bold.
        EXPECT_EQ(theme.textStyle(name).fontWeight == QFont::Bold, styleName(name).startsWith(QLatin1String("f_b_")))
            << styleName(name).data();
    }
}

// The theme is built before the factor changes, yet its sizes follow, so the factor has to be
// applied when a style is asked for. With 1.5, the scalable 16 becomes 24 while the fixed 14 stays
// 14.
TEST_F(ThemeTest, ScalingFactorMultipliesScalableSizesOnly) {
    const AppTheme theme(materialColors().front(), ThemeMode::light);
    EXPECT_EQ(ScalableFontSize::scalingFactorText(), QStringLiteral("1.0"));
    FontScaling::_setScalingFactor(1.5);
    EXPECT_DOUBLE_EQ(ScalableFontSize::fs_16(), 24);
    EXPECT_DOUBLE_EQ(ScalableFontSize::fs_10(), 15);
    EXPECT_DOUBLE_EQ(ScalableFontSize::fs_18(), 27);
    EXPECT_DOUBLE_EQ(theme.fs_16_articleContent().fontSize, 24);
    EXPECT_DOUBLE_EQ(theme.f_14_black80().fontSize, 14);
    EXPECT_EQ(ScalableFontSize::scalingFactorText(), QStringLiteral("1.5"));
    FontScaling::_setScalingFactor(0.7);
    EXPECT_EQ(ScalableFontSize::scalingFactorText(), QStringLiteral("0.7"));
    // The product of 13 and 0.7 need not be exactly 9.1 in binary floating point, hence the
    // tolerance.
    EXPECT_NEAR(ScalableFontSize::fs_13(), 9.1, 1e-9);
    // The fraction is kept: 16 x 0.7 is 11.2 pixels, not 11.
    const TextStyle article = theme.fs_16_articleContent();
    EXPECT_NEAR(article.fontSize, 11.2, 1e-9);
    EXPECT_NEAR(TextStyle::fontPixelSize(article.font()), 11.2, 1e-9);
    // A point is 1/72 inch, so pixels become points through the logical DPI: at 96 DPI, 11.2
    // pixels are 8.4 points. The text is compared literally, so the 12 significant digits used
    // here must match those in the style sheet.
    const double points = 11.2 * 72 / TextStyle::logicalDpi();
    EXPECT_TRUE(article.fontStyleSheet().startsWith(QStringLiteral("font-size: %1pt;").arg(points, 0, 'g', 12)))
        << article.fontStyleSheet().toStdString();
    // Whole sizes stay whole pixel sizes.
    EXPECT_EQ(theme.f_14_black80().font().pixelSize(), 14);
    EXPECT_TRUE(theme.f_14_black80().fontStyleSheet().startsWith(QStringLiteral("font-size: 14px;")));
    TextStyle whole = article;
    whole.fontSize = 11;
    // If the fraction were lost on the way into QFont, 11.2 and 11 would give equal fonts.
    EXPECT_NE(article.font(), whole.font());
}

TEST_F(ThemeTest, FontFamilyRendersChinese) {
    const AppTheme theme(materialColors().front(), ThemeMode::light);
    const QString family = TextStyles::fontFamily();
#ifdef Q_OS_WIN
    EXPECT_EQ(family, QStringLiteral("Microsoft YaHei"));
#else
    ASSERT_FALSE(family.isEmpty()) << "no font for Chinese text is installed";
    // This family is expected only where it is installed; elsewhere another non-empty family is
    // accepted, provided it passes the glyph checks below.
    if (QFontDatabase::families().contains(QStringLiteral("Noto Sans CJK SC"))) {
        EXPECT_EQ(family, QStringLiteral("Noto Sans CJK SC"));
    }
    const QFont font = theme.f_14_black80().font();
    // QFontInfo reports the font Qt actually matched, not the one requested, so a silent
    // substitution shows up here.
    EXPECT_EQ(QFontInfo(font).family(), family);
    const QFontMetrics metrics(font);
    for (const QChar c : QStringLiteral("记账本深色模式Ledger")) {
        EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
    }
#endif
    // Runs on every platform: no style may bring a family of its own.
    for (const TextStyleName name : allStyles<TextStyleName>()) {
        EXPECT_EQ(theme.textStyle(name).fontFamily, family) << styleName(name).data();
    }
}

TEST_F(ThemeTest, FieldLooksAndGradients) {
    const AppTheme theme(materialColors().front(), ThemeMode::light);
    // Passing no value for the first argument leaves the default grey fill in place, as the next
    // check shows.
    const FieldDecoration pill = theme.decoration_circularRound(std::nullopt, QStringLiteral("请输入手机号"));
    EXPECT_EQ(pill.fillColor, theme.c_grayF0());
    EXPECT_DOUBLE_EQ(pill.borderRadius, 100);
    EXPECT_EQ(pill.contentPadding, QMargins(20, 10, 20, 10));
    EXPECT_EQ(pill.hintStyle, theme.f_14_black20());
    EXPECT_EQ(pill.labelStyle, theme.f_14_black20());
    EXPECT_FALSE(pill.focusColor.has_value());

    // Unlike the pill, this look does set focus and hover colours, but with alpha 0, so they are
    // fully transparent.
    const FieldDecoration base = theme.decoration_circularRound1();
    EXPECT_DOUBLE_EQ(base.borderRadius, 20);
    EXPECT_EQ(base.contentPadding, QMargins(20, 10, 10, 10));
    EXPECT_EQ(base.fillColor, theme.c_grayF0());
    EXPECT_EQ(base.focusColor->alpha(), 0);
    EXPECT_EQ(base.hoverColor->alpha(), 0);
    const FieldDecoration custom =
        theme.decoration_circularRound1(8.0, QMargins(1, 2, 3, 4), QColor(Qt::red), QStringLiteral("hint"));
    EXPECT_DOUBLE_EQ(custom.borderRadius, 8);
    EXPECT_EQ(custom.contentPadding, QMargins(1, 2, 3, 4));
    EXPECT_EQ(custom.fillColor, QColor(Qt::red));
    // No highlight: focus and hover keep the plain fill.
    EXPECT_TRUE(custom.styleSheet().contains(QStringLiteral("QLineEdit:focus { background-color: rgba(255, 0, 0, 255)")))
        << custom.styleSheet().toStdString();

    // Drawn fully round: the radius is capped at half the field's real height.
    QLineEdit pillEdit;
    pillEdit.setStyleSheet(pill.styleSheet());
    // Applies the style sheet now instead of when the field is first shown; sizeHint() then
    // includes the padding from the sheet.
    pillEdit.ensurePolished();
    EXPECT_EQ(pillEdit.sizeHint().height(), pill.fieldHeight());
    // The nominal 100 is far more than half the height, so the cap decides: a field 37 pixels high
    // would get floor(18.5), which is 18.
    EXPECT_DOUBLE_EQ(pill.effectiveRadius(), std::floor(pill.fieldHeight() / 2.0));
    // A radius of 20 survives the cap only if the field is at least 40 pixels high.
    EXPECT_DOUBLE_EQ(base.effectiveRadius(), 20);

    const QLinearGradient gradient = theme.l_gd2_yellow();
    // Coordinates are fractions of the painted shape, so (0, 0) to (1, 0) runs from the left edge
    // to the right edge at any width.
    EXPECT_EQ(gradient.coordinateMode(), QGradient::ObjectBoundingMode);
    EXPECT_EQ(gradient.start(), QPointF(0, 0));
    EXPECT_EQ(gradient.finalStop(), QPointF(1, 0));
    ASSERT_EQ(gradient.stops().size(), 2);
    // 7F is 127 of 255, so both ends are about half transparent.
    EXPECT_EQ(argbText(gradient.stops()[0].second), QStringLiteral("7FFFE900"));
    EXPECT_EQ(argbText(gradient.stops()[1].second), QStringLiteral("7FFECE00"));
}
