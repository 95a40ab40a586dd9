#include "app/core/model/chat/chat_message_cache_list.h"
#include "app/core/model/chat/chat_message_list.h"
#include "tests/app/core/model/model_fixture.h"
#include "tests/support/task_runner.h"

#include "common/utils/storage/storage_util.h"

#include <QSet>
#include <QTemporaryDir>

#include <random>

namespace {

using MessageExt = ChatMessageItemExtension;

const QDateTime kBase = utc(2024, 5, 1, 8, 0);

ChatMessageItem server(qint64 msgId, const QString& text = {}) {
    return MessageExt::create(12, QStringLiteral("g-%1").arg(msgId),
                       {.msgId = msgId, .serverUTCDate = kBase.addSecs(msgId), .text = text});
}

ChatMessageItem pending(const QString& guid, ChatSendStatus status = ChatSendStatus::sending,
                        std::optional<QDateTime> client = std::nullopt) {
    return MessageExt::create(12, guid, {.clientUTCDate = client, .isSender = true})
        .rebuild([&](ChatMessageItemBuilder& b) { b.sendStatus() = status; });
}

// The msgIds in list order, 0 for a message without one.
std::vector<qint64> ids(const ChatMessageList& list) {
    std::vector<qint64> out;
    for (const ChatMessageItem& message : list) {
        out.push_back(message.msgId().value_or(0));
    }
    return out;
}

std::vector<qint64> range(qint64 from, qint64 to) {
    std::vector<qint64> out;
    for (qint64 id = from; id <= to; ++id) {
        out.push_back(id);
    }
    return out;
}

ChatMessages servers(const std::vector<qint64>& msgIds) {
    ChatMessages out;
    for (const qint64 id : msgIds) {
        out.push_back(server(id));
    }
    return out;
}

class MessageListTest : public ModelTest {};

TEST_F(MessageListTest, MergeTellsWhereTheBatchWent) {
    ChatMessageList list(1001, 12);
    EXPECT_EQ(list.updateMulti(ChatMessages{}, false), OperationEnum::none);
    EXPECT_EQ(list.updateMulti(servers({7, 5, 6}), false), OperationEnum::insert);  // sorted first
    EXPECT_EQ(ids(list), (std::vector<qint64>{5, 6, 7}));
    EXPECT_EQ(list.updateMulti(servers({9, 8}), false), OperationEnum::add);  // newer than the room: the tail
    EXPECT_EQ(list.updateMulti(servers({3, 4}), false), OperationEnum::insert);  // older: the head
    EXPECT_EQ(ids(list), range(3, 9));

    EXPECT_EQ(list.updateMulti(ChatMessages{server(6, QStringLiteral("changed"))}, false), OperationEnum::edit);
    EXPECT_EQ(ids(list), range(3, 9));
    EXPECT_EQ(list[3].text(), QStringLiteral("changed"));

    // Known messages on the head or tail path are replaced, not added again.
    EXPECT_EQ(list.updateMulti(servers({8, 9}), false), OperationEnum::edit);
    EXPECT_EQ(list.updateMulti(servers({1, 3}), false), OperationEnum::insert);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(MessageListTest, MiddleMessagesFindTheirPlace) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(10, 20)), false);
    EXPECT_EQ(list.updateMulti(servers({15}), false), OperationEnum::edit);
    EXPECT_EQ(list.length(), 11);
    EXPECT_TRUE(list.deleteMessageByMsgId(16));
    EXPECT_FALSE(list.deleteMessageByMsgId(16));
    EXPECT_EQ(list.updateMulti(servers({16}), false), OperationEnum::insert);  // from the tail
    EXPECT_TRUE(list.deleteMessageByMsgId(11));
    EXPECT_EQ(list.updateMulti(servers({11}), false), OperationEnum::insert);  // from the head
    EXPECT_EQ(ids(list), range(10, 20));
    // A gap below every message placed from the head, and a message between the last two.
    list.updateMulti(servers({40}), false);
    EXPECT_TRUE(list.deleteMessageByMsgId(10));
    EXPECT_EQ(list.updateMulti(servers({10, 30}), false), OperationEnum::insert);
    EXPECT_EQ(ids(list), (std::vector<qint64>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 30, 40}));
}

