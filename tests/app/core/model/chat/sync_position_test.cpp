// A room's sync position: what the server's answers make of it, what loads ask from it, and what the
// cache keeps of it across a restart.

#include "tests/app/core/model/chat/message_list_fixture.h"

#include <functional>
#include <optional>

namespace {

using Ask = ChatMessageList::SyncAsk;
using Step = ChatMessageList::SyncStep;
using SyncPositionTest = StoredListTest;

// The user's own text, confirmed by the server as `msgId`.
ChatMessageItem ownConfirmed(qint64 msgId) {
    return server(msgId).rebuild([](ChatMessageItemBuilder& b) {
        b.isSender() = true;
        b.sendStatus() = ChatSendStatus::success;
    });
}

// Merges the messages an answer listed, then takes the answer, as the chat's merge path does.
Step takePage(ChatMessageList& list, Ask asked, qint64 from, qint64 oldest, qint64 newest) {
    list.updateMulti(servers(range(oldest, newest)), false);
    return list.takeAnswer(asked, from, oldest, newest);
}

// The first load of a new ledger is answered, complete and empty; another member's first text
// then goes by unheard and the user's own goes through above it. The room asks the newest page, not
// after the own text: the own text says nothing of what lies below it.
TEST_F(SyncPositionTest, AnEmptyCompleteAnswerIsAPositionAndAnOwnSendAboveItIsNone) {
    ChatMessageList list(1001, 12);
    EXPECT_EQ(list.syncedUpTo(), std::nullopt);
    EXPECT_EQ(list.takeAnswer(Ask::newest, 0, std::nullopt, std::nullopt), Step::firstReached);
    EXPECT_EQ(list.syncedUpTo(), std::optional<qint64>(0));
    EXPECT_EQ(list.olderFrom(), std::nullopt);

    list.merge({ownConfirmed(2)});
    EXPECT_EQ(list.syncedUpTo(), std::optional<qint64>(0));
    EXPECT_EQ(list.newerFrom(), 0) << "the newest page, not after the own text";
    EXPECT_EQ(list.olderFrom(), std::nullopt);

    EXPECT_EQ(takePage(list, Ask::newest, 0, 1, 2), Step::restarted);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(list.syncedUpTo(), std::optional<qint64>(2));
    EXPECT_EQ(list.wholeFrom(), std::optional<qint64>(1));
    EXPECT_EQ(list.newerFrom(), 2);
    EXPECT_EQ(list.olderFrom(), std::optional<qint64>(1));
    EXPECT_FALSE(list.needsPagesBelow());
}

// A room without a complete answer holds pushed messages; its newest page lies above them. The
// pages before the page go on until they met every message held, and are asked from the stretch's
// low end, never from a held message below it.
TEST_F(SyncPositionTest, TheNewestPageAboveHeldMessagesGoesOnDownToThem) {
    ChatMessageList list(1001, 12);
    list.merge(servers({5, 50}));
    EXPECT_EQ(list.newerFrom(), 0);
    EXPECT_EQ(list.olderFrom(), std::nullopt);
    EXPECT_EQ(takePage(list, Ask::newest, 0, 81, 100), Step::restarted);
    EXPECT_TRUE(list.needsPagesBelow());
    EXPECT_EQ(list.olderFrom(), std::optional<qint64>(81)) << "not the held 5 or 50";
    // A page asked from a held message below the stretch says nothing of the gap above it.
    EXPECT_EQ(list.takeAnswer(Ask::before, 50, 30, 49), Step::none);
    for (const qint64 low : {61, 41, 21}) {
        EXPECT_EQ(takePage(list, Ask::before, *list.olderFrom(), low, *list.olderFrom() - 1), Step::moved);
        EXPECT_EQ(list.olderFrom(), std::optional<qint64>(low));
        EXPECT_TRUE(list.needsPagesBelow()) << "5 is not met yet at " << low;
    }
    EXPECT_EQ(takePage(list, Ask::before, 21, 1, 20), Step::moved);
    EXPECT_FALSE(list.needsPagesBelow());
    EXPECT_EQ(ids(list), range(1, 100));
    EXPECT_EQ(list.syncedUpTo(), std::optional<qint64>(100));
    EXPECT_EQ(list.takeAnswer(Ask::before, 1, std::nullopt, std::nullopt), Step::firstReached);
}

// From a room complete from 11 up to 20: what each answer does to the position and the low end.
TEST_F(SyncPositionTest, EachAnswerMovesThePositionOnlyOverWhatItCovered) {
    struct Case {
        const char* name;
        Ask asked;
        qint64 from;
        std::optional<qint64> oldest, newest;
        Step step;
        qint64 upTo, wholeFrom;
    };
    const Case cases[] = {
        {"the messages after the position", Ask::after, 20, 21, 30, Step::moved, 30, 11},
        {"nothing after the position", Ask::after, 20, std::nullopt, std::nullopt, Step::none, 20, 11},
        {"an answer from below it that came late", Ask::after, 15, 16, 25, Step::moved, 25, 11},
        {"an answer from above it (a gap below)", Ask::after, 22, 23, 30, Step::none, 20, 11},
        {"the newest page reaching down to it", Ask::newest, 0, 15, 34, Step::moved, 34, 11},
        {"the newest page above a gap", Ask::newest, 0, 25, 44, Step::none, 20, 11},
        {"the page before its low end", Ask::before, 11, 1, 10, Step::moved, 20, 1},
        {"a page before it asked earlier, from higher up", Ask::before, 16, 1, 15, Step::moved, 20, 1},
        {"nothing before its low end", Ask::before, 11, std::nullopt, std::nullopt, Step::firstReached, 20, 11},
        {"a page before a message below it", Ask::before, 8, 1, 7, Step::none, 20, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatMessageList list(1001, 12);
        ASSERT_EQ(takePage(list, Ask::newest, 0, 11, 20), Step::restarted);
        EXPECT_EQ(list.takeAnswer(c.asked, c.from, c.oldest, c.newest), c.step);
        EXPECT_EQ(list.syncedUpTo(), std::optional<qint64>(c.upTo));
        EXPECT_EQ(list.wholeFrom(), std::optional<qint64>(c.wholeFrom));
    }
}

// What a restart reads back: a room complete up to 0 stays one, apart from a room never complete; a
// cache of an earlier version keeps its position (its 0 counts as none); the stretch starts at the
// oldest cached message within it, or just above the position when the cache kept none of it.
TEST_F(SyncPositionTest, TheCacheKeepsThePositionAcrossARestart) {
    struct Case {
        const char* name;
        std::function<void(ChatMessageList&)> arrange;  // the list written, or
        std::optional<nlohmann::ordered_json> stored;   // the cache an earlier version wrote
        std::optional<qint64> upTo, wholeFrom, olderFrom;
    };
    const auto earlier = [](std::vector<qint64> msgIds, std::optional<qint64> synced) {
        nlohmann::ordered_json cache = ChatMessageCacheList([&](ChatMessageCacheListBuilder& b) {
                                           b.list() = ImmutableList<ChatMessageItem>(servers(msgIds));
                                       }).toMap();
        if (synced) {
            cache["syncedMsgId"] = *synced;
        }
        return cache;
    };
    const Case cases[] = {
        {"complete up to 0, an own text above it",
         [](ChatMessageList& list) {
             list.takeAnswer(Ask::newest, 0, std::nullopt, std::nullopt);
             list.merge({ownConfirmed(2)});
         },
         std::nullopt, 0, std::nullopt, std::nullopt},
        {"never complete, an own text", [](ChatMessageList& list) { list.merge({ownConfirmed(2)}); }, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"a stretch longer than the cache keeps",
         [](ChatMessageList& list) { takePage(list, Ask::newest, 0, 1, 60); }, std::nullopt, 60, 11, 11},
        {"pushed messages past the cache above the position",
         [](ChatMessageList& list) {
             takePage(list, Ask::newest, 0, 1, 10);
             list.merge(servers(range(11, 110)));
         },
         std::nullopt, 10, std::nullopt, 11},
        {"an earlier version's position", nullptr, earlier(range(21, 30), 25), 25, 21, 21},
        {"an earlier version's 0", nullptr, earlier({2}, 0), std::nullopt, std::nullopt, std::nullopt},
        {"an earlier version without a position", nullptr, earlier({2}, std::nullopt), std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.arrange) {
            ChatMessageList list(1001, 12);
            c.arrange(list);
            ASSERT_TRUE(runTask(list.saveCache()));
        } else {
            auto box = runTask(StorageUtil::openAsync(ChatMessageList::cacheBoxName(1001, 12)));
            runTask(box->write(QStringLiteral("data"), StorageValue(*c.stored)));
        }
        restart();
        ChatMessageList reloaded(1001, 12);
        ASSERT_TRUE(runTask(reloaded.loadCache()));
        EXPECT_EQ(reloaded.syncedUpTo(), c.upTo);
        EXPECT_EQ(reloaded.wholeFrom(), c.wholeFrom);
        EXPECT_EQ(reloaded.olderFrom(), c.olderFrom);
        runTask(reloaded.closeDb());
    }
}

}  // namespace
