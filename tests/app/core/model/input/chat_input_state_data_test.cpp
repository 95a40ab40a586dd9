/*
 * Tests the stored state of the chat input bar: its JSON form, the fields it insists on, and the
 * list of recently used categories kept in it. States are immutable, so each test derives a new
 * one with rebuild and compares it with the old. The helpers build shortcuts with numbered keys,
 * which lets the order of a list be checked by its keys alone. Recent categories exist in two
 * forms, full shortcuts and an older list of bare keys, and the last test covers how they relate.
 */
#include "app/core/model/input/chat_input_state_data.h"

#include "common/utils/data_model/record_error.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Ext = ChatInputStateDataExtension;

// An empty shop leaves the field unset, so the result equals a shortcut made from a bare key.
ChatInputCategoryShortcutData shortcut(const QString& key, const QString& shop = {}) {
    return ChatInputCategoryShortcutData([&](ChatInputCategoryShortcutDataBuilder& b) {
        b.categoryKey() = key;
        if (!shop.isEmpty()) {
            b.chargeShop() = shop;
        }
    });
}

// A shortcut without a key shows up as an empty text, so it cannot go unnoticed in a comparison.
QStringList keysOf(const QList<ChatInputCategoryShortcutData>& list) {
    QStringList keys;
    for (const auto& s : list) {
        keys.append(s.categoryKey().value_or(QString()));
    }
    return keys;
}

// Keys run from k0 at the front to k(count-1) at the end, the end being where entries drop off.
ChatInputStateData withRecent(int count) {
    return defaultChatInputStateData().rebuild([&](ChatInputStateDataBuilder& b) {
        for (int i = 0; i < count; ++i) {
            b.recentCategoriesList().add(shortcut(QStringLiteral("k%1").arg(i)));
        }
    });
}

TEST(ChatInputState, DefaultStateWritesTheSixRequiredKeys) {
    EXPECT_EQ(defaultChatInputStateData().toJson(),
              QStringLiteral(R"({"inputBarKind":"idle","inputBarIdleKind":"speech","chargeKind":"expense",)"
                             R"("chargeActiveOptions":[],"ChargeTimeKind":"now","chargeMembers":[]})"));
    EXPECT_EQ(ChatInputStateData::fromJson(defaultChatInputStateData().toJson()), defaultChatInputStateData());

    // Stored states name the time kind with a capital letter; the lower-case key is not it.
    EXPECT_THROW(ChatInputStateData::fromJson(QStringLiteral(
                     R"({"inputBarKind":"idle","inputBarIdleKind":"text","chargeKind":"income","chargeTimeKind":"now"})")),
                 DeserializationError);
    // The same kind of defect, here a missing inputBarKind, makes fromJson throw but fromCache
    // return nothing, so a caller reading the cache must check the result.
    EXPECT_FALSE(ChatInputStateData::fromCache(QStringLiteral(R"({"inputBarIdleKind":"text","chargeKind":"income",)"
                                                              R"("ChargeTimeKind":"now"})")));
    // Neither list key is present; both lists must still read as empty, unlike the four kinds,
    // which are required.
    const auto read = ChatInputStateData::fromJson(QStringLiteral(
        R"({"inputBarKind":"working","inputBarIdleKind":"text","chargeKind":"income","ChargeTimeKind":"custom",)"
        R"("chargeMoney":12.30,"chargeTimeClientUTCCustom":"2024-05-01T16:30:00+08:00"})"));
    EXPECT_TRUE(read.chargeActiveOptions().isEmpty());
    EXPECT_TRUE(read.chargeMembers().isEmpty());
    EXPECT_EQ(read.chargeTimeKind(), ChargeTimeKind::custom);
    EXPECT_EQ(read.chargeMoney(), Money::parse(std::string_view("12.3")));
    // 16:30 at +08:00 is 08:30 in UTC. The time is written in UTC with milliseconds, whatever
    // offset it was read with.
    EXPECT_EQ(read.toMap()["chargeTimeClientUTCCustom"], "2024-05-01T08:30:00.000Z");

    // Clearing the members leaves an empty list, not a missing one.
    const auto cleared = read.rebuild([](ChatInputStateDataBuilder& b) {
        // A member is set first, so that clearing has something to remove; otherwise the empty
        // list could simply be the default.
        b.chargeMembers() = ImmutableList<qint64>{7};
    }).rebuild([](ChatInputStateDataBuilder& b) { b.chargeMembers() = std::nullopt; });
    EXPECT_TRUE(cleared.chargeMembers().isEmpty());
    EXPECT_EQ(cleared.toMap()["chargeMembers"], Json::array());

    // Required fields are checked when the builder finishes, not only when JSON is read. The error
    // names the field chargeTimeKind, not the capitalised JSON key.
    try {
        ChatInputStateData([](ChatInputStateDataBuilder& b) {
            b.inputBarKind() = ChatInputBarKind::idle;
            b.inputBarIdleKind() = ChatInputBarIdleKind::text;
            b.chargeKind() = ChargeKind::expense;
        });
        FAIL() << "built without a time kind";
    } catch (const NullFieldError& error) {
        EXPECT_STREQ(error.what(),
                     R"(Tried to construct class "ChatInputStateData" with null for non-nullable field "chargeTimeKind".)");
    }
}