TEST_F(MessageListTest, PendingOwnMessagesKeepTheirPlaceWhenConfirmed) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(10, 20)), false);
    EXPECT_EQ(list.updateMulti(ChatMessages{pending(QStringLiteral("G"))}, false), OperationEnum::add);
    EXPECT_EQ(list.updateMulti(servers({21, 22}), false), OperationEnum::add);
    EXPECT_EQ(list[11].guid(), QStringLiteral("G"));
    EXPECT_EQ(list.length(), 14);

    auto confirmed = server(23).rebuild([](auto& b) { b.guid() = QStringLiteral("G"); });
    EXPECT_EQ(list.updateMulti(ChatMessages{confirmed}, false), OperationEnum::edit);
    EXPECT_EQ(list.length(), 14);
    EXPECT_EQ(list[11].msgId(), 23);
    EXPECT_EQ(list.indexOfMsgId(23), 11);
    EXPECT_EQ(list.indexOfGuid(QStringLiteral("G")), 11);

    // Another member's message without msgId is never kept; the user's own is appended.
    auto othersPending = pending(QStringLiteral("P")).rebuild([](auto& b) { b.isSender() = false; });
    EXPECT_EQ(list.updateMulti(ChatMessages{othersPending}, false), OperationEnum::none);
    EXPECT_EQ(list.indexOfGuid(QStringLiteral("P")), -1);
    // A replacement and an own pending message in one batch: something was appended.
    EXPECT_EQ(list.updateMulti(ChatMessages{server(15, QStringLiteral("x")), pending(QStringLiteral("Q"))}, false),
              OperationEnum::add);
    EXPECT_EQ(list.last().guid(), QStringLiteral("Q"));
}

TEST_F(MessageListTest, LookupsAndListReaders) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers({10, 11, 12}), false);
    list.updateMulti(ChatMessages{pending(QStringLiteral("A"))}, false);
    EXPECT_EQ(list.indexOfMsgId(10), 0);
    EXPECT_EQ(list.indexOfMsgId(12), 2);
    EXPECT_EQ(list.indexOfMsgId(99), -1);
    EXPECT_EQ(list.indexOfGuid(QStringLiteral("A")), 3);
    EXPECT_EQ(list.indexOfGuid(QStringLiteral("none")), -1);

    ChatMessages messages = list.items();
    messages.insert(messages.begin(), pending(QStringLiteral("B")));
    EXPECT_EQ(getMessageListFirstMsgId(messages), 10);
    EXPECT_EQ(getMessageListLastMsgId(messages), 12);
    messages.push_back(server(5));
    EXPECT_EQ(getMessageListLastMsgId(messages), 5);
    EXPECT_EQ(getMessageListMinMsgId(messages), 5);
    EXPECT_EQ(getMessageListMaxMsgId(messages), 12);
    EXPECT_EQ(indexOfFirstNotSuccessMessage(messages), 0);
    EXPECT_TRUE(containsMessageType(messages, ChatMessageType::text));
    EXPECT_FALSE(containsMessageType(messages, ChatMessageType::charge));
    EXPECT_FALSE(getMessageListMaxMsgId(ChatMessages{pending(QStringLiteral("C"))}));
    EXPECT_EQ(indexOfFirstNotSuccessMessage(servers({1, 2})), -1);

    // Writing by index keeps the lookups right.
    list.set(0, server(9));
    EXPECT_EQ(list.indexOfMsgId(10), -1);
    EXPECT_EQ(list.indexOfMsgId(9), 0);
}

