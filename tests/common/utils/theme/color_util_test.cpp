/*
 * Checks how colours are read from text, integers, percentages and names, and that the table of
 * named colours is complete and consistent. Parsing tries its interpretations in a fixed order, so
 * one text can be valid in several ways and the first that fits wins; the name table is the last
 * resort. Results are turned into eight hex digits by one helper, which lets a failed conversion
 * be compared like a colour.
 */
#include "common/utils/theme/color_util.h"

#include <QColor>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// rgba() gives 0xAARRGGBB, but QString::number drops leading zeros, so a colour with alpha 00
// would come out as "FECE00". Padding on the left restores "00FECE00". An empty optional becomes
// "null", which no colour can produce.
QString argb(const std::optional<QColor>& colour) {
    if (!colour) {
        return QStringLiteral("null");
    }
    return QString::number(colour->rgba(), 16).toUpper().rightJustified(8, u'0');
}

}  // namespace

// The order decides the ambiguous inputs. "008000" is all digits, so it is read as decimal 8000,
// which is 0x1F40, and gives 001F40; "ff" fails as decimal and only then is read as hex. A result
// of at most 0xFFFFFF is made opaque. The row of 23 nines is too large for a number in either base
// and is no name, so it must give nothing rather than a cut-off value.
TEST(ColorUtilTest, ParseTriesHexPrefixThenDecimalThenHexThenName) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"#6E8BFF", "FF6E8BFF"},
        {"0x6e8bff", "FF6E8BFF"},
        {"#806E8BFF", "806E8BFF"},
        {"255", "FF0000FF"},        // decimal before hex
        {"ff", "FF0000FF"},         // not decimal, so hex
        {"008000", "FF001F40"},     // the decimal 8000, not green
        {"AliceBlue", "FFF0F8FF"},
        {"aliceblue", "FFF0F8FF"},
        {"aqua", "null"},           // the table's name is "Aqua/Cyan"
        {"aqua/cyan", "FF00FFFF"},
        {"  #00FF00  ", "FF00FF00"},
        {"#0x12#34", "FF001234"},   // every later "#" and "0x" is dropped
        {"#00000001", "FF000001"},  // alpha 00 at most 0xFFFFFF: made opaque
        {"", "null"},
        {"   ", "null"},
        {"#", "null"},
        {"0x", "null"},
        {"#zz", "null"},
        {"not a colour", "null"},
        {"99999999999999999999999", "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(argb(ColorUtil::parse(QString::fromUtf8(c.text))), QLatin1String(c.expected)) << c.text;
    }
}

