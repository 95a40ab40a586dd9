/*
 * Checks how TextUtil turns values into StyledText and how it measures plain and nested text. Most
 * expected sizes come from QFontMetricsF or from one measured line, so they hold for whichever
 * font the machine provides. Forced strut heights are the exception and are worked out by hand
 * from the font size.
 */
#include "common/utils/theme/text_util.h"

#include "common/utils/theme/text_style.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TextUtil, ToStyledTextWrapsOnlyWhenAStyleIsGiven) {
    QFont bold;
    bold.setBold(true);
    const StyledText span{QStringLiteral("x"), std::nullopt, {}};
    EXPECT_EQ(TextUtil::toStyledText(span), span);
    // The style goes on a new parent whose only child is the span, so the span's own text and
    // style stay untouched.
    const StyledText wrapped = TextUtil::toStyledText(span, bold);
    EXPECT_EQ(wrapped.style, bold);
    ASSERT_EQ(wrapped.children.size(), 1u);
    EXPECT_EQ(wrapped.children[0], span);
    EXPECT_EQ(TextUtil::toStyledText(12, bold).text, QStringLiteral("12"));
    EXPECT_TRUE(TextUtil::toStyledText(QVariant()).text.isEmpty());
}

TEST(TextUtil, MeasuresLinesWrapsAtTheMaximumWidthAndInheritsFonts) {
    QFont font;
    font.setPixelSize(20);
    const QFontMetricsF metrics(font);
    const QString word = QStringLiteral("measure");

    const QSizeF one = TextUtil::calcTextSize(word, font);
    EXPECT_NEAR(one.width(), metrics.horizontalAdvance(word), 1.0);
    EXPECT_NEAR(one.height(), metrics.height(), 1.0);

    const QSizeF twoLines = TextUtil::calcTextSize(word + QChar('\n') + word, font);
    EXPECT_NEAR(twoLines.width(), one.width(), 0.5);
    EXPECT_NEAR(twoLines.height(), 2 * one.height(), 1.0);

    const QString sentence = QStringLiteral("one two three four five six seven");
    const QSizeF wrapped = TextUtil::calcTextSize(sentence, font, 100.0);
    // Wrapped text reports the limit itself as its width, not that of its longest line. The number
    // of lines depends on the font, so the height has only a lower bound.
    EXPECT_EQ(wrapped.width(), 100.0);
    EXPECT_GE(wrapped.height(), 3 * one.height() - 1);

    EXPECT_EQ(TextUtil::calcTextSize(QVariant(), font), QSizeF(0, 0));
    EXPECT_EQ(TextUtil::calcTextSize(std::optional<QString>(), font), QSizeF(0, 0));

    // A child without a font of its own inherits its parent's; a bigger child font makes the line taller.
    QFont big;
    big.setPixelSize(40);
    const StyledText inherited{{}, font, {{word, std::nullopt, {}}}};
    EXPECT_EQ(TextUtil::calcStyledTextSize(inherited), one);
    const StyledText mixed{{}, font, {{word, std::nullopt, {}}, {word, big, {}}}};
    const QSizeF mixedSize = TextUtil::calcStyledTextSize(mixed);
    EXPECT_GT(mixedSize.height(), one.height() * 1.5);
    // At 40 pixels the word is about twice as wide as at 20, so the line is near three times the
    // single word; 2.5 leaves room for font differences.
    EXPECT_GT(mixedSize.width(), one.width() * 2.5);

    // A forced strut sets the line height alone: 20 pixels x 3.0 is 60.
    const QSizeF forced = TextUtil::calcStyledTextSize(inherited, std::nullopt, StrutStyle{font, 3.0, true});
    EXPECT_DOUBLE_EQ(forced.height(), 60.0);

    // A fractional style size (given to Qt in points) counts with its fraction.
    TextStyle small;
    small.fontSize = 11.2;
    const StyledText article{word, small.font(), {}};
    // 11.2 x 2.0 is 22.4; a size cut to 11 would give 22.
    EXPECT_NEAR(TextUtil::calcStyledTextSize(article, std::nullopt, StrutStyle{small.font(), 2.0, true}).height(), 22.4,
                1e-9);
}

}  // namespace
