/*
 * Checks the charge options record and the readers built on it, the chat room counter, the
 * conversion of a ledger member to a chat member, and a room's currency and member lookups. Option
 * cases start from the defaults and change fields through rebuild, or read JSON text. The readers
 * then have to give a usable answer for values that are unset, empty or out of range. The order,
 * drag and range tests run on literal tables or lists of expected rows.
 */
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/chat/chat_room_counter.h"
#include "tests/app/core/model/model_fixture.h"

namespace {

using OptionExt = ChargeGlobalOptionExtension;
using enum ChargePanelAboveOption;

class OptionsTest : public ModelTest {};

TEST_F(OptionsTest, DefaultsAreTheThreeTrueFlagsAndFillMissingKeys) {
    const auto defaults = defaultChargeGlobalOption();
    // The comparison is on text, so the order of the keys counts, and so does the absence of unset
    // fields.
    EXPECT_EQ(defaults.toJson(), QStringLiteral(R"({"sendFailedMessageWhenEnterFamily":true,)"
                                                R"("clearDescAfterSubmit":true,"clearImagesAfterSubmit":true})"));
    EXPECT_EQ(ChargeGlobalOption::fromMap(Json::object()), defaults);
    EXPECT_EQ(ChargeGlobalOption::fromJson(defaults.toJson()), defaults);

    // The defaults are filled in while reading, field by field: a stored false stays false, a null
    // counts like a missing key and becomes true, and a flag without a default is taken as it
    // stands.
    const auto stored = ChargeGlobalOption::fromJson(
        QStringLiteral(R"({"clearImagesAfterSubmit":false,"clearDescAfterSubmit":null,"noChargeAnimation":true})"));
    EXPECT_EQ(stored.clearImagesAfterSubmit(), false);
    EXPECT_EQ(stored.clearDescAfterSubmit(), true);
    EXPECT_EQ(stored.sendFailedMessageWhenEnterFamily(), true);
    EXPECT_EQ(stored.noChargeAnimation(), true);

    // A rebuild never brings a default back into a field the record left unset.
    const auto cleared = defaults.rebuild([](auto& b) { b.clearDescAfterSubmit() = std::nullopt; });
    EXPECT_FALSE(cleared.clearDescAfterSubmit());
    // The second rebuild touches another field on purpose: filling belongs to reading, so copying
    // a record must not run it again.
    EXPECT_FALSE(cleared.rebuild([](auto& b) { b.noChargeAnimation() = true; }).clearDescAfterSubmit());

    // One unknown row name makes the whole record unreadable, and fromCache answers that with an
    // empty result instead of throwing.
    EXPECT_FALSE(ChargeGlobalOption::fromCache(QStringLiteral(R"({"chargeAboveOptionsSort":["nowhere"]})")));
    EXPECT_FALSE(OptionExt::isHideCategoryQuickBar(defaults));
    EXPECT_TRUE(OptionExt::isNoAutoEnterLastFamily(defaults.rebuild([](auto& b) { b.noAutoEnterLastFamily() = true; })));
}

TEST_F(OptionsTest, OptionRowsInTheUsersOrder) {
    // This is the default order, which the expectations below build on.
    const QList<ChargePanelAboveOption> all{time, member, desc, image, shop, project, location, currency, cashier};
    const auto withOrder = [](std::optional<ImmutableList<ChargePanelAboveOption>> order) {
        return defaultChargeGlobalOption().rebuild([&](auto& b) { b.chargeAboveOptionsSort() = order; });
    };
    EXPECT_EQ(OptionExt::getChargeAboveOptionsSort(withOrder(std::nullopt)), all);
    // An empty stored order means the same as none; otherwise the user would see no rows at all.
    EXPECT_EQ(OptionExt::getChargeAboveOptionsSort(withOrder(ImmutableList<ChargePanelAboveOption>())), all);
    QList<ChargePanelAboveOption> noLocation = all;
    noLocation.removeAll(location);
    EXPECT_EQ(OptionExt::getChargeAboveOptionsSort(withOrder(std::nullopt), false), noLocation);

    const auto stored = withOrder(ImmutableList<ChargePanelAboveOption>{currency, time});
    // The stored rows come first, and the rows they don't mention follow in default order, so a
    // partial order hides nothing.
    EXPECT_EQ(OptionExt::getChargeAboveOptionsSort(stored),
              (QList<ChargePanelAboveOption>{currency, time, member, desc, image, shop, project, location, cashier}));
    // Leaving out location also applies to rows appended after the stored ones.
    EXPECT_EQ(OptionExt::getChargeAboveOptionsSort(stored, false),
              (QList<ChargePanelAboveOption>{currency, time, member, desc, image, shop, project, cashier}));
}

TEST_F(OptionsTest, DraggingARowIntoAGap) {
    struct Case {
        qsizetype from;
        qsizetype to;
        QList<ChargePanelAboveOption> result;
    };
    // The target is a gap counted before the row is taken out. For 0 to 2, time leaves index 0,
    // the gap before desc slides from 2 to 1, and the result is member, time, desc, image. Moving
    // towards the front, as in 3 to 0, needs no such shift.
    const Case cases[] = {
        {0, 2, {member, time, desc, image}},
        {3, 0, {image, time, member, desc}},
        {1, 4, {time, desc, image, member}},
        {2, 2, {time, member, desc, image}},
        {5, 0, {time, member, desc, image}},  // no such row: nothing moves
    };
    for (const Case& c : cases) {
        QList<ChargePanelAboveOption> rows{time, member, desc, image};
        // Comparing addresses shows that the caller's own list is reordered and returned, not a
        // copy.
        EXPECT_EQ(&OptionExt::reorderChargeAboveOptions(rows, c.from, c.to), &rows);
        EXPECT_EQ(rows, c.result) << c.from << "->" << c.to;
    }
}

TEST_F(OptionsTest, RangeReadersForEveryStoredValue) {
    struct Case {
        std::optional<qint64> stored;
        qint64 range;
        std::optional<StatisticsRangeType> type;
        const char* zh;
        const char* en;
    };
    // The number and the type follow separate rules: -3 reads as range -1 but still as type month,
    // while 6 and 99 fall back to 2 and month. A row without its own texts must have a type,
    // because the expected text is then taken from it.
    const Case cases[] = {
        {std::nullopt, 2, StatisticsRangeType::month, nullptr, nullptr},
        {-1, -1, std::nullopt, "已关闭", "turned to off"},
        {0, 0, StatisticsRangeType::all, nullptr, nullptr},
        {5, 5, StatisticsRangeType::week, nullptr, nullptr},
        {-3, -1, StatisticsRangeType::month, nullptr, nullptr},
        {6, 2, StatisticsRangeType::month, nullptr, nullptr},
        {99, 2, StatisticsRangeType::month, nullptr, nullptr},
    };
    for (const char* language : {"zh", "en"}) {
        useLanguage(language);
        for (const Case& c : cases) {
            const auto option = defaultChargeGlobalOption().rebuild([&](auto& b) { b.globalStatisticsRange() = c.stored; });
            // The -99 only labels the unset case in a failure message; no row stores it.
            EXPECT_EQ(OptionExt::getGlobalStatisticsRange(option), c.range) << c.stored.value_or(-99);
            EXPECT_EQ(OptionExt::getGlobalStatisticsRangeType(option), c.type) << c.stored.value_or(-99);
            const QString expected = c.zh ? QString::fromUtf8(language == std::string("zh") ? c.zh : c.en)
                                          : StatisticsRangeTypeExtension::toFullText(*c.type);
            EXPECT_EQ(OptionExt::getGlobalStatisticsRangeTypeDesc(option), expected) << c.stored.value_or(-99);
            EXPECT_EQ(OptionExt::formatStatisticsRangeTypeDesc(c.stored), expected);
        }
    }
}

TEST_F(OptionsTest, MembersAndCounters) {
    const auto empty = ChatRoomCounter();
    EXPECT_EQ(empty.toJson(), QStringLiteral("{}"));
    EXPECT_EQ(ChatRoomCounter::fromJson(empty.toJson()), empty);
    const auto counter = ChatRoomCounter::fromCache(QStringLiteral(R"({"maxMsgId":120,"newMsgCount":3})"));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->maxMsgId(), 120);
    EXPECT_EQ(counter->newMsgCount(), 3);
    EXPECT_FALSE(counter->readMsgId());
    EXPECT_FALSE(counter->firstNewMsgId());
    // A value that is already a counter comes back as the same instance, without a trip through
    // JSON.
    EXPECT_TRUE(ChatRoomCounter::fromCache(*counter)->isSameInstance(*counter));
    EXPECT_FALSE(ChatRoomCounter::fromCache(Json(5)));

