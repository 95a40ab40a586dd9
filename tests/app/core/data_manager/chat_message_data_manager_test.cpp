#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "tests/app/core/room/state_fixture.h"

#include <QStringList>

namespace {

using MessageExt = ChatMessageItemExtension;

const QDateTime kMessageBase = QDateTime(QDate(2024, 1, 15), QTime(8, 0), Qt::UTC);

// Another member's message numbered `msgId`, sent `msgId` minutes after the base time.
ChatMessageItem numbered(qint64 msgId, ChatMessageType type = ChatMessageType::text) {
    const QDateTime time = kMessageBase.addSecs(60 * msgId);
    return MessageExt::create(12, QStringLiteral("g-%1").arg(msgId),
                              {.clientUTCDate = time, .messageType = type, .msgId = msgId, .serverUTCDate = time});
}

ChatMessages numberedRange(qint64 from, qint64 to) {
    ChatMessages messages;
    for (qint64 id = from; id <= to; ++id) {
        messages.push_back(numbered(id));
    }
    return messages;
}

// What the list shows: the msgId of each message, "U" for the unread marker.
QStringList shown(const ChatMessageList& list) {
    QStringList out;
    for (const ChatMessageItem& message : list) {
        out << (message.messageType() == ChatMessageType::statusUnread ? QStringLiteral("U")
                                                                         : QString::number(message.msgId().value_or(0)));
    }
    return out;
}

QStringList ids(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items) {
        out << QString::fromLatin1(item);
    }
    return out;
}

ChatMessageItem recallOf(const QString& guid, qint64 msgId) {
    auto status = numbered(msgId, ChatMessageType::statusRecalled);
    return status.rebuild([&](ChatMessageItemBuilder& b) {
        b.deleteMessage() = ChatResponseLoadStatusDelete([&](ChatResponseLoadStatusDeleteBuilder& d) { d.guid() = guid; });
    });
}

// A charge message and the status message that changes its amount to `money` (none: no charge).
ChatMessageItem chargeUpdateOf(const QString& guid, qint64 msgId, std::optional<double> money) {
    Json update = {{"guid", guid.toStdString()}, {"msgId", 1}};
    if (money) {
        update["loadData"] = {{"accountingItem",
                               {{"type", 2}, {"money", *money}, {"itemDate", "2024/01/15 16:00:00"},
                                {"imageKeyList", Json::array()}}}};
    }
    auto status = numbered(msgId, ChatMessageType::statusMessageUpdate);
    return status.rebuild([&](ChatMessageItemBuilder& b) { b.updateMessage() = ChatResponseSend::fromMap(update); });
}

class ChatMessageDataManagerTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        signInAs(1001);
        rooms.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(12)});
        room = rooms.find(12);
    }
    void TearDown() override {
        runTask(manager.doLogout());
        runTask(rooms.doLogout());
        StateTest::TearDown();
    }

    // The rooms (owners of the lists) and the manager of the user, as the chat's sync starts them.
    void signInAs(qint64 userId) {
        runTask(rooms.init(userId));
        runTask(manager.init(userId));
    }

    ChatRoomDataManager rooms;
    ChatMessageDataManager manager{rooms};
    std::shared_ptr<ChatRoom> room;
};

TEST_F(ChatMessageDataManagerTest, UnreadMarkerSitsAfterTheLastReadMessage) {
    const struct {
        const char* name;
        ChatMessages loaded;
        qint64 readMsgId;
        qint64 maxMsgId;
        QStringList expected;
    } cases[] = {
        {"empty list", {}, 3, 9, {}},
        {"everything read", numberedRange(3, 6), 6, 6, ids({"3", "4", "5", "6"})},
        {"after the last read", numberedRange(3, 8), 5, 8, ids({"3", "4", "5", "U", "6", "7", "8"})},
        {"last read not loaded", numberedRange(6, 8), 4, 8, ids({"U", "6", "7", "8"})},
        {"nothing read yet", numberedRange(1, 2), 0, 2, ids({"U", "1", "2"})},
    };
    for (const auto& c : cases) {
        // A room of its own over the same boxes: a fresh list.
        const auto fresh = StateTest::room(12);
        fresh->messages()->updateMulti(c.loaded, false);
        fresh->setCounter(ChatRoomCounter([&](ChatRoomCounterBuilder& b) {
            b.readMsgId() = c.readMsgId;
            b.maxMsgId() = c.maxMsgId;
        }));
        manager.enterRoom(*fresh);
        EXPECT_EQ(shown(*fresh->messages()), c.expected) << c.name;
    }

    // The marker takes the time of the message it follows; entering again leaves one marker, and
    // once everything is read it goes.
    const auto list = room->messages();
    list->updateMulti(numberedRange(3, 8), false);
    room->setCounter(ChatRoomCounter([](ChatRoomCounterBuilder& b) {
        b.readMsgId() = 5;
        b.maxMsgId() = 8;
    }));
    manager.enterRoom(*room);
    EXPECT_EQ(list->at(3).clientUTCDate(), list->at(2).clientUTCDate());
    manager.enterRoom(*room);
    EXPECT_EQ(shown(*list), ids({"3", "4", "5", "U", "6", "7", "8"}));
    room->counterReadAll(8);
    manager.enterRoom(*room);
    EXPECT_EQ(shown(*list), ids({"3", "4", "5", "6", "7", "8"}));
}