TEST_F(MessageListTest, SortingComparesByMsgIdThenTimesThenGuid) {
    const auto at = [](const char* guid, std::optional<qint64> msgId, std::optional<QDateTime> serverTime,
                       std::optional<QDateTime> clientTime) {
        return ChatMessageItem([&](ChatMessageItemBuilder& b) {
            b.guid() = QString::fromLatin1(guid);
            b.msgId() = msgId;
            b.serverUTCDate() = serverTime;
            b.clientUTCDate() = clientTime;
        });
    };
    EXPECT_LT(compareChatMessages(at("b", 1, kBase.addSecs(9), {}), at("a", 2, kBase, {})), 0);
    EXPECT_GT(compareChatMessages(at("a", {}, kBase.addSecs(2), {}), at("b", 1, kBase.addSecs(1), {})), 0);
    EXPECT_EQ(compareChatMessages(at("a", {}, kBase.addMSecs(900), {}), at("b", {}, kBase, {})), 0);  // one second
    EXPECT_LT(compareChatMessages(at("z", {}, {}, kBase), at("a", {}, {}, kBase.addSecs(1))), 0);
    EXPECT_LT(compareChatMessages(at("a", {}, {}, {}), at("b", {}, {}, kBase)), 0);

    ChatMessages messages{at("c", {}, {}, kBase.addSecs(3)), at("x", 2, {}, {}), at("a", {}, {}, kBase.addSecs(1)),
                          at("y", 1, {}, {})};
    sortMessageListAsc(messages);
    QStringList order;
    for (const auto& m : messages) {
        order.append(m.guid());
    }
    EXPECT_EQ(order, (QStringList{"a", "c", "y", "x"}));
}

// A message the server sent back without its guid is found by its msgId; its empty guid does not
// name the listed message that has none.
TEST_F(MessageListTest, DeleteFindsAMessageWithoutGuidByItsMsgIdOnly) {
    const auto withoutGuid = [](qint64 msgId) {
        return MessageExt::create(12, QString(), {.msgId = msgId, .serverUTCDate = kBase.addSecs(msgId)});
    };
    ChatMessageList list(1001, 12);
    list.updateMulti(servers({1, 2}), false);
    list.updateMulti({withoutGuid(3)}, false);
    list.updateMulti({pending(QStringLiteral("own"))}, false);
    ASSERT_EQ(ids(list), (std::vector<qint64>{1, 2, 3, 0}));

    // Another message without a guid, not listed: nothing goes.
    EXPECT_EQ(list.deleteMessages({withoutGuid(7)}), 0);
    EXPECT_EQ(list.deleteMessages({MessageExt::create(12, QString(), {})}), 0);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 2, 3, 0}));
    // The server's copy of a listed message, its guid left out; the listed one without a guid.
    EXPECT_EQ(list.deleteMessages({withoutGuid(2), withoutGuid(3)}), 2);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 0}));
    EXPECT_EQ(list.deleteMessages({pending(QStringLiteral("own"))}), 1);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1}));
}

TEST_F(MessageListTest, DeleteRecallAndFailedSends) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(1, 5)), false);
    EXPECT_EQ(list.deleteMessages(servers({2, 4, 9})), 2);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 3, 5}));

    const auto notice = MessageExt::recall(QStringLiteral("msg 3"));
    EXPECT_EQ(list.recallMessage(server(3), notice), 1);
    EXPECT_EQ(ids(list), (std::vector<qint64>{1, 5, 0}));
    EXPECT_EQ(list.last().guid(), notice.guid());
    EXPECT_EQ(list.recallMessage(server(3), MessageExt::recall(QStringLiteral("again"))), 0);
    EXPECT_EQ(list.length(), 3);

    EXPECT_FALSE(list.getFirstFailedMessage());
    const auto othersFailed = pending(QStringLiteral("F0"), ChatSendStatus::error).rebuild([](auto& b) {
        b.isSender() = false;
    });
    list.append(othersFailed);
    list.append(pending(QStringLiteral("F1"), ChatSendStatus::error));
    list.append(pending(QStringLiteral("F2"), ChatSendStatus::error));
    EXPECT_EQ(list.getFirstFailedMessage()->guid(), QStringLiteral("F1"));
    // A message the server refused for what it holds waits for the user: passed over.
    list.set(list.indexOfGuid(QStringLiteral("F1")),
             pending(QStringLiteral("F1"), ChatSendStatus::error).rebuild([](auto& b) { b.sendRefusal() = QStringLiteral("[40000]: 金额不正确"); }));
    EXPECT_EQ(list.getFirstFailedMessage()->guid(), QStringLiteral("F2"));
}