TEST(ChatInputState, ShortcutsWriteTheirMembersFirst) {
    // The member list is always written, even when empty, and precedes the key although only the
    // key was set.
    EXPECT_EQ(shortcut(QStringLiteral("food")).toJson(), QStringLiteral(R"({"chargeMembers":[],"categoryKey":"food"})"));
    EXPECT_TRUE(ChatInputCategoryShortcutData::fromMap(Json::parse(R"({"categoryKey":"food"})")).chargeMembers().isEmpty());
    // Equality covers more than the key: the same category with another shop is a different
    // shortcut.
    EXPECT_NE(shortcut(QStringLiteral("food"), QStringLiteral("A")), shortcut(QStringLiteral("food"), QStringLiteral("B")));
}

TEST(ChatInputState, RecentCategoriesMoveToTheFrontAndStopAt12) {
    const ImmutableList<qint64> members{7, 8};
    const auto usd = ChargeCurrency([](auto& b) { b.code() = QStringLiteral("USD"); });

    // Twelve entries k0 to k11 plus the new one make thirteen, so the oldest, k11, drops off and
    // k10 becomes the last.
    const auto added = Ext::addRecentCategory(withRecent(12), QStringLiteral("new"), 8, members, QStringLiteral("p"),
                                              QStringLiteral("s"), usd);
    ASSERT_EQ(added.size(), 12);
    EXPECT_EQ(keysOf(added).first(), QStringLiteral("new"));
    EXPECT_EQ(keysOf(added).last(), QStringLiteral("k10"));
    EXPECT_EQ(added.first().chargeMembers(), members);
    EXPECT_EQ(added.first().chargeCashierId(), 8);
    EXPECT_EQ(added.first().chargeShop(), QStringLiteral("s"));
    EXPECT_EQ(added.first().chargeProject(), QStringLiteral("p"));
    EXPECT_EQ(added.first().foreignCurrency(), usd);

    // A key already in the list is moved, not doubled: k4 leaves its place, the others keep their
    // order and the count stays at eight. The front entry carries the newly given details, here
    // shop s2.
    const auto moved = Ext::addRecentCategory(withRecent(8), QStringLiteral("k4"), std::nullopt, members, std::nullopt,
                                              QStringLiteral("s2"), std::nullopt);
    EXPECT_EQ(keysOf(moved), (QStringList{"k4", "k0", "k1", "k2", "k3", "k5", "k6", "k7"}));
    EXPECT_EQ(moved.first().chargeShop(), QStringLiteral("s2"));

    // No key and an empty key both mean there is nothing to remember, so the list comes back as it
    // was.
    for (const std::optional<QString>& key : {std::optional<QString>(), std::optional<QString>(QString())}) {
        EXPECT_EQ(keysOf(Ext::addRecentCategory(withRecent(3), key, 1, members, std::nullopt, std::nullopt, std::nullopt)),
                  (QStringList{"k0", "k1", "k2"}));
    }
    EXPECT_EQ(withRecent(3).recentCategoriesList()->size(), 3);  // the state itself is unchanged
}

TEST(ChatInputState, OlderKeyListStandsInForMissingShortcuts) {
    const auto keysOnly = defaultChatInputStateData().rebuild([](ChatInputStateDataBuilder& b) {
        b.recentCategoryKeyList() = ImmutableList<QString>{QStringLiteral("a"), QStringLiteral("b")};
    });
    const auto recent = Ext::getRecentCategories(keysOnly);
    ASSERT_EQ(recent.size(), 2);
    // A bare key turns into a shortcut with nothing else set.
    EXPECT_EQ(recent[0], shortcut(QStringLiteral("a")));
    EXPECT_EQ(Ext::recentCategoriesCount(keysOnly), 2);

    const auto emptyShortcuts = keysOnly.rebuild([](ChatInputStateDataBuilder& b) {
        b.recentCategoriesList() = ImmutableList<ChatInputCategoryShortcutData>();
    });
    // An empty shortcut list still falls back to the older keys here, but the count below takes
    // the empty list at its word and gives 0. So the count need not match the size of the list
    // returned.
    EXPECT_EQ(Ext::getRecentCategories(emptyShortcuts).size(), 2);
    EXPECT_EQ(Ext::recentCategoriesCount(emptyShortcuts), 0);
    // With neither list present both functions give an empty answer, so a new state needs no
    // special handling.
    EXPECT_EQ(Ext::recentCategoriesCount(defaultChatInputStateData()), 0);
    EXPECT_TRUE(Ext::getRecentCategories(defaultChatInputStateData()).isEmpty());
}

}  // namespace
