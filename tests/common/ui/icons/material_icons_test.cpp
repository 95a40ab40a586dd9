/*
 * Checks the icon font helper from the code-point list to the drawn pixels. The parser is first
 * tried on a short made-up list, and then used to compare the built-in table with the list of the
 * installed font package. Names are turned into glyphs, and a glyph is drawn and inspected pixel
 * by pixel. The tests that need the package skip themselves when its list or font is missing.
 */
#include "common/ui/icons/material_icons.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Pixels of the picture that are mostly opaque.
int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // An alpha of exactly 128 does not count, so the faint half of a smoothed edge is left
            // out.
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

TEST(MaterialIcons, ReadsTheCodePointListLineByLine) {
    // Of the list lines, three count. The entry without a comma at its end is still read, while
    // the name with capitals, the value that is not hexadecimal and the two wrapper lines are
    // dropped.
    const QByteArray text =
        "$material-icons-codepoints: map-merge((\n"
        "\t\"10k\": e951,\n"
        "\t\"wb_sunny\": e430,\n"
        "\t\"zoom_out_map\": e56b\n"
        "\t\"Not_A_Name\": e000,\n"
        "\t\"bad_value\": xyz,\n"
        "), $material-icons-codepoints);\n";
    const auto table = MaterialIcons::parseCodePoints(text);
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.value(QStringLiteral("10k")), char32_t(0xe951));
    EXPECT_EQ(table.value(QStringLiteral("wb_sunny")), char32_t(0xe430));
    EXPECT_EQ(table.value(QStringLiteral("zoom_out_map")), char32_t(0xe56b));
}

TEST(MaterialIcons, CompiledTableAgreesWithTheFontPackage) {
    QFile list(MaterialIcons::codePointsPath());
    if (!list.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "no code-point list at " << qPrintable(MaterialIcons::codePointsPath())
                     << " (package fonts-material-design-icons-iconfont)";
    }
    const auto package = MaterialIcons::parseCodePoints(list.readAll());
    // A nearly empty result means the list was not understood. Stopping here says so once.
    ASSERT_GT(package.size(), 1000);
    // Goes one way only, as the package may know more names. Both iterators must come from the
    // same map, so builtInCodePoints() has to return a reference and not a copy.
    for (auto it = MaterialIcons::builtInCodePoints().cbegin(); it != MaterialIcons::builtInCodePoints().cend(); ++it) {
        ASSERT_TRUE(package.contains(it.key())) << qPrintable(it.key());
        EXPECT_EQ(package.value(it.key()), it.value()) << qPrintable(it.key());
    }
}

TEST(MaterialIcons, NamesGiveTheirGlyphs) {
    EXPECT_EQ(MaterialIcons::glyph(QStringLiteral("home")), QString(QChar(0xe88a)));
    EXPECT_EQ(MaterialIcons::glyph(QStringLiteral("wb_sunny")), QString(QChar(0xe430)));
    EXPECT_TRUE(MaterialIcons::glyph(QStringLiteral("no_such_icon")).isEmpty());
    EXPECT_TRUE(MaterialIcons::glyph(QString()).isEmpty());
}

TEST(MaterialIcons, DrawsAGlyphInItsColour) {
    if (!MaterialIcons::isAvailable()) {
        GTEST_SKIP() << "Material icon font missing at " << qPrintable(MaterialIcons::fontPath())
                     << ": install fonts-material-design-icons-iconfont (scripts/setup.sh)";
    }
    const QFont font = MaterialIcons::font(24);
    EXPECT_EQ(font.pixelSize(), 24);
    EXPECT_TRUE(QFontMetricsF(font).inFontUcs4(0xe88a));

    const QColor red(0xF6, 0x23, 0x23);
    const QPixmap home = MaterialIcons::pixmap(QStringLiteral("home"), 24, red, 2.0);
    ASSERT_FALSE(home.isNull());
    EXPECT_EQ(home.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(home.devicePixelRatio(), 2.0);
    const QImage image = home.toImage().convertToFormat(QImage::Format_ARGB32);
    // Of 48 * 48 = 2304 pixels, more than 288 and fewer than 1728 must be inked. That rules out
    // both an empty picture and a filled square.
    const int inked = inkedPixels(image);
    // A house covers a fair part of its square, and never all of it.
    EXPECT_GT(inked, 48 * 48 / 8);
    EXPECT_LT(inked, 48 * 48 * 3 / 4);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only fully opaque pixels are compared, since converting a half-transparent one from
            // premultiplied form can round its colour.
            if (qAlpha(pixel) == 255) {
                ASSERT_EQ(QColor(pixel).rgb(), red.rgb());
            }
        }
    }
    // Two names give two different pictures (not one fallback box for every glyph).
    const QImage star = MaterialIcons::pixmap(QStringLiteral("star"), 24, red, 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(star, image);

    EXPECT_TRUE(MaterialIcons::pixmap(QStringLiteral("no_such_icon"), 24, red).isNull());
    EXPECT_TRUE(MaterialIcons::pixmap(QStringLiteral("home"), 0, red).isNull());

    // Every compiled name in a strip, for a person to look at.
    if (const QString out = qEnvironmentVariable("QB_TEST_OUTPUT"); !out.isEmpty()) {
        QStringList names = MaterialIcons::builtInCodePoints().keys();
        names.sort();
        QImage strip(names.size() * 40, 40, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::white);
        QPainter painter(&strip);
        for (int i = 0; i < names.size(); ++i) {
            // Each cell is 40 px wide and holds a 32 px icon with 4 px around it, so the third
            // icon starts at x = 84.
            painter.drawPixmap(i * 40 + 4, 4, MaterialIcons::pixmap(names.at(i), 32, QColor(0x1B, 0xD6, 0x89), 1.0));
        }
        painter.end();
        QDir().mkpath(out);
        strip.save(out + QStringLiteral("/material_icons.png"));
    }
}