TEST_F(MessageListTest, SendsStillHangingAfter600SecondsFail) {
    ChatMessageList list(1001, 12);
    const QDateTime now = clock.now();
    list.append(pending(QStringLiteral("old"), ChatSendStatus::sending, now.addSecs(-601)));
    list.append(pending(QStringLiteral("recent"), ChatSendStatus::sending, now.addMSecs(-600500)));
    list.append(pending(QStringLiteral("sent"), ChatSendStatus::success, now.addSecs(-3600)));
    list.append(pending(QStringLiteral("failed"), ChatSendStatus::error, now.addSecs(-3600)));
    list.append(pending(QStringLiteral("undated"), ChatSendStatus::sending).rebuild([](auto& b) {
        b.clientUTCDate() = std::nullopt;
    }));
    EXPECT_EQ(list.processTimeoutSendingMessages(), 1);
    EXPECT_EQ(list[0].sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(list[1].sendStatus(), ChatSendStatus::sending);
    EXPECT_EQ(list[2].sendStatus(), ChatSendStatus::success);
    EXPECT_EQ(list[4].sendStatus(), ChatSendStatus::sending);

    clock.advance(500);  // the recent one reaches 601 seconds
    EXPECT_EQ(list.processTimeoutSendingMessages(), 1);
    EXPECT_EQ(list[1].sendStatus(), ChatSendStatus::error);
    EXPECT_EQ(list.processTimeoutSendingMessages(), 0);
}

TEST_F(MessageListTest, ChangedChargeReplacesTheChargeUnlessOlderThanTheMessage) {
    ChatMessageList list(1001, 12);
    const QDateTime client = kBase.addSecs(100);
    list.append(pending(QStringLiteral("C"), ChatSendStatus::success, client));
    const auto charge = defaultChatMessageChargeItem();
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("C"), client.addSecs(-1), charge), OperationEnum::none);
    EXPECT_FALSE(list[0].chargeItem());
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("C"), client.addMSecs(-400), charge), OperationEnum::edit);
    EXPECT_EQ(list[0].chargeItem(), charge);
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("C"), QDateTime(), charge), OperationEnum::none);
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("X"), client, charge), OperationEnum::none);
    EXPECT_EQ(list.updateAccountingItem(QString(), client, charge), OperationEnum::none);
    EXPECT_EQ(list.updateAccountingItem(QStringLiteral("C"), client, std::nullopt), OperationEnum::none);
}

// The same merge, over and over, on batches that mix every kind of key: the list stays consistent
// (each msgId and guid once, every lookup right) and nothing reads out of bounds.
// A copy of the list kept only from what the list announces, as a view of it keeps its rows: the
// rows inserted are read when announced, changed rows read again, removed rows dropped.
struct AnnouncedMirror : QObject {
    explicit AnnouncedMirror(const ChatMessageList& list) {
        connect(&list, &ChatMessageList::rowsInserted, this, [this, &list](int first, int last) {
            for (int i = first; i <= last; ++i) {
                rows.insert(rows.begin() + i, list[i]);
            }
        });
        connect(&list, &ChatMessageList::rowsChanged, this, [this, &list](int first, int last) {
            for (int i = first; i <= last; ++i) {
                rows[std::size_t(i)] = list[i];
            }
        });
        connect(&list, &ChatMessageList::rowsRemoved, this, [this](int first, int last, const ChatMessages& gone) {
            ASSERT_EQ(int(gone.size()), last - first + 1);
            for (int i = first; i <= last; ++i) {
                ASSERT_EQ(rows[std::size_t(first)].guid(), gone[std::size_t(i - first)].guid());
                rows.erase(rows.begin() + first);
            }
        });
    }
    ChatMessages rows;
};

