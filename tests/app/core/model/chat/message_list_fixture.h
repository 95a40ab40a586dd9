#pragma once

// Messages of one room for the message list's tests: server messages by msgId, own messages still
// being sent, and the msgIds a list holds.

#include "app/core/model/chat/chat_message_cache_list.h"
#include "app/core/model/chat/chat_message_list.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/model/model_fixture.h"
#include "tests/support/task_runner.h"

#include <QTemporaryDir>

#include <optional>
#include <vector>

inline const QDateTime kBase = utc(2024, 5, 1, 8, 0);

inline ChatMessageItem server(qint64 msgId, const QString& text = {}) {
    return ChatMessageItemExtension::create(12, QStringLiteral("g-%1").arg(msgId),
                                            {.msgId = msgId, .serverUTCDate = kBase.addSecs(msgId), .text = text});
}

inline ChatMessageItem pending(const QString& guid, ChatSendStatus status = ChatSendStatus::sending,
                               std::optional<QDateTime> client = std::nullopt) {
    return ChatMessageItemExtension::create(12, guid, {.clientUTCDate = client, .isSender = true})
        .rebuild([&](ChatMessageItemBuilder& b) { b.sendStatus() = status; });
}

// The msgIds in list order, 0 for a message without one.
inline std::vector<qint64> ids(const ChatMessageList& list) {
    std::vector<qint64> out;
    for (const ChatMessageItem& message : list) {
        out.push_back(message.msgId().value_or(0));
    }
    return out;
}

inline std::vector<qint64> range(qint64 from, qint64 to) {
    std::vector<qint64> out;
    for (qint64 id = from; id <= to; ++id) {
        out.push_back(id);
    }
    return out;
}

inline ChatMessages servers(const std::vector<qint64>& msgIds) {
    ChatMessages out;
    for (const qint64 id : msgIds) {
        out.push_back(server(id));
    }
    return out;
}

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

class MessageListTest : public ModelTest {};

// The same with the storage of a folder of the test's own, where the lists write their caches.
class StoredListTest : public MessageListTest {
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