// The alpha is 255 times the percentage, rounded down: 50 percent is 127.5 and gives 7F, not 80;
// 12 percent is 30.6 and gives 1E.
TEST(ColorUtilTest, OpacityColorFloorsThePercentageAndKeepsTheLow24Bits) {
    const struct {
        int percent;
        const char* expected;
    } cases[] = {{100, "FFFECE00"}, {80, "CCFECE00"}, {60, "99FECE00"}, {50, "7FFECE00"},
                 {40, "66FECE00"},  {20, "33FECE00"}, {12, "1EFECE00"}, {0, "00FECE00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(argb(ColorUtil::opacityColor(0xFECE00, c.percent)), QLatin1String(c.expected)) << c.percent;
    }
    // The AB on top is an alpha already in the input; it is discarded and the percentage alone
    // decides.
    EXPECT_EQ(argb(ColorUtil::opacityColor(0xAB123456, 100)), QStringLiteral("FF123456"));
}

TEST(ColorUtilTest, ColorFromIntTreatsSmallValuesAsOpaqueRgb) {
    EXPECT_EQ(argb(ColorUtil::colorFromInt(0)), QStringLiteral("FF000000"));
    EXPECT_EQ(argb(ColorUtil::colorFromInt(0xFFFFFF)), QStringLiteral("FFFFFFFF"));
    // One above 0xFFFFFF, the first value whose top byte is taken as alpha. It follows that a zero
    // alpha cannot be expressed this way: 0 is opaque black.
    EXPECT_EQ(argb(ColorUtil::colorFromInt(0x1000000)), QStringLiteral("01000000"));
    EXPECT_EQ(argb(ColorUtil::colorFromInt(0x806E8BFF)), QStringLiteral("806E8BFF"));
}

TEST(ColorUtilTest, ColorByNameMatchesWholeNamesIgnoringCaseAndRemembersThem) {
    EXPECT_EQ(argb(ColorUtil::colorByName(QStringLiteral("YELLOWGREEN"))), QStringLiteral("FF9ACD32"));
    // Same name in another case, asked a second time, so the remembered answer must match the
    // first one.
    EXPECT_EQ(argb(ColorUtil::colorByName(QStringLiteral("yellowgreen"))), QStringLiteral("FF9ACD32"));
    EXPECT_EQ(argb(ColorUtil::colorByName(QStringLiteral("Gray/Grey"))), QStringLiteral("FF808080"));
    // Half of a joined name is no match; the entry is found only as "Gray/Grey".
    EXPECT_EQ(argb(ColorUtil::colorByName(QStringLiteral("grey"))), QStringLiteral("null"));
    EXPECT_EQ(argb(ColorUtil::colorByName(QStringLiteral("rebeccapurple"))), QStringLiteral("FF663399"));
}

TEST(ColorUtilTest, NamedTableHoldsThe139DistinctCssColoursInAlphabeticalOrder) {
    const auto& table = ColorUtil::namedColorTable();
    // Must hold before front() and back() are called, which are undefined on an empty table.
    ASSERT_EQ(table.size(), 139u);
    EXPECT_EQ(table.front().name, QStringLiteral("AliceBlue"));
    EXPECT_EQ(table.front().hex, QStringLiteral("f0f8ff"));
    EXPECT_EQ(table.back().name, QStringLiteral("YellowGreen"));
    EXPECT_EQ(table.back().hex, QStringLiteral("9acd32"));

    QSet<QString> values;
    QSet<QString> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const NamedColor& entry = table[i];
        EXPECT_EQ(entry.hex.size(), 6) << entry.name.toStdString();
        EXPECT_EQ(entry.hex, entry.hex.toLower()) << entry.name.toStdString();
        values.insert(entry.hex);
        if (i > 0) {
            // Strictly less than the entry before, so this proves the order and also rules out
            // duplicate names.
            EXPECT_LT(table[i - 1].name.compare(entry.name, Qt::CaseInsensitive), 0) << entry.name.toStdString();
        }
        // Qt knows the SVG names (all but RebeccaPurple); their values must agree with ours.
        for (const QString& name : entry.name.split(u'/')) {
            // Kept in lower case because Qt lists its names that way and QSet compares exactly.
            names.insert(name.toLower());
            if (QColor::isValidColorName(name)) {
                // The table's hex has no alpha while rgb() always reports FF there, so the top
                // byte is added before comparing.
                EXPECT_EQ(QColor::fromString(name).rgb(), 0xFF000000u | entry.hex.toUInt(nullptr, 16)) << name.toStdString();
            }
        }
    }
    EXPECT_EQ(values.size(), 139);
    // 130 entries with one name plus 9 with two make 148.
    EXPECT_EQ(names.size(), 148);
    // Nothing of Qt's list is missing from ours (Qt's only extra is "transparent").
    for (const QString& name : QColor::colorNames()) {
        if (name != QLatin1String("transparent")) {
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        }
    }
    const QStringList shared = {"Aqua/Cyan",           "DarkGray/DarkGrey",         "DarkSlateGray/DarkSlateGrey",
                                "DimGray/DimGrey",     "Fuchsia/Magenta",           "Gray/Grey",
                                "LightGray/LightGrey", "LightSlateGray/LightSlateGrey", "SlateGray/SlateGrey"};
    int joined = 0;
    for (const NamedColor& entry : table) {
        if (entry.name.contains(u'/')) {
            ++joined;
            EXPECT_TRUE(shared.contains(entry.name)) << entry.name.toStdString();
        }
    }
    // Together with the check in the loop, and as names do not repeat, a count of 9 means that
    // each pair in `shared` occurs in the table.
    EXPECT_EQ(joined, 9);
}