TEST_F(MessageListTest, TheAnnouncedRowsAreTheListsRowsAndSendsAreToldByGuid) {
    ChatMessageList list(1001, 12);
    AnnouncedMirror mirror(list);
    QStringList told;
    QObject::connect(&list, &ChatMessageList::sent, [&](const QString& guid) { told << "sent " + guid; });
    QObject::connect(&list, &ChatMessageList::failed, [&](const QString& guid) { told << "failed " + guid; });
    list.updateMulti(servers({10, 12, 14}), false);
    list.updateMulti(ChatMessages{pending(QStringLiteral("P"))}, false);
    list.updateMulti(servers({11, 13, 15}), false);  // three gaps at once
    EXPECT_EQ(mirror.rows, list.items());
    // The own message fails, then reaches the server under a msgId; the same message merged again is
    // not a change.
    list.updateMulti(ChatMessages{pending(QStringLiteral("P"), ChatSendStatus::error)}, false);
    list.updateMulti(ChatMessages{MessageExt::create(12, QStringLiteral("P"), {.isSender = true, .msgId = 16})}, false);
    list.updateMulti(ChatMessages{server(12)}, false);
    EXPECT_EQ(told, QStringList({"failed P", "sent P"}));
    list.deleteMessages(servers({11, 15}));
    list.recallMessage(server(13), MessageExt::recall(QStringLiteral("13")));
    EXPECT_EQ(mirror.rows, list.items());
}

// The user's recall makes a notice here, and the server pushes its own notice of that recall: the
// room shows one of them, the local one (it gives the text back), whichever comes first.
TEST_F(MessageListTest, ARecallLeavesOneNoticeWhicheverNoticeComesFirst) {
    const auto serverNotice = [](qint64 msgId, qint64 recalledId) {
        return MessageExt::create(
            12, QStringLiteral("n-%1").arg(msgId),
            {.deleteMessage = ChatResponseLoadStatusDelete([&](ChatResponseLoadStatusDeleteBuilder& d) {
                 d.msgId() = recalledId;
                 d.guid() = QStringLiteral("g-%1").arg(recalledId);
             }),
             .isSender = true,
             .messageType = ChatMessageType::statusRecalled,
             .msgId = msgId,
             .serverUTCDate = kBase.addSecs(msgId),
             .text = QString()});
    };
    const auto notices = [](const ChatMessageList& list) {
        QStringList texts;
        for (const ChatMessageItem& message : list) {
            if (message.messageType() == ChatMessageType::statusRecalled) {
                texts << message.text().value_or(QStringLiteral("-")) +
                             QStringLiteral("@%1").arg(message.msgId().value_or(0));
            }
        }
        return texts;
    };
    for (const bool pushFirst : {false, true}) {
        ChatMessageList list(1001, 12);
        list.updateMulti(servers(range(1, 5)), false);
        if (pushFirst) {
            // As the data manager merges a pushed recall: the notice, then the message goes.
            list.updateMulti(ChatMessages{serverNotice(6, 3)}, false);
            list.removeAt(list.indexOfGuid(QStringLiteral("g-3")));
        }
        EXPECT_EQ(list.recallMessage(server(3, QStringLiteral("msg 3")), MessageExt::recall(QStringLiteral("msg 3"))),
                  pushFirst ? 0 : 1);
        list.updateMulti(ChatMessages{serverNotice(6, 3)}, false);
        EXPECT_EQ(notices(list), QStringList{QStringLiteral("msg 3@0")}) << pushFirst;
        EXPECT_EQ(list.indexOfGuid(QStringLiteral("g-3")), -1);
        // Another recall's notice stays.
        list.updateMulti(ChatMessages{serverNotice(7, 4)}, false);
        EXPECT_EQ(notices(list).size(), 2) << pushFirst;
    }
}

