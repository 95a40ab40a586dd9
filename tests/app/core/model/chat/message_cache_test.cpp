// The message list's cache: what it keeps, when it saves, and what a restart reads back.

#include "tests/app/core/model/chat/message_list_fixture.h"

#include <optional>

namespace {

using MessageCacheTest = StoredListTest;

// The kept part starts at the earlier of two places: fifty from the end, or the oldest unsent
// message. Nothing unsent may be lost, however far back it stands.
TEST_F(MessageCacheTest, KeepsTheLast50OrEverythingFromTheOldestUnsent) {
    EXPECT_EQ(ChatMessageList::cacheBoxName(1001, 12), QStringLiteral("room-messages-1001-12"));
    struct Case {
        const char* name;
        int count;
        int unsentAt;  // -1: all sent
        qsizetype kept;
    };
    // With 120 messages the last 50 start at index 70. An unsent one at 30 moves the start back to
    // 30 and keeps 90, while one at 100 already lies inside the last 50 and changes nothing.
    const Case cases[] = {
        {"120 sent", 120, -1, 50},
        {"120, index 30 unsent", 120, 30, 90},
        {"120, index 100 unsent", 120, 100, 50},
        {"30 sent", 30, -1, 30},
    };
    // Each case gets a ledger id of its own, and with it a box of its own, so no case can read
    // what an earlier one saved.
    qint64 familyId = 100;
    for (const Case& c : cases) {
        ChatMessageList list(1001, ++familyId);
        for (int i = 0; i < c.count; ++i) {
            list.append(i == c.unsentAt ? pending(QStringLiteral("u"), ChatSendStatus::error) : server(i + 1));
        }
        EXPECT_TRUE(runTask(list.saveCache())) << c.name;
        const auto stored = cached(1001, familyId);
        ASSERT_TRUE(stored && stored->list()) << c.name;
        EXPECT_EQ(stored->list()->size(), c.kept) << c.name;
        EXPECT_EQ(stored->list()->last(), list.last()) << c.name;
        // The first stored message is at index count minus kept: 120 - 90 = 30, the unsent message
        // itself.
        EXPECT_EQ(stored->list()->first(), list[c.count - c.kept]) << c.name;
    }

    ChatMessageList empty(1001, 99);
    // Saving an empty list reports false and leaves no cache behind.
    EXPECT_FALSE(runTask(empty.saveCache()));
    EXPECT_FALSE(cached(1001, 99));
}

TEST_F(MessageCacheTest, SaveTakesTheMessagesWhenCalled) {
    ChatMessageList list(1001, 12);
    // The false argument turns off the merge's own save, so the only write here is the one under
    // test.
    list.updateMulti(servers(range(1, 3)), false);
    auto save = list.saveCache();
    list.updateMulti(servers({4}), false);
    EXPECT_TRUE(runTask(std::move(save)));
    // The task was made before message 4 arrived and run after it. Three stored messages mean that
    // the list is copied in the call and not when the task runs.
    EXPECT_EQ(cached()->list()->size(), 3);
    // A merge writes the cache by itself (not awaited).
    list.updateMulti(servers({5}));
    // Nobody holds the task of the merge's own save, so the pending writes have to be flushed
    // before the cache is read.
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    EXPECT_EQ(cached()->list()->size(), 5);
}

TEST_F(MessageCacheTest, ARestartGivesBackTheSameMessagesOnce) {
    ChatMessageList list(1001, 12);
    ChatMessages messages = servers(range(1, 60));
    messages[10] = messages[10].rebuild([](ChatMessageItemBuilder& b) {
        b.messageType() = ChatMessageType::charge;
        b.chargeItem() = ChatMessageChargeItem([](ChatMessageChargeItemBuilder& c) {
            c.chargeUTCTime() = utc(2024, 5, 1, 16, 30, 15, 250);
            c.chargeKind() = ChargeKind::expense;
            c.chargeMoney() = money("0.1");
            c.chargeThumbImages() = ImmutableList<std::optional<QString>>{std::nullopt, QStringLiteral("t")};
            c.foreignCurrency().rate() = money("7.12345");
        });
        b.creator() = ChatMemberExtension::create(7);
    });
    list.updateMulti(messages, false);
    list.append(pending(QStringLiteral("unsent"), ChatSendStatus::sending, kBase));
    EXPECT_TRUE(runTask(list.saveCache()));
    restart();

    ChatMessageList reloaded(1001, 12);
    EXPECT_TRUE(runTask(reloaded.loadCache()));
    // The list held 60 server messages and one unsent, 61 in all. The last 50 start at index 11:
    // server messages 12 to 60, then the unsent one.
    ASSERT_EQ(reloaded.length(), 50);
    for (qsizetype i = 0; i < reloaded.length(); ++i) {
        EXPECT_EQ(reloaded[i], list[list.length() - 50 + i]) << i;
    }
    EXPECT_EQ(reloaded.last().sendStatus(), ChatSendStatus::sending);
    EXPECT_FALSE(runTask(reloaded.loadCache()));  // once
    EXPECT_EQ(reloaded.length(), 50);

    // Another user's list of the same ledger has its own box.
    ChatMessageList other(1002, 12);
    // The box name contains the user id as well as the ledger id, so nothing is found for user
    // 1002.
    EXPECT_FALSE(runTask(other.loadCache()));
    EXPECT_FALSE(runTask(other.loadCache()));
    runTask(reloaded.closeDb());
}

TEST_F(MessageCacheTest, ARestartKeepsANoticeAndAnUnsentMessageWhereTheyStood) {
    // A recall notice (no msgId) between server messages, and a send still waiting among them: a
    // restart reads them back in the order the list had, and a newer page still goes after it all.
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(1, 10)), false);
    // A copy is taken because the recall replaces this entry in the list. Message 10 stood at
    // index 9, where the notice is expected below.
    const ChatMessageItem recalled = list[list.length() - 1];
    list.recallMessage(recalled, ChatMessageItemExtension::recall(QStringLiteral("recalled text")));
    list.updateMulti(servers({11, 12}), false);
    list.append(pending(QStringLiteral("unsent"), ChatSendStatus::error, kBase));
    list.updateMulti(servers({13}), false);
    const std::vector<ChatMessageItem> before(list.begin(), list.end());
    ASSERT_EQ(before[9].messageType(), ChatMessageType::statusRecalled);
    EXPECT_TRUE(runTask(list.saveCache()));
    restart();

    ChatMessageList reloaded(1001, 12);
    // The mirror must exist before the cache is loaded, since it builds its rows from what the
    // list announces.
    AnnouncedMirror mirror(reloaded);
    EXPECT_TRUE(runTask(reloaded.loadCache()));
    EXPECT_EQ(std::vector<ChatMessageItem>(reloaded.begin(), reloaded.end()), before);
    EXPECT_EQ(mirror.rows, before);
    EXPECT_EQ(reloaded.updateMulti(servers({14, 15}), false), OperationEnum::add);
    // A zero stands for an entry without a msgId: the notice in the place of message 10, and the
    // unsent message between 12 and 13.
    EXPECT_EQ(ids(reloaded), (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 11, 12, 0, 13, 14, 15}));
    runTask(reloaded.closeDb());
}

