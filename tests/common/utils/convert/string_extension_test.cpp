/*
 * Feeds literal texts to the static string helpers and compares the whole result, so no state
 * passes from one case to the next.
 */
#include "common/utils/convert/string_extension.h"

#include <gtest/gtest.h>

namespace {

TEST(StringExtension, TrimRightLineFeed) {
    // Only line feeds, with a carriage return right before them, are cut: the space in the second
    // case and the lone \r in the third stay.
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("a\r\n\n\r\n")), QStringLiteral("a"));
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("a \n")), QStringLiteral("a "));
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("a\r")), QStringLiteral("a\r"));
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("\n")), QString());
}

TEST(StringExtension, DeepTrimDropsEveryKindOfWhiteSpace) {
    // U+FEFF is not white space to QChar::isSpace, so QString::trimmed would stop at it.
    const QString text = QStringLiteral("\t\u3000\uFEFF x y \u00A0\r\n");
    EXPECT_EQ(StringExtension::deepTrim(text), QStringLiteral("x y"));
    EXPECT_EQ(StringExtension::deepTrim(QStringLiteral(" \t ")), QString());
}

TEST(StringExtension, ToMapReadsKeyValueLines) {
    // The empty key and the line without = are dropped, the later a wins, and only the first =
    // splits, so a=4=5 gives 4=5.
    const auto map = StringExtension::toMap(QStringLiteral("a=1\r\n=2\r\nb\r\nc = 3\r\na=4=5"));
    EXPECT_EQ(map, (QMap<QString, QString>{{"a", "4=5"}, {"c", "3"}}));
    EXPECT_EQ(StringExtension::toMap(QStringLiteral("a=1\r\nc = 3")), (QMap<QString, QString>{{"a", "1"}, {"c", "3"}}));
}

TEST(StringExtension, TagsAndSingleLineText) {
    EXPECT_EQ(StringExtension::decodeAngleBrackets(QStringLiteral("&lt;b&gt;")), QStringLiteral("<b>"));
    EXPECT_EQ(StringExtension::replaceAngleBrackets(QStringLiteral("<a href=x>link</a> <")), QStringLiteral("link <"));
    // The escaped tags vanish too, so decoding comes before tag removal; \r\n becomes one space,
    // not two.
    EXPECT_EQ(StringExtension::singleLineText(QStringLiteral("&lt;b&gt;x&lt;/b&gt;\ny\r\nz")), QStringLiteral("x y z"));
    EXPECT_EQ(StringExtension::appendExt(QStringLiteral("Family"), 3), QStringLiteral("Family(3)"));
    EXPECT_EQ(StringExtension::appendExt(QStringLiteral("Family"), 0), QStringLiteral("Family"));
    EXPECT_EQ(StringExtension::appendExt(QStringLiteral("Family"), std::nullopt), QStringLiteral("Family"));
    // A title that holds place markers keeps them; the count goes behind.
    EXPECT_EQ(StringExtension::appendExt(QStringLiteral("50%1 off %2"), 4), QStringLiteral("50%1 off %2(4)"));
}

}  // namespace