TEST_F(MessageListTest, RandomMixedBatchesKeepTheListConsistent) {
    std::mt19937 random(20240501);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    ChatMessageList list(1001, 12);
    AnnouncedMirror mirror(list);
    QSet<qint64> usedIds;
    QSet<QString> keptGuids;
    std::vector<QString> pendingGuids;
    int serial = 0;
    for (int round = 0; round < 1000; ++round) {
        ChatMessages batch;
        std::vector<QString> confirmable = pendingGuids;  // a send is confirmed in a later batch
        const int size = 1 + int(random() % 12);
        for (int i = 0; i < size; ++i) {
            const QDateTime time = kBase.addMSecs(qint64(random() % 5000) * 400);  // many in one second
            if (!confirmable.empty() && chance(15)) {
                // The server confirms a pending message under a new msgId.
                const QString guid = confirmable.back();
                confirmable.pop_back();
                std::erase(pendingGuids, guid);
                qint64 id;
                do {
                    id = 1 + qint64(random() % 100000);
                } while (usedIds.contains(id));
                usedIds.insert(id);
                batch.push_back(MessageExt::create(12, guid, {.msgId = id, .serverUTCDate = time}));
            } else if (chance(25)) {
                // The user's own message, still sending (only the user's own messages lack a msgId).
                const QString guid = QStringLiteral("p-%1").arg(++serial);
                batch.push_back(MessageExt::create(12, guid, {.clientUTCDate = chance(80) ? std::optional(time) : std::nullopt,
                                                       .isSender = true}));
                pendingGuids.push_back(guid);
                keptGuids.insert(guid);
            } else if (!usedIds.isEmpty() && chance(20)) {
                // A message seen before, changed.
                const qint64 id = *std::next(usedIds.begin(), qsizetype(random() % usedIds.size()));
                const qsizetype index = list.indexOfMsgId(id);
                if (index >= 0) {
                    batch.push_back(list[index].rebuild([&](auto& b) { b.text() = QStringLiteral("r%1").arg(round); }));
                }
            } else {
                qint64 id;
                do {
                    id = 1 + qint64(random() % 100000);
                } while (usedIds.contains(id));
                usedIds.insert(id);
                const QString guid = QStringLiteral("s-%1").arg(++serial);
                keptGuids.insert(guid);
                batch.push_back(MessageExt::create(12, guid, {.msgId = id,
                                                       .serverUTCDate = chance(70) ? std::optional(time) : std::nullopt}));
            }
        }
        list.updateMulti(batch, false);

        if (round % 50 == 49 || round == 999) {
            QSet<qint64> seenIds;
            QSet<QString> seenGuids;
            for (qsizetype i = 0; i < list.length(); ++i) {
                const ChatMessageItem& message = list[i];
                ASSERT_FALSE(seenGuids.contains(message.guid())) << message.guid().toStdString();
                seenGuids.insert(message.guid());
                ASSERT_EQ(list.indexOfGuid(message.guid()), i);
                if (message.msgId()) {
                    ASSERT_FALSE(seenIds.contains(*message.msgId()));
                    seenIds.insert(*message.msgId());
                    ASSERT_EQ(list.indexOfMsgId(*message.msgId()), i);
                }
            }
            ASSERT_EQ(seenGuids, keptGuids);
            ASSERT_EQ(seenIds, usedIds);
            ASSERT_EQ(mirror.rows, list.items()) << "what the list announced is what it holds";
        }
    }
}

// The merge message by message, on a plain vector: what the list answered and held before it
// merged a batch in one pass.
OperationEnum mergeOneByOne(ChatMessages& items, ChatMessages batch) {
    sortMessageListAsc(batch);
    const auto find = [&](const ChatMessageItem& m) -> qsizetype {
        for (qsizetype i = qsizetype(items.size()) - 1; m.msgId() && i >= 0; --i) {
            if (items[std::size_t(i)].msgId() == m.msgId()) {
                return i;
            }
        }
        for (qsizetype i = qsizetype(items.size()) - 1; i >= 0; --i) {
            if (items[std::size_t(i)].guid() == m.guid()) {
                return i;
            }
        }
        return -1;
    };
    const auto first = getMessageListFirstMsgId(items);
    const auto last = getMessageListLastMsgId(items);
    const auto maxIn = getMessageListMaxMsgId(batch);
    const auto minIn = getMessageListMinMsgId(batch);
    bool grew = false;
    if ((maxIn && first && *maxIn < *first) || (minIn && last && *minIn > *last)) {
        const bool atHead = maxIn && first && *maxIn < *first;
        if (atHead) {
            std::reverse(batch.begin(), batch.end());
        }
        for (const ChatMessageItem& m : batch) {
            if (const qsizetype at = find(m); at >= 0) {
                items[std::size_t(at)] = m;
            } else {
                items.insert(atHead ? items.begin() : items.end(), m);
                grew = true;
            }
        }
        return grew ? (atHead ? OperationEnum::insert : OperationEnum::add) : OperationEnum::edit;
    }
    const double middle = (double(first.value_or(0)) + double(last.value_or(0))) / 2;
    OperationEnum result = OperationEnum::none;
    const auto note = [&](OperationEnum op) { result = result == OperationEnum::none ? op : result; };
    for (const ChatMessageItem& m : batch) {
        if (const qsizetype at = find(m); at >= 0) {
            items[std::size_t(at)] = m;
            note(OperationEnum::edit);
        } else if (m.msgId() && double(*m.msgId()) >= middle) {
            qsizetype at = qsizetype(items.size()) - 1;
            while (at >= 0 && !(items[std::size_t(at)].msgId() && *items[std::size_t(at)].msgId() < *m.msgId())) {
                --at;
            }
            items.insert(items.begin() + (at + 1), m);
            note(OperationEnum::insert);
        } else if (m.msgId()) {
            std::size_t at = 0;
            while (at < items.size() && !(items[at].msgId() && *items[at].msgId() > *m.msgId())) {
                ++at;
            }
            note(at == items.size() ? OperationEnum::add : OperationEnum::insert);
            items.insert(items.begin() + qsizetype(at), m);
        } else if (m.isSender().value_or(false)) {
            items.push_back(m);
            result = OperationEnum::add;
        }
    }
    return result;
}

