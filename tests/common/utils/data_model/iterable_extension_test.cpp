/*
 * Checks index and element lookups, where a miss gives -1 or an empty optional instead of a throw,
 * and the step from a plain vector to an immutable list.
 */
#include "common/utils/data_model/iterable_extension.h"

#include <gtest/gtest.h>

namespace {

TEST(IterableExtension, LookupsOnSequences) {
    const std::vector<int> numbers{4, 7, 9};
    // 7 and 9 both match; the first match decides, so the index is 1.
    EXPECT_EQ(IterableExtension::tryIndexOfWhere(numbers, [](int n) { return n > 5; }), 1);
    EXPECT_EQ(IterableExtension::tryIndexOfWhere(numbers, [](int n) { return n > 50; }), -1);
    EXPECT_EQ(IterableExtension::tryFirst(numbers), 4);
    EXPECT_EQ(IterableExtension::tryFirst(std::vector<int>{}), std::nullopt);
    EXPECT_EQ(IterableExtension::toText(QStringList{"[1] e: a", "[2] e: b"}), QStringLiteral("[1] e: a\r\n[2] e: b"));

    // Index 2 is the last of three elements; one past the end, a negative index and a null index
    // all count as a miss.
    EXPECT_EQ(ListExtension::tryGet(numbers, 2), 9);
    EXPECT_EQ(ListExtension::tryGet(numbers, 3), std::nullopt);
    EXPECT_EQ(ListExtension::tryGet(numbers, -1), std::nullopt);
    EXPECT_EQ(ListExtension::tryGet(numbers, std::nullopt), std::nullopt);
    // An element that is itself null reads like a missing one, so the result cannot tell a hole
    // from a bad index.
    const QVariantList loose{1, QVariant()};
    EXPECT_FALSE(ListExtension::tryGet(loose, 1).has_value());
    const std::vector<std::optional<int>> holes{std::nullopt, 5};
    EXPECT_FALSE(ListExtension::tryGet(holes, 0).has_value());
    EXPECT_EQ(ListExtension::tryGet(holes, 1), std::optional<int>(5));
}

TEST(IterableExtension, ImmutableListsFromSequences) {
    const std::vector<QString> names{"a", "b"};
    // The builder starts with the vector's elements, so c lands behind them.
    auto builder = IterableExtension::toImmutableListBuilder(names);
    builder.add(QStringLiteral("c"));
    const ImmutableList<QString> list = builder.build();
    EXPECT_EQ(list, (ImmutableList<QString>{"a", "b", "c"}));
    EXPECT_EQ(ImmutableListExtension::tryGet(list, 2), QStringLiteral("c"));
    EXPECT_EQ(ImmutableListExtension::tryGet(list, 3), std::nullopt);
    EXPECT_EQ(ImmutableListExtension::tryGet(list, -1), std::nullopt);
}

}  // namespace
