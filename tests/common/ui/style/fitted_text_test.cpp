/*
 * Checks how a text is shrunk to a given room, both by the stateless search for a pixel size and
 * by the object that keeps its last fit. The expected results are not fixed numbers for one font:
 * the tests measure the text with the same font the fitter is given and derive the rooms from that
 * width, so they hold whatever font the machine has. The first test looks at the size chosen, the
 * second at when a kept fit reports a change.
 */
#include "common/ui/style/fitted_text.h"

#include "common/utils/theme/text_style.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace {

QFont fittedTextFont(double pixels) {
    QFont font;
    TextStyle::setFontPixelSize(font, pixels);
    return font;
}

// Measures at any pixel size with the font the fitter gets, so the checks compare like with like.
double fittedTextWidth(double pixels, const QString& text) {
    return QFontMetricsF(fittedTextFont(pixels)).horizontalAdvance(text);
}

// The largest half-pixel step that fits, never below the least size; a text that fits keeps its own.
TEST(FittedText, TakesTheLargestHalfPixelSizeThatFitsDownToTheLeast) {
    const QString text = QStringLiteral("¥ 1,234,567.89");
    const double whole = fittedTextWidth(15, text);
    struct Case {
        double width;
        double least;
    };
    // In turn: room to spare, two widths that force a smaller size, a least size that stops the
    // shrinking early, and a width that even the least size overflows. At 0.4 of the width a size
    // near 6 would fit, so a least size of 12 decides instead.
    for (const Case c : {Case{whole + 1, 4}, Case{whole * 0.7, 4}, Case{whole * 0.4, 4}, Case{whole * 0.4, 12},
                         Case{5, 4}}) {
        SCOPED_TRACE(c.width);
        const double size = FittedText::fittedPixelSize(fittedTextFont(15), text, c.width, c.least);
        EXPECT_GE(size, c.least);
        EXPECT_LE(size, 15);
        // Doubling a half-pixel size gives a whole number: 10.5 becomes 21, while 10.3 would give
        // 20.6 and fail.
        EXPECT_DOUBLE_EQ(size * 2, std::round(size * 2)) << "half-pixel steps";
        // Only a size above the least one promises to fit; at the least size the text may still be
        // too wide.
        if (size > c.least) {
            EXPECT_LE(fittedTextWidth(size, text), c.width);
        }
        if (size < 15 && fittedTextWidth(size, text) <= c.width) {
            EXPECT_GT(fittedTextWidth(size + FittedText::kStep, text), c.width) << "the next step up fits too";
        }
    }
    EXPECT_DOUBLE_EQ(FittedText::fittedPixelSize(fittedTextFont(15), text, whole + 1, 4), 15);
    EXPECT_DOUBLE_EQ(FittedText::fittedPixelSize(fittedTextFont(15), text, 5, 4), 4);
    EXPECT_DOUBLE_EQ(FittedText::fittedPixelSize(fittedTextFont(15), text, whole * 0.4, 12), 12);
    // A height to keep within as well: the line's height decides.
    const double lineAt10 = QFontMetricsF(fittedTextFont(10)).height();
    // The single digit has ample width in 100, so only the height can bring 24 down to 10 or less.
    EXPECT_LE(FittedText::fittedPixelSize(fittedTextFont(24), QStringLiteral("7"), 100, 6, lineAt10), 10);
}

// A kept fit is worked out again only when its font, text or width changed.
TEST(FittedText, FitsAgainOnlyWhenTextFontOrWidthChanged) {
    FittedText fit(6);
    const QString text = QStringLiteral("Public expense total");
    const double whole = fittedTextWidth(15, text);
    // The first fit only sets the state; its return value is left unchecked. From here on, true
    // means that the kept size was worked out anew.
    fit.fit(fittedTextFont(15), text, whole + 2);
    EXPECT_DOUBLE_EQ(fit.pixelSize(), 15) << "room for it at its own size";
    EXPECT_FALSE(fit.fit(fittedTextFont(15), text, whole + 2)) << "nothing changed";
    EXPECT_TRUE(fit.fits());
    EXPECT_TRUE(fit.fit(fittedTextFont(15), text, whole / 2));
    EXPECT_LT(fit.pixelSize(), 15);
    EXPECT_FALSE(fit.fit(fittedTextFont(15), text, whole / 2)) << "nothing changed";
    EXPECT_TRUE(fit.fit(fittedTextFont(15), text, whole + 2)) << "room again";
    EXPECT_DOUBLE_EQ(fit.pixelSize(), 15);
    // Far too narrow for the text, so the size stops at the 6 given to the constructor and fits()
    // turns false.
    fit.fit(fittedTextFont(15), text, 10);
    EXPECT_DOUBLE_EQ(fit.pixelSize(), 6);
    EXPECT_FALSE(fit.fits()) << "too long even at the least size: the caller cuts it";
}

}  // namespace