TEST_F(MessageListTest, MergeInOnePassMatchesTheMergeMessageByMessage) {
    // QB_TEST_SEED replays a failed run.
    const quint32 seed = qEnvironmentVariableIsSet("QB_TEST_SEED") ? quint32(qEnvironmentVariableIntValue("QB_TEST_SEED"))
                                                                   : std::random_device()();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    for (int room = 0; room < 40; ++room) {
        ChatMessageList list(1001, 12);
        ChatMessages model;
        int serial = 0;
        const qint64 span = 20 + qint64(random() % 400);
        for (int round = 0; round < 60; ++round) {
            ChatMessages batch;
            // The server numbers its messages: one msgId never names two messages in one batch (which
            // of the two would win depends on nothing but their order in the batch).
            QHash<qint64, QString> batchGuids;
            const auto add = [&](ChatMessageItem m) {
                if (m.msgId()) {
                    if (batchGuids.contains(*m.msgId()) && batchGuids.value(*m.msgId()) != m.guid()) {
                        return;
                    }
                    batchGuids.insert(*m.msgId(), m.guid());
                }
                batch.push_back(std::move(m));
            };
            const int size = 1 + int(random() % 30);
            for (int i = 0; i < size; ++i) {
                const qint64 id = qint64(random() % span) - (chance(3) ? span : 0);
                if (chance(6)) {  // the user's own message, not sent yet
                    add(pending(QStringLiteral("p-%1").arg(++serial), ChatSendStatus::sending,
                                chance(50) ? std::optional(kBase.addSecs(id)) : std::nullopt));
                } else if (chance(6) && !model.empty()) {  // a message known by its guid, under some msgId
                    const ChatMessageItem& known = model[random() % model.size()];
                    add(MessageExt::create(12, known.guid(), {.msgId = id, .serverUTCDate = kBase}));
                } else {  // a message by its msgId, new or changed, its guid new now and then
                    const QString guid = chance(10) ? QStringLiteral("n-%1").arg(++serial) : QStringLiteral("g-%1").arg(id);
                    add(MessageExt::create(
                        12, guid, {.msgId = id, .serverUTCDate = kBase.addSecs(id), .text = QString::number(round)}));
                }
            }
            const OperationEnum expected = mergeOneByOne(model, batch);
            ASSERT_EQ(list.updateMulti(batch, false), expected) << "room " << room << " round " << round;
            ASSERT_EQ(list.items(), model) << "room " << room << " round " << round;
            for (qsizetype i = 0; i < list.length(); ++i) {
                if (const auto& id = list[i].msgId(); id && list.indexOfMsgId(*id) < 0) {
                    FAIL() << "msgId " << *id << " not indexed";
                }
                ASSERT_GE(list.indexOfGuid(list[i].guid()), 0);
            }
        }
    }
}