    const auto member = FamilyResponseMember::fromMap(
        Json::parse(R"({"memId":7,"familyId":12,"name":"Alice","icon":"a","status":1})"));
    const auto chatMember = FamilyResponseMemberToChatMemember::toChatMemeber(member);
    // Only the id and the name cross over; icon, status and ledger id are left behind.
    EXPECT_EQ(chatMember.toJson(), QStringLiteral(R"({"memberId":7,"name":"Alice"})"));
    EXPECT_EQ(chatMember, ChatMember([](auto& b) { b.memberId() = 7; b.name() = QStringLiteral("Alice"); }));
    EXPECT_NE(chatMember, chatMember.rebuild([](auto& b) { b.name() = QStringLiteral("Alicia"); }));

    TestRoom room(12);
    // Before a detail is set, the room answers with CNY and no members.
    EXPECT_EQ(room.currency().code(), QStringLiteral("CNY"));
    EXPECT_TRUE(room.chatMembers().isEmpty());
    room.detail = sampleDetail(false, "usd");
    EXPECT_EQ(room.currency().code(), QStringLiteral("USD"));
    EXPECT_EQ(room.chatMembers().size(), 2);  // the removed member is left out
    EXPECT_FALSE(room.getChatMember(9));
    // A removed member is gone from the chat members but can still be looked up by id.
    EXPECT_EQ(room.getMember(9)->name(), QStringLiteral("Carl"));
    EXPECT_EQ(room.memberIdOfUser(1002), 8);
    // An unknown user gives 0, not an empty optional.
    EXPECT_EQ(room.memberIdOfUser(5), 0);
}

}  // namespace
