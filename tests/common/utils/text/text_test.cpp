/*
 * Pins down the results of small text helpers: trimming and parsing strings, looking up items in
 * sequences, comparing byte arrays, classifying swipes, finding widgets and measuring text. The
 * tests use no fixture; they build their input locally, pass it to a helper and compare what comes
 * back. Lookups that miss are expected to give -1 or an empty optional. The widget and font tests
 * create real Qt objects, so a QApplication must exist before they run. Text sizes depend on the
 * fonts of the machine, so they are checked mainly against QFontMetricsF or against each other,
 * with tolerances.
 */
#include "common/utils/text/byte_compare.h"
#include "common/utils/text/iterable_extension.h"
#include "common/utils/text/string_extension.h"
#include "common/utils/text/swipe_kind.h"
#include "common/utils/text/text_util.h"
#include "common/utils/text/view_tree_util.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(StringExtension, TrimRightLineFeed) {
    // Mixed "\r\n" and "\n" endings are all removed, however many follow one another.
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("a\r\n\n\r\n")), QStringLiteral("a"));
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("a \n")), QStringLiteral("a "));
    // A "\r" counts only as part of "\r\n"; alone at the end it is text and stays.
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("a\r")), QStringLiteral("a\r"));
    EXPECT_EQ(StringExtension::trimRightLineFeed(QStringLiteral("\n")), QString());
}

TEST(StringExtension, DeepTrimDropsEveryKindOfWhiteSpace) {
    // The ideographic space, the byte order mark and the no-break space must go as well as the
    // ASCII ones, while the space between x and y is kept.
    const QString text = QStringLiteral("\t\u3000\uFEFF x y \u00A0\r\n");
    EXPECT_EQ(StringExtension::deepTrim(text), QStringLiteral("x y"));
    EXPECT_EQ(StringExtension::deepTrim(QStringLiteral(" \t ")), QString());
}

TEST(StringExtension, ToMapReadsKeyValueLines) {
    // Five lines, two entries: "=2" has an empty key and "b" has no "=", so both are dropped; "c =
    // 3" loses the spaces round key and value. The second "a" replaces the first, and only its
    // first "=" separates, leaving "4=5".
    const auto map = StringExtension::toMap(QStringLiteral("a=1\r\n=2\r\nb\r\nc = 3\r\na=4=5"));
    EXPECT_EQ(map, (QMap<QString, QString>{{"a", "4=5"}, {"c", "3"}}));
    EXPECT_EQ(StringExtension::toMap(QStringLiteral("a=1\r\nc = 3")), (QMap<QString, QString>{{"a", "1"}, {"c", "3"}}));
}

TEST(StringExtension, TagsAndSingleLineText) {
    EXPECT_EQ(StringExtension::decodeAngleBrackets(QStringLiteral("&lt;b&gt;")), QStringLiteral("<b>"));
    // Only complete tags are removed; the last "<" opens nothing that closes, so it stays.
    EXPECT_EQ(StringExtension::replaceAngleBrackets(QStringLiteral("<a href=x>link</a> <")), QStringLiteral("link <"));
    // The entities must be decoded before tags are stripped, otherwise "&lt;b&gt;" would survive
    // as "<b>". Each line break, "\r\n" included, becomes one space.
    EXPECT_EQ(StringExtension::singleLineText(QStringLiteral("&lt;b&gt;x&lt;/b&gt;\ny\r\nz")), QStringLiteral("x y z"));
    EXPECT_EQ(StringExtension::appendExt(QStringLiteral("Family"), 3), QStringLiteral("Family(3)"));
    // A count of zero is treated like no count: no "(0)" is added.
    EXPECT_EQ(StringExtension::appendExt(QStringLiteral("Family"), 0), QStringLiteral("Family"));
    EXPECT_EQ(StringExtension::appendExt(QStringLiteral("Family"), std::nullopt), QStringLiteral("Family"));
}

TEST(IterableExtension, LookupsOnSequences) {
    const std::vector<int> numbers{4, 7, 9};
    EXPECT_EQ(IterableExtension::tryIndexOfWhere(numbers, [](int n) { return n > 5; }), 1);
    EXPECT_EQ(IterableExtension::tryIndexOfWhere(numbers, [](int n) { return n > 50; }), -1);
    EXPECT_EQ(IterableExtension::tryFirst(numbers), 4);
    EXPECT_EQ(IterableExtension::tryFirst(std::vector<int>{}), std::nullopt);
    EXPECT_EQ(IterableExtension::toText(QStringList{"[1] e: a", "[2] e: b"}), QStringLiteral("[1] e: a\r\n[2] e: b"));

    EXPECT_EQ(ListExtension::tryGet(numbers, 2), 9);
    EXPECT_EQ(ListExtension::tryGet(numbers, 3), std::nullopt);
    // A negative index is a miss like one past the end, so the -1 of a failed tryIndexOfWhere can
    // be passed straight on.
    EXPECT_EQ(ListExtension::tryGet(numbers, -1), std::nullopt);
    EXPECT_EQ(ListExtension::tryGet(numbers, std::nullopt), std::nullopt);
    const QVariantList loose{1, QVariant()};
    // Index 1 is in range, but an invalid QVariant counts as no value. The empty optional at index
    // 0 of `holes` is handled the same way, and a filled one comes back as a plain optional, not a
    // nested one.
    EXPECT_FALSE(ListExtension::tryGet(loose, 1).has_value());
    const std::vector<std::optional<int>> holes{std::nullopt, 5};
    EXPECT_FALSE(ListExtension::tryGet(holes, 0).has_value());
    EXPECT_EQ(ListExtension::tryGet(holes, 1), std::optional<int>(5));
}