// What a room's store announced: "+first-last", "~first-last", "-first-last [guids]".
struct StoreLog : QObject {
    explicit StoreLog(ChatMessageList& store) {
        connect(&store, &ChatMessageList::rowsInserted, this,
                [this](int first, int last) { rows << QStringLiteral("+%1-%2").arg(first).arg(last); });
        connect(&store, &ChatMessageList::rowsChanged, this,
                [this](int first, int last) { rows << QStringLiteral("~%1-%2").arg(first).arg(last); });
        connect(&store, &ChatMessageList::rowsRemoved, this, [this](int first, int last, const ChatMessages& gone) {
            QStringList guids;
            for (const ChatMessageItem& message : gone) {
                guids << message.guid();
            }
            rows << QStringLiteral("-%1-%2 %3").arg(first).arg(last).arg(guids.join(QLatin1Char(',')));
        });
    }
    QStringList rows;
};

TEST_F(ChatMessageDataManagerTest, UpdatesAreMergedAndAppliedAndTheStoreAnnouncesEachChange) {
    StoreLog log(*room->messages());

    const auto charge = numbered(3, ChatMessageType::charge).rebuild([](ChatMessageItemBuilder& b) {
        b.chargeItem() = ChatMessageChargeItem([](ChatMessageChargeItemBuilder& c) {
            c.chargeUTCTime() = kMessageBase;
            c.chargeKind() = ChargeKind::expense;
            c.chargeMoney() = Money(5);
        });
    });
    EXPECT_EQ(room->messages()->merge({numbered(1), numbered(2), charge}), OperationEnum::insert);
    EXPECT_EQ(room->messages()->merge({numbered(2)}), OperationEnum::edit);  // the same message: nothing to announce
    EXPECT_EQ(log.rows, QStringList({"+0-2"}));

    // A recall brings its notice and removes the recalled message; an absent guid changes nothing.
    EXPECT_EQ(room->messages()->merge({recallOf(QStringLiteral("g-1"), 4), recallOf(QStringLiteral("gone"), 5)}),
              OperationEnum::add);
    EXPECT_EQ(shown(*room->messages()), ids({"2", "3", "4", "5"}));
    EXPECT_LT(room->messages()->indexOfGuid(QStringLiteral("g-1")), 0);

    // A charge update replaces the charge of the message it names; one without an item leaves it.
    room->messages()->merge({chargeUpdateOf(QStringLiteral("g-3"), 6, std::nullopt)});
    const auto list = room->messages();
    EXPECT_EQ(list->at(list->indexOfGuid(QStringLiteral("g-3"))).chargeItem()->chargeMoney(), Money(5));
    room->messages()->merge({chargeUpdateOf(QStringLiteral("g-3"), 7, 12.5)});
    EXPECT_EQ(list->at(list->indexOfGuid(QStringLiteral("g-3"))).chargeItem()->chargeMoney(),
              Money::parse(std::string_view("12.5")).value());

    // The notices came in at the end, the recalled message left its row, the charge changed twice.
    EXPECT_EQ(log.rows.mid(1), QStringList({"+3-4", "-0-0 g-1", "+4-4", "+5-5", "~1-1"}));
}

