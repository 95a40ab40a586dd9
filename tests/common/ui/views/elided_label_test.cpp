#include "common/ui/views/elided_label.h"

#include <QFontMetrics>
#include <QImage>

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
    for (const QString& line : label.shownLines()) {
        widest = std::max(widest, QFontMetrics(label.font()).horizontalAdvance(line));
    }
    return widest;
}

// Whether some pixel of `area` in `picture` is near `colour`.
bool hasColourIn(const QImage& picture, const QRect& area, const QColor& colour) {
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor found = picture.pixelColor(x, y);
            if (std::abs(found.red() - colour.red()) < 24 && std::abs(found.green() - colour.green()) < 24 &&
                std::abs(found.blue() - colour.blue()) < 24) {
                return true;
            }
        }
    }
    return false;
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
        EXPECT_EQ(label.shownText().endsWith(kEllipsis), c.elided) << label.shownText().toStdString();
        EXPECT_LE(widestLine(label), c.width) << label.shownText().toStdString();
        EXPECT_EQ(label.toolTip(), c.elided ? label.fullText() : QString()) << c.width;
    }
    // The layout may squeeze it to an ellipsis, and gives it its whole text when there is room.
    EXPECT_LT(label.minimumSizeHint().width(), 30);
    EXPECT_GE(label.sizeHint().width(), whole);
}

TEST(ElidedLabelTest, ItsTextAndAccessibleNameAreTheWholeTextAndSetTextIsCut) {
    ElidedLabel label(QStringLiteral("breakfast at the corner shop"));
    label.setFont(pixelFont(14));
    label.resize(60, 20);
    label.show();
    ASSERT_TRUE(label.isElided());
    // What a reader and a screen reader get is the whole text; only the painting is cut.
    EXPECT_EQ(label.text(), QStringLiteral("breakfast at the corner shop"));
    EXPECT_EQ(label.accessibleName(), label.text());
    EXPECT_NE(label.shownText(), label.text());
    // A new text through setText is cut as well, and is the text from then on.
    label.setText(QStringLiteral("lunch at the harbour restaurant by the sea"));
    EXPECT_EQ(label.text(), QStringLiteral("lunch at the harbour restaurant by the sea"));
    EXPECT_EQ(label.accessibleName(), label.text());
    EXPECT_TRUE(label.shownText().endsWith(kEllipsis)) << label.shownText().toStdString();
    EXPECT_LE(widestLine(label), 60);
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
    EXPECT_EQ(label.shownLines(), lines);
    EXPECT_TRUE(label.isElided());
    EXPECT_EQ(label.text(), text);
}

TEST(ElidedLabelTest, RunsArePaintedInTheirColoursThroughTheCut) {
    const QColor tail(0x20, 0x60, 0xE0);
    const QColor head(0xD0, 0x20, 0x20);
    ElidedLabel label;
    label.setFont(pixelFont(18));
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, head);
    palette.setColor(QPalette::Window, Qt::white);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    label.setRuns({{QStringLiteral("Breakfast")}, {QStringLiteral(" (BF)"), tail}});
    EXPECT_EQ(label.text(), QStringLiteral("Breakfast (BF)"));
    const QFontMetrics metrics(label.font());
    const int headWidth = metrics.horizontalAdvance(QStringLiteral("Breakfast"));
    label.resize(metrics.horizontalAdvance(label.text()) + 20, 30);
    label.show();
    QImage picture = label.grab().toImage();
    // The head in the label's colour, the tail in its own.
    EXPECT_TRUE(hasColourIn(picture, QRect(0, 0, headWidth, 30), head));
    EXPECT_FALSE(hasColourIn(picture, QRect(0, 0, headWidth, 30), tail));
    EXPECT_TRUE(hasColourIn(picture, QRect(headWidth + 2, 0, label.width() - headWidth - 2, 30), tail));
    // Cut inside the head: no tail left, the ellipsis in the head's colour.
    label.resize(metrics.horizontalAdvance(QStringLiteral("Brea")) + 12, 30);
    EXPECT_TRUE(label.shownText().endsWith(kEllipsis)) << label.shownText().toStdString();
    EXPECT_FALSE(label.shownText().contains(QLatin1Char('('))) << label.shownText().toStdString();
    picture = label.grab().toImage();
    EXPECT_TRUE(hasColourIn(picture, picture.rect(), head));
    EXPECT_FALSE(hasColourIn(picture, picture.rect(), tail));
    EXPECT_EQ(label.text(), QStringLiteral("Breakfast (BF)"));
}

}  // namespace
