// The message list's merge on random batches: the list stays consistent, and the merge in one pass
// answers and holds what merging message by message would.

#include "tests/app/core/model/chat/message_list_fixture.h"

#include <QSet>

#include <random>

namespace {

using MessageExt = ChatMessageItemExtension;

// The same merge, over and over, on batches that mix every kind of key: the list stays consistent
// (each msgId and guid once, every lookup right) and nothing reads out of bounds.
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

}  // namespace