TEST_F(ChatMessageDataManagerTest, DeletionsAnnounceTheRowsTheyRemovedWithTheirMessages) {
    room->messages()->merge(numberedRange(1, 5));
    StoreLog log(*room->messages());
    EXPECT_EQ(room->messages()->deleteMessages({numbered(4), numbered(9), numbered(2)}), 2);
    EXPECT_EQ(shown(*room->messages()), ids({"1", "3", "5"}));
    EXPECT_TRUE(room->messages()->deleteMessageByMsgId(5));
    EXPECT_FALSE(room->messages()->deleteMessageByMsgId(5));
    EXPECT_EQ(log.rows, QStringList({"-3-3 g-4", "-1-1 g-2", "-2-2 g-5"}));
}

// A ledger without a room has no list: nothing hands out one that nobody keeps.
TEST_F(ChatMessageDataManagerTest, ALedgerWithoutARoomHasNoList) {
    EXPECT_EQ(rooms.find(40), nullptr);
    runTask(manager.saveCache());
    EXPECT_EQ(manager.familyIds(), (std::vector<qint64>{12}));
    EXPECT_EQ(rooms.find(40), nullptr);
}

TEST_F(ChatMessageDataManagerTest, ListsBelongToOneUser) {
    room->messages()->merge(numberedRange(1, 3));
    signInAs(1001);  // the same user: the lists stay
    EXPECT_EQ(manager.familyIds(), (std::vector<qint64>{12}));
    EXPECT_EQ(room->messages()->length(), 3);
    runTask(manager.saveCache());
    EXPECT_TRUE(StorageUtil::openNames().contains(QStringLiteral("room-messages-1001-12")));

    signInAs(1002);  // another: saved, closed and dropped first
    EXPECT_TRUE(manager.familyIds().empty());
    EXPECT_FALSE(StorageUtil::openNames().contains(QStringLiteral("room-messages-1001-12")));
    EXPECT_EQ(manager.userId(), 1002);
    EXPECT_EQ(rooms.find(12), nullptr);  // not one of that user's ledgers: no room, no list

    signInAs(1001);
    ASSERT_NE(rooms.find(12), nullptr);
    const auto list = rooms.find(12)->messages();
    EXPECT_TRUE(runTask(list->loadCache()));  // the first user's cache was written
    EXPECT_EQ(list->length(), 3);
    EXPECT_FALSE(runTask(list->loadCache()));  // once per list
}

TEST_F(ChatMessageDataManagerTest, NoticesOfAPageAreInTheCacheAfterARestart) {
    const auto charge = numbered(3, ChatMessageType::charge).rebuild([](ChatMessageItemBuilder& b) {
        b.chargeItem() = ChatMessageChargeItem([](ChatMessageChargeItemBuilder& c) {
            c.chargeUTCTime() = kMessageBase;
            c.chargeKind() = ChargeKind::expense;
            c.chargeMoney() = Money(5);
        });
    });
    room->messages()->merge({numbered(1), numbered(2), charge});
    // One page carrying a recall, a deletion and a charge update: the cache written for it must
    // hold the list as the notices left it.
    auto deletion = numbered(5, ChatMessageType::statusMessageDelete).rebuild([](ChatMessageItemBuilder& b) {
        b.deleteMessage() =
            ChatResponseLoadStatusDelete([](ChatResponseLoadStatusDeleteBuilder& d) { d.guid() = QStringLiteral("g-2"); });
    });
    room->messages()->merge({recallOf(QStringLiteral("g-1"), 4), deletion, chargeUpdateOf(QStringLiteral("g-3"), 6, 12.5)});
    deliverEvents();  // the save the merge started
    runTask(manager.doLogout());
    runTask(rooms.doLogout());
    restart();

    ChatRoomDataManager nextRooms;
    ChatMessageDataManager next(nextRooms);
    runTask(nextRooms.init(1001));
    runTask(next.init(1001));
    const auto list = nextRooms.find(12)->messages();
    ASSERT_TRUE(runTask(list->loadCache()));
    EXPECT_EQ(shown(*list), ids({"3", "4", "5", "6"}));
    EXPECT_EQ(list->at(list->indexOfGuid(QStringLiteral("g-3"))).chargeItem()->chargeMoney(),
              Money::parse(std::string_view("12.5")).value());
    runTask(next.doLogout());
    runTask(nextRooms.doLogout());
}

}  // namespace
