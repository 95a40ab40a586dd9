/*
 * Draws one StyleSampler in light and then in dark mode, saves each picture and compares its
 * pixels with the palette of that mode. The sampler is built once, before the loop, so the dark
 * pass also proves that open widgets restyle in place. The helpers turn a child's position into
 * picture coordinates, and each picture is grabbed after the mode change it is meant to show.
 */
#include "tests/common/ui/widget_style/style_sampler.h"
#include "tests/common/utils/theme/theme_fixture.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// The environment variable wins over the temp folder. The result of mkpath() is not looked at
// here: a folder that cannot be made shows up when the test asserts that the picture was saved.
QString outputFolder() {
    QString root = qEnvironmentVariable("QB_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::temp().filePath(QStringLiteral("quillbook-test-output"));
    }
    const QString folder = QDir(root).filePath(QStringLiteral("theme"));
    QDir().mkpath(folder);
    return folder;
}

// Widget positions are in logical pixels and the picture is in device pixels, so the centre is
// scaled: x = 50 at a ratio of 1.5 reads column 75.
QRgb pixelAtCentre(const QImage& image, const QWidget* root, const QWidget* child) {
    const QPoint centre = child->mapTo(root, child->rect().center());
    const qreal ratio = image.devicePixelRatio();
    return image.pixel(int(centre.x() * ratio), int(centre.y() * ratio));
}

// The extremes of lightness inside `child`: glyphs stand out from the background.
std::pair<int, int> lightnessRange(const QImage& image, const QWidget* root, const QWidget* child) {
    const QRect area(child->mapTo(root, QPoint(0, 0)), child->size());
    // The limits start crossed over, so the first pixel replaces both.
    int low = 255;
    int high = 0;
    // QRect::bottom() is the last row inside the rectangle, hence <= and not <.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int l = QColor(image.pixel(x, y)).lightness();
            low = std::min(low, l);
            high = std::max(high, l);
        }
    }
    return {low, high};
}

}  // namespace

TEST_F(ThemeTest, StyleSamplerInLightAndDark) {
    auto theme = AppTheme::install(materialColors().front(), ThemeMode::light);
    StyleSampler sampler;
    sampler.resize(sampler.sizeHint());
    sampler.show();

    const QString folder = outputFolder();
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        theme->changeThemeMode(mode);
        const ColorPaletteBase& palette = mode == ThemeMode::dark ? ColorPalette::darkPalette()
                                                                  : ColorPalette::lightPalette();
        const QImage image = sampler.grab().toImage();
        const QString file = QDir(folder).filePath(QStringLiteral("style_sampler_%1.png").arg(themeModeName(mode)));
        ASSERT_TRUE(image.save(file)) << file.toStdString();

        // Pixel (2, 2) lies in the page's 16 pixel margin, where no child can cover it.
        EXPECT_EQ(QColor(image.pixel(2, 2)), palette.c_background()) << file.toStdString();
        // Every opaque colour shows as itself; the translucent ones blend with the page.
        for (const PaletteColor colour : allStyles<PaletteColor>()) {
            if (palette.color(colour).alpha() != 255) {
                continue;
            }
            EXPECT_EQ(QColor(pixelAtCentre(image, &sampler, sampler.swatch(colour))), palette.color(colour))
                << styleName(colour).data() << " in " << themeModeName(mode).toStdString();
        }
        // Black text on light grey, white text on dark grey.
        const auto [low, high] = lightnessRange(image, &sampler, sampler.textRow(TextStyleName::f_b_17_black80));
        // Smoothed glyph edges lie between the two colours, so only the darkest and lightest
        // pixels are tested, with some room on either side.
        if (mode == ThemeMode::light) {
            EXPECT_LT(low, 80);
            EXPECT_GT(high, 220);
        } else {
            EXPECT_GT(high, 200);
            EXPECT_LT(low, 60);
        }
        // The pill field is round: its corner shows the white card, its middle the grey fill.
        const QLineEdit* pill = sampler.pillField();
        // One pixel in from both edges is inside the field's rectangle but outside the arc of its
        // corner.
        const QPoint corner = pill->mapTo(&sampler, QPoint(1, 1));
        EXPECT_EQ(QColor(image.pixel(corner)), palette.c_bg_white());
        // Four pixels from the right edge at half height is within the round end and clear of the
        // placeholder, which starts at the left.
        EXPECT_EQ(QColor(image.pixel(pill->mapTo(&sampler, QPoint(pill->width() - 4, pill->height() / 2)))),
                  palette.c_grayF0());
        EXPECT_EQ(sampler.textRow(TextStyleName::f_14_red)->palette().color(QPalette::WindowText), palette.c_red());
    }

    // Every glyph of the sampler's Chinese texts comes from the family, not a fallback box.
    const QFontMetrics metrics(sampler.textRow(TextStyleName::f_14_black80)->font());
    for (const QChar c : QStringLiteral("记账本样式预览调色板渐变输入框请输入手机号深色模式跟随系统")) {
        EXPECT_TRUE(metrics.inFont(c)) << int(c.unicode());
    }
}