TEST_F(MessageCacheTest, AfterARestartTheCacheIsReadMessageByMessageWithTheRecordReaderBehind) {
    const ChatMessages messages = servers(range(1, 30));
    const ChatMessageCacheList cache([&](ChatMessageCacheListBuilder& b) {
        b.list() = ImmutableList<ChatMessageItem>(messages);
    });
    const nlohmann::ordered_json stored = cache.toMap();
    // The streamed read gives the record the record reader gives.
    const std::string text = stored.dump();
    // Checked first because the next line dereferences the result.
    ASSERT_TRUE(readChatMessageCacheList(text).has_value());
    EXPECT_EQ(*readChatMessageCacheList(text), ChatMessageCacheList::fromMap(stored));

    // Cases written as raw JSON, read back after a restart: what the streamed read does not take
    // goes to the record reader, with the same outcome as before.
    nlohmann::ordered_json extraKey = stored;
    extraKey["note"] = "kept by an older version";
    nlohmann::ordered_json badMessage = stored;
    // One message that can't be read refuses the whole cache, so the list stays empty and does not
    // come back with a gap.
    badMessage["list"][3].erase("guid");
    // A charge whose amount is beyond the range (1e37) is refused like any message that does not read.
    nlohmann::ordered_json charge = stored;
    charge["list"][3]["chargeItem"] = defaultChatMessageChargeItem().toMap();
    // The charge of 12.5 is the control: it loads, so the refusal of the next case can only come
    // from the amount.
    charge["list"][3]["chargeItem"]["chargeMoney"] = 12.5;
    nlohmann::ordered_json hugeCharge = charge;
    hugeCharge["list"][3]["chargeItem"]["chargeMoney"] = 1e37;
    const struct {
        const char* name;
        nlohmann::ordered_json value;
        bool loads;
        qsizetype length;
    } cases[] = {
        {"as the list writes it", stored, true, 30},
        {"with a key the record does not know", extraKey, true, 30},
        {"a message without its guid", badMessage, false, 0},
        {"a charge of 12.5", charge, true, 30},
        {"a charge of 1e37", hugeCharge, false, 0},
        {"an empty list", nlohmann::ordered_json::parse(R"({"list":[]})"), true, 0},
    };
    for (const auto& c : cases) {
        auto box = runTask(StorageUtil::openAsync(ChatMessageList::cacheBoxName(1001, 12)));
        runTask(box->write(QStringLiteral("data"), StorageValue(c.value)));
        restart();
        ChatMessageList list(1001, 12);
        EXPECT_EQ(runTask(list.loadCache()), c.loads) << c.name;
        EXPECT_EQ(list.length(), c.length) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(list.first(), messages.front()) << c.name;
        }
        // The cases share one box name, so the box is closed before the next one opens and
        // overwrites it.
        runTask(list.closeDb());
    }
    EXPECT_FALSE(readChatMessageCacheList(badMessage.dump()).has_value());
    EXPECT_FALSE(readChatMessageCacheList(hugeCharge.dump()).has_value());
}

TEST_F(MessageCacheTest, AnUnreadableCacheCountsAsNone) {
    auto box = runTask(StorageUtil::openAsync(ChatMessageList::cacheBoxName(1001, 12)));
    // The stored message has a msgId but no guid, which a message must have. Loading reports
    // false, and no exception reaches the caller.
    runTask(box->write(QStringLiteral("data"), QStringLiteral("{\"list\":[{\"msgId\":1}]}")));
    ChatMessageList list(1001, 12);
    EXPECT_FALSE(runTask(list.loadCache()));
    EXPECT_TRUE(list.isEmpty());
}

}  // namespace
