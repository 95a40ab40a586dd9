#include "common/ui/views/elided_label.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

QFont pixelFont(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// The widest line a label shows.
int widestLine(const ElidedLabel& label) {
    int widest = 0;
    QTextDocument shown;
    shown.setDefaultFont(label.font());
    if (label.textFormat() == Qt::RichText) {
        shown.setHtml(label.text());
    } else {
        shown.setPlainText(label.text());
    }
    for (const QString& line : shown.toPlainText().split(QChar::ParagraphSeparator)) {
        for (const QString& part : line.split(QLatin1Char('\n'))) {
            widest = std::max(widest, QFontMetrics(label.font()).horizontalAdvance(part));
        }
    }
    return widest;
}

TEST(ElidedLabelTest, OneLineIsCutWithAnEllipsisOnlyWhereItDoesNotFit) {
    ElidedLabel label(QStringLiteral("breakfast at the corner shop"));
    label.setFont(pixelFont(14));
    label.show();
    const int whole = QFontMetrics(label.font()).horizontalAdvance(label.fullText());
    struct Case {
        int width;
        bool elided;
    };
    for (const Case c : {Case{whole + 10, false}, Case{whole / 2, true}, Case{30, true}}) {
        label.resize(c.width, 20);
        EXPECT_EQ(label.isElided(), c.elided) << c.width;
        EXPECT_EQ(label.text().endsWith(kEllipsis), c.elided) << label.text().toStdString();
        EXPECT_LE(widestLine(label), c.width) << label.text().toStdString();
        EXPECT_EQ(label.toolTip(), c.elided ? label.fullText() : QString()) << c.width;
    }
    // The layout may squeeze it to an ellipsis, and gives it its whole text when there is room.
    EXPECT_LT(label.minimumSizeHint().width(), 30);
    EXPECT_GE(label.sizeHint().width(), whole);
}

TEST(ElidedLabelTest, SeveralLinesWrapAtWordsAndCutTheLastOne) {
    const QString text = QStringLiteral("Account book 3, day 120 since the first charge");
    const QFont font = pixelFont(15);
    const int width = QFontMetrics(font).horizontalAdvance(QStringLiteral("Account book 3,")) + 4;
    const QStringList lines = ElidedLabel::elidedLines(text, font, width, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.front(), QStringLiteral("Account book 3,"));
    EXPECT_TRUE(lines.back().endsWith(kEllipsis)) << lines.back().toStdString();
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("day 120"))) << lines.back().toStdString();
    // Room for all of it: the lines it takes, no ellipsis.
    const QStringList whole = ElidedLabel::elidedLines(text, font, 2000, 2);
    EXPECT_EQ(whole, QStringList{text});
    // A word longer than the line is broken rather than hidden.
    const QStringList longWord = ElidedLabel::elidedLines(QStringLiteral("redpacketredpacket"), font, 40, 3);
    EXPECT_FALSE(longWord.isEmpty());
    EXPECT_TRUE(longWord.front().startsWith(QStringLiteral("red")));

    ElidedLabel label(text, 2);
    label.setFont(font);
    label.show();
    EXPECT_TRUE(label.hasHeightForWidth());
    const int line = QFontMetrics(font).lineSpacing();
    EXPECT_EQ(label.heightForWidth(width), 2 * line);
    EXPECT_EQ(label.heightForWidth(2000), line);
    label.resize(width, 2 * line);
    EXPECT_EQ(label.text(), lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(label.isElided());
}

TEST(ElidedLabelTest, RunsKeepTheirColoursThroughTheCut) {
    ElidedLabel label;
    label.setFont(pixelFont(15));
    label.show();
    label.setRuns({{QStringLiteral("Breakfast")}, {QStringLiteral(" (BF)"), QColor(0x99, 0x99, 0x99)}});
    EXPECT_EQ(label.fullText(), QStringLiteral("Breakfast (BF)"));
    label.resize(2000, 20);
    QTextDocument shown;
    shown.setHtml(label.text());
    EXPECT_EQ(shown.toPlainText(), QStringLiteral("Breakfast (BF)"));
    // The tail in its colour, the head in the label's.
    const QTextBlock block = shown.begin();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const bool tail = fragment.text().contains(QLatin1Char('('));
        EXPECT_EQ(fragment.charFormat().foreground().color() == QColor(0x99, 0x99, 0x99), tail)
            << fragment.text().toStdString();
    }
    // Cut inside the head: no tail left, the ellipsis in the head's colour.
    label.resize(QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("Brea")) + 12, 20);
    shown.setHtml(label.text());
    EXPECT_TRUE(shown.toPlainText().endsWith(kEllipsis)) << shown.toPlainText().toStdString();
    EXPECT_FALSE(shown.toPlainText().contains(QLatin1Char('('))) << shown.toPlainText().toStdString();
}

}  // namespace