TEST(IterableExtension, ImmutableListsFromSequences) {
    const std::vector<QString> names{"a", "b"};
    auto builder = IterableExtension::toImmutableListBuilder(names);
    builder.add(QStringLiteral("c"));
    const ImmutableList<QString> list = builder.build();
    EXPECT_EQ(list, (ImmutableList<QString>{"a", "b", "c"}));
    EXPECT_EQ(ImmutableListExtension::tryGet(list, 2), QStringLiteral("c"));
    EXPECT_EQ(ImmutableListExtension::tryGet(list, 3), std::nullopt);
    EXPECT_EQ(ImmutableListExtension::tryGet(list, -1), std::nullopt);
}

TEST(CompareUint8List, ComparesWordsThenTheTail) {
    // Thirteen is a multiple of neither 4 nor 8, so with either word size index 12 lies in the
    // tail and index 3 in the first word. Each half of the comparison thus has a case that only it
    // can catch.
    const QByteArray thirteen(13, 'a');
    QByteArray lastDiffers = thirteen;
    lastDiffers[12] = 'b';
    QByteArray firstWordDiffers = thirteen;
    firstWordDiffers[3] = 'b';
    EXPECT_TRUE(compareUint8List(thirteen, QByteArray(13, 'a')));
    EXPECT_TRUE(compareUint8List(thirteen, thirteen));
    EXPECT_FALSE(compareUint8List(thirteen, lastDiffers));
    EXPECT_FALSE(compareUint8List(thirteen, firstWordDiffers));
    EXPECT_FALSE(compareUint8List(thirteen, QByteArray(12, 'a')));
    EXPECT_TRUE(compareUint8List(QByteArray(), QByteArray()));
    // Every position of a longer array is checked (word part and tail).
    QByteArray big(1003, '\0');
    // The step of 97 leaves a remainder of 1 when divided by 8, so the probed offsets 0, 97, 194
    // and so on up to 970 move through the byte positions of a word.
    for (qsizetype i = 0; i < big.size(); i += 97) {
        // The copy shares its data until the write below detaches it, so `big` stays all zero and
        // exactly one byte differs in each round.
        QByteArray other = big;
        other[i] = 1;
        EXPECT_FALSE(compareUint8List(big, other)) << i;
    }
}

TEST(SwipeKind, FromReleaseVelocity) {
    // Velocities are x, y with y growing downwards. One axis must clearly outweigh the other: 300
    // against 190 is a ratio of about 1.58 and counts as horizontal, 300 against 250 is 1.2 and
    // gives none.
    const std::vector<std::pair<QPointF, SwipeKind>> cases = {
        {{300, 190}, SwipeKind::leftToRight}, {{300, 250}, SwipeKind::none},
        {{0, -500}, SwipeKind::downToUp},     {{0, 0}, SwipeKind::none},
        {{-400, 10}, SwipeKind::rightToLeft}, {{20, 400}, SwipeKind::upToDown},
    };
    for (const auto& [velocity, kind] : cases) {
        EXPECT_EQ(toSwipeKind(velocity), kind) << velocity.x() << "," << velocity.y();
    }
}

TEST(ViewTreeUtil, FindsWidgetsOfAKindDepthFirstWithoutTheNode) {
    // Declared on the stack, it deletes the widgets created below with `new`, since they are its
    // direct or indirect children.
    QLineEdit root;  // the node itself is of the kind but not included
    auto* first = new QLineEdit(&root);
    auto* group = new QWidget(&root);
    auto* nested = new QLineEdit(group);
    // Sits inside another match, so the search has to go on below a widget it has already
    // collected.
    auto* inner = new QLineEdit(nested);
    new QLabel(group);
    auto* last = new QLineEdit(&root);
    const auto found = ViewTreeUtil::filterElements<QLineEdit>(&root);
    // Order matters here: everything under `group` comes before `last`, and `group` and the label
    // are passed over because they are not line edits.
    EXPECT_EQ(found, (std::vector<QLineEdit*>{first, nested, inner, last}));
    EXPECT_TRUE(ViewTreeUtil::filterElements<QLineEdit>(nullptr).empty());
}

TEST(TextUtil, ToStyledTextWrapsOnlyWhenAStyleIsGiven) {
    QFont bold;
    bold.setBold(true);
    const StyledText span{QStringLiteral("x"), std::nullopt, {}};
    // Without a style the span comes back as it was. With one, the style goes on a new outer node
    // and the span becomes its only child, keeping its own unset style.
    EXPECT_EQ(TextUtil::toStyledText(span), span);
    const StyledText wrapped = TextUtil::toStyledText(span, bold);
    EXPECT_EQ(wrapped.style, bold);
    // Must be an ASSERT: reading children[0] of an empty list would be undefined.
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
    // The width is that of the widest line, not the sum, while the heights add up.
    EXPECT_NEAR(twoLines.width(), one.width(), 0.5);
    EXPECT_NEAR(twoLines.height(), 2 * one.height(), 1.0);

    const QString sentence = QStringLiteral("one two three four five six seven");
    const QSizeF wrapped = TextUtil::calcTextSize(sentence, font, 100.0);
    // Once the text wraps, the width reported is the full maximum, not the length of the longest
    // line.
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
    // The 40 px word is about twice as wide as the 20 px one, so the pair comes to roughly 3 times
    // `one`; 2.5 leaves room for font differences.
    EXPECT_GT(mixedSize.width(), one.width() * 2.5);

    // A forced strut sets the line height by itself: 20 px times 3.0 is 60, whatever the natural
    // height of the font.
    const QSizeF forced = TextUtil::calcStyledTextSize(inherited, std::nullopt, StrutStyle{font, 3.0, true});
    EXPECT_DOUBLE_EQ(forced.height(), 60.0);
}

}  // namespace