class MessageCacheTest : public MessageListTest {
protected:
    void SetUp() override {
        MessageListTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        runTask(StorageUtil::initAsync(dir.path()));
    }
    void TearDown() override {
        StorageUtil::shutdown();
        MessageListTest::TearDown();
    }
    void restart() {
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        StorageUtil::shutdown();
        runTask(StorageUtil::initAsync(dir.path()));
    }
    std::optional<ChatMessageCacheList> cached(qint64 userId = 1001, qint64 familyId = 12) {
        auto box = runTask(StorageUtil::openAsync(ChatMessageList::cacheBoxName(userId, familyId)));
        return box->read<ChatMessageCacheList>(QStringLiteral("data"));
    }

    QTemporaryDir dir;
};

TEST_F(MessageCacheTest, KeepsTheLast50OrEverythingFromTheOldestUnsent) {
    EXPECT_EQ(ChatMessageList::cacheBoxName(1001, 12), QStringLiteral("room-messages-1001-12"));
    struct Case {
        const char* name;
        int count;
        int unsentAt;  // -1: all sent
        qsizetype kept;
    };
    const Case cases[] = {
        {"120 sent", 120, -1, 50},
        {"120, index 30 unsent", 120, 30, 90},
        {"120, index 100 unsent", 120, 100, 50},
        {"30 sent", 30, -1, 30},
    };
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
        EXPECT_EQ(stored->list()->first(), list[c.count - c.kept]) << c.name;
    }

    ChatMessageList empty(1001, 99);
    EXPECT_FALSE(runTask(empty.saveCache()));
    EXPECT_FALSE(cached(1001, 99));
}

TEST_F(MessageCacheTest, SaveTakesTheMessagesWhenCalled) {
    ChatMessageList list(1001, 12);
    list.updateMulti(servers(range(1, 3)), false);
    auto save = list.saveCache();
    list.updateMulti(servers({4}), false);
    EXPECT_TRUE(runTask(std::move(save)));
    EXPECT_EQ(cached()->list()->size(), 3);
    // A merge writes the cache by itself (not awaited).
    list.updateMulti(servers({5}));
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
    ASSERT_EQ(reloaded.length(), 50);
    for (qsizetype i = 0; i < reloaded.length(); ++i) {
        EXPECT_EQ(reloaded[i], list[list.length() - 50 + i]) << i;
    }
    EXPECT_EQ(reloaded.last().sendStatus(), ChatSendStatus::sending);
    EXPECT_FALSE(runTask(reloaded.loadCache()));  // once
    EXPECT_EQ(reloaded.length(), 50);

    // Another user's list of the same ledger has its own box.
    ChatMessageList other(1002, 12);
    EXPECT_FALSE(runTask(other.loadCache()));
    EXPECT_FALSE(runTask(other.loadCache()));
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
    ASSERT_TRUE(readChatMessageCacheList(text).has_value());
    EXPECT_EQ(*readChatMessageCacheList(text), ChatMessageCacheList::fromMap(stored));

    // Cases written as raw JSON, read back after a restart: what the streamed read does not take
    // goes to the record reader, with the same outcome as before.
    nlohmann::ordered_json extraKey = stored;
    extraKey["note"] = "kept by an older version";
    nlohmann::ordered_json badMessage = stored;
    badMessage["list"][3].erase("guid");
    // A charge whose amount is beyond the range (1e37) is refused like any message that does not read.
    nlohmann::ordered_json charge = stored;
    charge["list"][3]["chargeItem"] = defaultChatMessageChargeItem().toMap();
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
        runTask(list.closeDb());
    }
    EXPECT_FALSE(readChatMessageCacheList(badMessage.dump()).has_value());
    EXPECT_FALSE(readChatMessageCacheList(hugeCharge.dump()).has_value());
}

TEST_F(MessageCacheTest, AnUnreadableCacheCountsAsNone) {
    auto box = runTask(StorageUtil::openAsync(ChatMessageList::cacheBoxName(1001, 12)));
    runTask(box->write(QStringLiteral("data"), QStringLiteral("{\"list\":[{\"msgId\":1}]}")));
    ChatMessageList list(1001, 12);
    EXPECT_FALSE(runTask(list.loadCache()));
    EXPECT_TRUE(list.isEmpty());
}

}  // namespace
