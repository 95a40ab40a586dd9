#include "app/core/data_manager/charge_icon_catalogue.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "tests/app/core/room/state_fixture.h"
#include "tests/support/log_scope.h"

namespace {

QStringList roomIds(const ChatRoomDataManager& manager) {
    QStringList ids;
    for (const auto& room : manager.listed()) {
        ids << QString::number(room->familyId());
    }
    return ids;
}

ChatMessageItem roomManagerIncoming(qint64 familyId, qint64 msgId) {
    return ChatMessageItemExtension::create(familyId, QStringLiteral("g-%1").arg(msgId),
                                            {.messageType = ChatMessageType::text, .msgId = msgId, .read = false});
}

// The icon catalogue the manager is handed: empty until a test fills it.
struct HandedIconCatalogue : ChargeIconCatalogue {
    std::optional<QString> findById(std::optional<qint64> iconId) const override {
        return inner ? inner->findById(iconId) : std::nullopt;
    }
    std::shared_ptr<ChargeIconCatalogue> inner;
};

class ChatRoomDataManagerTest : public StateTest {
protected:
    void init(qint64 userId = 1001) { runTask(manager.init(userId)); }
    // Writes a value into a box of user 1001 as an earlier run would have left it.
    void stored(const QString& box, const QString& key, StorageValue value) {
        runTask(this->box(box)->write(key, std::move(value)));
    }

    std::shared_ptr<HandedIconCatalogue> icons = std::make_shared<HandedIconCatalogue>();
    ChatRoomDataManager manager{icons};
};

TEST_F(ChatRoomDataManagerTest, StoredLedgerListRebuildsTheRooms) {
    RecordingLogger* logger = new RecordingLogger;
    LogScope logs(true, std::shared_ptr<AbstractLogger>(logger));
    const struct {
        const char* name;
        StorageValue value;
        QStringList rooms;
    } cases[] = {
        {"ids with junk", QStringLiteral("12,x,0,-3,15"), {QStringLiteral("12"), QStringLiteral("15")}},
        {"blanks around ids", QStringLiteral(" 7 , 8"), {QStringLiteral("7"), QStringLiteral("8")}},
        {"one number", StorageValue(qint64(21)), {QStringLiteral("21")}},
        {"empty text", QStringLiteral(""), {}},
        {"a map", Json::parse(R"({"a":1})"), {}},
        {"absent", StorageValue(), {}},
    };
    for (const auto& c : cases) {
        stored(QStringLiteral("room_cache_1001"), ChatRoomDataManager::kFamilyIdListKey, c.value);
        init();
        EXPECT_EQ(roomIds(manager), c.rooms) << c.name;
    }
    EXPECT_FALSE(logger->texts(LogLevel::error).filter(QStringLiteral("familyIdList")).isEmpty());

    // Every room works on the user's boxes.
    stored(QStringLiteral("room_cache_1001"), ChatRoomDataManager::kFamilyIdListKey, QStringLiteral("12"));
    init();
    ASSERT_EQ(manager.listed().size(), 1);
    EXPECT_EQ(manager.listed()[0]->valuesBox(), manager.valuesBox());
    EXPECT_EQ(manager.listed()[0]->familyBox(), manager.familyBox());
    EXPECT_EQ(listedOnly(manager.find(12)), manager.listed()[0]);
    EXPECT_EQ(manager.find(-12), nullptr);
}

TEST_F(ChatRoomDataManagerTest, LedgerListAndDetailsAreStored) {
    init();
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9)});
    EXPECT_EQ(manager.cacheBox()->read(ChatRoomDataManager::kFamilyIdListKey).toText(), QStringLiteral("5,9"));
    EXPECT_EQ(manager.cacheBox()->read(ChatRoomDataManager::kFamiliesTimeKey).toInteger(),
              clock.now().toMSecsSinceEpoch());
    auto rooms = manager.listed();
    ASSERT_EQ(rooms.size(), 2);
    EXPECT_EQ(rooms[1]->familyDetail()->familyId(), 9);
    EXPECT_EQ(rooms[1]->familyDetailTime, clock.now());
    rooms.append(rooms[0]);
    EXPECT_EQ(manager.listed().size(), 2);

    // A detail of an unknown ledger adds a room, but not to the stored list.
    clock.advance(60000);
    manager.updateFamilyDetail(stateDetail(11, {{"familyName", "Trip"}}));
    EXPECT_EQ(roomIds(manager), (QStringList{"5", "9", "11"}));
    EXPECT_EQ(manager.familyIdList(), (QStringList{"5", "9"}));
    EXPECT_EQ(manager.listed()[2]->familyName(), QStringLiteral("Trip"));
    manager.updateFamilyDetail(stateDetail(5, {{"familyName", "Renamed"}}));
    EXPECT_EQ(manager.listed()[0]->familyName(), QStringLiteral("Renamed"));
    EXPECT_EQ(manager.listed()[0]->familyDetailTime, clock.now());
    manager.updateFamilyDetail(stateDetail(0));
    EXPECT_EQ(manager.listed().size(), 3);

    manager.unfollowFamily(9);
    EXPECT_EQ(roomIds(manager), (QStringList{"5", "11"}));
    EXPECT_EQ(manager.familyIdList(), (QStringList{"5", "11"}));

    // The details outlive a restart; a new run rebuilds the rooms from the list.
    runTask(manager.doLogout());
    restart();
    init();
    EXPECT_EQ(roomIds(manager), (QStringList{"5", "11"}));
    EXPECT_EQ(manager.listed()[0]->familyName(), QStringLiteral("Renamed"));
    EXPECT_EQ(manager.listed()[0]->familyDetailTime, ChatRoom::initialTime());

    manager.setFamilies(std::nullopt);
    EXPECT_TRUE(manager.listed().isEmpty());
    EXPECT_EQ(manager.cacheBox()->read(ChatRoomDataManager::kFamilyIdListKey).toText(), QString());
    manager.readCache();
    EXPECT_TRUE(manager.listed().isEmpty());
}

// One room per ledger for as long as the user is signed in: every load updates it in place, so
// whoever holds it sees the same state; a new ledger list starts the flags of this run anew, as a
// new room would have them.
TEST_F(ChatRoomDataManagerTest, EachLedgerKeepsOneRoomAcrossLoadsWhichAnnouncesWhatChanged) {
    init();
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9)});
    const std::shared_ptr<ChatRoom> five = manager.find(5);
    const std::shared_ptr<ChatRoom> nine = manager.find(9);
    five->reachedFirstPage = true;
    five->categoriesLoaded = true;
    five->categoriesTime = QDateTime::currentDateTime();
    five->remoteLoadCount = 3;
    nine->reachedFirstPage = true;
    int details = 0;
    int totals = 0;
    QObject::connect(five.get(), &ChatRoom::detailChanged, [&] { ++details; });
    QObject::connect(five.get(), &ChatRoom::statisticsChanged, [&] { ++totals; });

    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(9), stateDetail(5, {{"familyName", "Renamed"}})});
    EXPECT_EQ(roomIds(manager), (QStringList{"9", "5"}));
    EXPECT_EQ(manager.find(5), five);
    EXPECT_FALSE(five->reachedFirstPage);
    EXPECT_FALSE(five->categoriesLoaded);
    EXPECT_EQ(five->categoriesTime, ChatRoom::initialTime());
    EXPECT_EQ(five->remoteLoadCount, 0);
    EXPECT_FALSE(nine->reachedFirstPage);
    EXPECT_EQ(five->familyName(), QStringLiteral("Renamed"));
    EXPECT_EQ(details, 1);
    // The same detail again changes nothing and says nothing.
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5, {{"familyName", "Renamed"}})});
    EXPECT_EQ(details, 1);
    // A ledger that left the list and comes back finds its room again; so does every rebuild.
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9)});
    EXPECT_EQ(manager.find(9), nine);
    manager.updateFamilyDetail(stateDetail(5, {{"familyName", "Again"}}));
    five->categoriesLoaded = true;
    manager.readCache();
    EXPECT_EQ(manager.find(5), five);
    EXPECT_EQ(manager.find(9), nine);
    EXPECT_FALSE(five->categoriesLoaded);

    EXPECT_TRUE(manager.updateStatistics(5, ChargeOverviewResponseStatistics([](auto& b) { b.outTotalMoney() = Money::fromUnits(1250, 2); }),
                                         std::nullopt));
    EXPECT_EQ(totals, 1);

    // Signing out lets the rooms go; the next sign-in makes them anew.
    runTask(manager.doLogout());
    init();
    EXPECT_NE(manager.find(5), five);
    EXPECT_FALSE(manager.find(5)->reachedFirstPage);
}

// A ledger left and joined again in one run starts its state of this run anew, as a new room would,
// whether its detail or a ledger list brings it back; a load that lists a ledger after the first list
// of the sign-in announces it as joined, the stored list read at sign-in announces nothing.
TEST_F(ChatRoomDataManagerTest, ALedgerJoinedAgainStartsItsRunAnewAndIsAnnounced) {
    init();
    QList<qint64> joined;
    QObject::connect(&manager, &ChatRoomDataManager::joined, [&](qint64 familyId) { joined << familyId; });
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9)});
    EXPECT_TRUE(joined.isEmpty()) << "the first list of the sign-in";
    const std::shared_ptr<ChatRoom> five = manager.find(5);
    const auto use = [&] {
        five->reachedFirstPage = true;
        five->categoriesLoaded = true;
        five->categoriesTime = clock.now();
        five->remoteLoadCount = 2;
    };
    const auto anew = [&] {
        return !five->reachedFirstPage && !five->categoriesLoaded && five->categoriesTime == ChatRoom::initialTime() &&
               five->remoteLoadCount == 0;
    };

    use();
    EXPECT_TRUE(five->listed());
    manager.unfollowFamily(5);
    // Left: the room stays (found by its ledger) and knows it is not listed.
    EXPECT_EQ(manager.find(5), five);
    EXPECT_FALSE(five->listed());
    EXPECT_EQ(listedOnly(manager.find(5)), nullptr);
    clock.advance(60000);
    manager.updateFamilyDetail(stateDetail(5));
    EXPECT_EQ(manager.find(5), five);
    EXPECT_TRUE(five->listed());
    EXPECT_TRUE(anew()) << "joined again by its detail";
    EXPECT_EQ(five->familyDetailTime, clock.now());
    // The detail of a ledger that stays listed keeps its state.
    use();
    manager.updateFamilyDetail(stateDetail(5, {{"familyName", "Renamed"}}));
    EXPECT_TRUE(five->reachedFirstPage);

    manager.unfollowFamily(5);
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9), stateDetail(11)});
    EXPECT_TRUE(anew()) << "joined again by the ledger list";
    EXPECT_TRUE(five->listed());
    EXPECT_EQ(joined, (QList<qint64>{5, 5, 11}));

    // The stored list at the next sign-in: the details count as old, and the first list that follows
    // announces nothing.
    manager.readCache();
    EXPECT_EQ(five->familyDetailTime, ChatRoom::initialTime());
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(12)});
    EXPECT_EQ(joined.size(), 3);

    // A list without it: not listed; none at all: nothing is.
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(12)});
    EXPECT_FALSE(five->listed());
    EXPECT_TRUE(manager.find(12)->listed());
    manager.setFamilies(std::nullopt);
    EXPECT_FALSE(manager.find(12)->listed());
}

TEST_F(ChatRoomDataManagerTest, ActiveLedgerIsFoundOnlyWhenItHasARoom) {
    EXPECT_FALSE(manager.activeFamilyId());  // no boxes yet
    EXPECT_EQ(manager.activeFamilyIndex(), -1);
    init();
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9)});
    const struct {
        const char* name;
        StorageValue value;
        int index;
    } cases[] = {
        {"absent", StorageValue(), -1},
        {"zero", StorageValue(qint64(0)), -1},
        {"no room", StorageValue(qint64(7)), -1},
        {"second room", StorageValue(qint64(9)), 1},
        {"as text", QStringLiteral("5"), 0},
        {"not a number", QStringLiteral("five"), -1},
    };
    for (const auto& c : cases) {
        stored(QStringLiteral("room_cache_1001"), ChatRoomDataManager::kActiveFamilyKey, c.value);
        EXPECT_EQ(manager.activeFamilyIndex(), c.index) << c.name;
    }
    manager.setActiveFamilyId(9);
    EXPECT_EQ(manager.activeFamilyId(), 9);
    manager.setActiveFamilyId(std::nullopt);
    EXPECT_FALSE(manager.activeFamilyId());
}

TEST_F(ChatRoomDataManagerTest, NewMessagesRaiseTheFlagAndReadingLowersIt) {
    init();
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9)});
    int changes = 0;
    QObject::connect(&manager.newMessageFlag, &RxBase::changed, [&] { ++changes; });

    manager.updateLastMessageAndCounter(5, nullptr, {});
    manager.updateLastMessageAndCounter(77, nullptr, {roomManagerIncoming(77, 1)});
    EXPECT_FALSE(manager.newMessageFlag());
    EXPECT_EQ(changes, 0);

    manager.updateLastMessageAndCounter(9, nullptr, {roomManagerIncoming(9, 3), roomManagerIncoming(9, 4)});
    EXPECT_TRUE(manager.newMessageFlag());
    auto room = manager.find(9);
    EXPECT_EQ(room->newMsgCount(), 2);
    EXPECT_EQ(room->lastMessage()->msgId(), 4);

    manager.updateLastMessageAndCounter(5, manager.find(5).get(), {roomManagerIncoming(5, 8)});
    manager.roomCounterReadAll(4, *room);
    EXPECT_TRUE(manager.newMessageFlag());  // ledger 5 still has one
    manager.roomCounterReadAll(8, *manager.find(5));
    EXPECT_FALSE(manager.newMessageFlag());
    EXPECT_EQ(changes, 2);
}

TEST_F(ChatRoomDataManagerTest, StatisticsAndMembersOfTheRooms) {
    init();
    const auto statistics = ChargeOverviewResponseStatistics::fromMap(Json::parse(R"({"familyId":9,"outRowCount":3})"));
    EXPECT_FALSE(manager.updateStatistics(9, statistics, std::nullopt));
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5), stateDetail(9)});
    EXPECT_TRUE(manager.updateStatistics(9, statistics, std::nullopt));
    EXPECT_EQ(manager.find(9)->statistics(), statistics);
    EXPECT_EQ(manager.find(9)->statisticsMap(), ChargeOverviewStatisticsMap());
    EXPECT_TRUE(manager.updateStatistics(
        0, statistics, ChargeOverviewStatisticsMap({{QStringLiteral("1"), statistics}}), manager.find(5).get()));
    EXPECT_EQ(manager.find(5)->statisticsMap()->size(), 1);

    // Both ledgers list member 8; the first one in list order answers.
    manager.updateFamilyDetail(stateDetail(5, Json::parse(R"({"members":[
        {"memId":8,"familyId":5,"userId":1002,"name":"Bob in 5","status":1}]})")));
    EXPECT_EQ(manager.findMember(8)->name(), QStringLiteral("Bob in 5"));
    EXPECT_EQ(manager.findMember(9)->name(), QStringLiteral("Carl"));
    EXPECT_FALSE(manager.findMember(0));
    EXPECT_FALSE(manager.findMember(std::nullopt));
    EXPECT_EQ(manager.find(9)->getChatMember(8)->name(), QStringLiteral("Bob"));
    EXPECT_FALSE(manager.find(9)->getChatMember(9));  // removed
    EXPECT_FALSE(manager.find(-9));
}

class FixedIconCatalogue : public ChargeIconCatalogue {
public:
    std::optional<QString> findById(std::optional<qint64> iconId) const override {
        if (!iconId || (*iconId != 3 && *iconId != 5)) {
            return std::nullopt;
        }
        return QStringLiteral("https://icons/%1.png").arg(*iconId);
    }
};

TEST_F(ChatRoomDataManagerTest, CategoryIconsComeFromTheLedgerThenTheCatalogue) {
    init();
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(12)});
    manager.find(12)->setCategories(stateCategories());
    // Nothing in the catalogue: the default icon.
    EXPECT_EQ(manager.getCategoryIconUrl(std::nullopt, 5, std::nullopt, std::nullopt),
              QStringLiteral("assets/charge_icons/money_bag.png"));
    icons->inner = std::make_shared<FixedIconCatalogue>();

    const QString bag = QStringLiteral("assets/charge_icons/money_bag.png");
    const struct {
        const char* name;
        std::optional<qint64> familyId;
        std::optional<qint64> iconId;
        std::optional<QString> key;
        std::optional<QString> icon;
        QString expected;
    } cases[] = {
        {"an address given", 12, 5, QStringLiteral("expense_food"), QStringLiteral("https://given.png"),
         QStringLiteral("https://given.png")},
        {"the ledger's category", 12, 5, QStringLiteral("expense_food_breakfast"), QStringLiteral("assets/x.png"),
         QStringLiteral("https://127.0.0.1:9/breakfast.png")},
        {"no such category: the catalogue", 12, 5, QStringLiteral("expense_none"), QStringLiteral("assets/x.png"),
         QStringLiteral("https://icons/5.png")},
        {"no room: the catalogue", 99, 5, QStringLiteral("expense_food"), std::nullopt,
         QStringLiteral("https://icons/5.png")},
        {"nothing anywhere", 12, 6, QStringLiteral("expense_none"), std::nullopt, bag},
        {"an asset path is never kept", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("assets/x.png"), bag},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.getCategoryIconUrl(c.familyId, c.iconId, c.key, c.icon), c.expected) << c.name;
    }

    // A charge asks the registered directory, without one it keeps only a web address.
    const auto charge = ChatMessageChargeItem([](ChatMessageChargeItemBuilder& b) {
        b.chargeUTCTime() = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
        b.chargeKind() = ChargeKind::expense;
        b.chargeMoney() = Money(1);
        b.categoryKey() = QStringLiteral("expense_none");
        b.categoryIconId() = 3;
    });
    EXPECT_EQ(ChatMessageChargeItemExtension::getChargeIconUrl(charge, 12), bag);
    ScopedService<ChatRoomDirectory> directory(static_cast<ChatRoomDirectory*>(&manager));
    EXPECT_EQ(ChatMessageChargeItemExtension::getChargeIconUrl(charge, 12), QStringLiteral("https://icons/3.png"));
    EXPECT_EQ(ChatMessageChargeItemExtension::getChargeIconUrl(
                  charge.rebuild([](ChatMessageChargeItemBuilder& b) {
                      b.categoryKey() = QStringLiteral("expense_food");
                      b.categoryIconUrl() = QStringLiteral("assets/charge_icons/food.png");
                  }),
                  12),
              QStringLiteral("https://127.0.0.1:9/food.png"));
}

TEST_F(ChatRoomDataManagerTest, AUserSwitchSavesThePreviousUsersBoxesAndLeavesThemOpen) {
    const auto userBoxes = [](qint64 user) {
        QStringList names;
        for (const char* prefix : {"room_values_", "room_category_", "room_family_", "room_cache_"}) {
            names << QString::fromLatin1(prefix) + QString::number(user);
        }
        return names;
    };
    const auto openOf = [&](qint64 user) {
        QStringList open;
        for (const QString& name : userBoxes(user)) {
            if (StorageUtil::openNames().contains(name)) {
                open << name;
            }
        }
        return open;
    };

    init(1001);
    EXPECT_EQ(openOf(1001), userBoxes(1001));
    manager.setFamilies(ImmutableList<FamilyResponseDetail>{stateDetail(5)});
    manager.find(5)->setStatisticsTabIndex(4);

    stored(QStringLiteral("room_cache_1002"), ChatRoomDataManager::kFamilyIdListKey, QStringLiteral("8"));
    runTask(StorageUtil::closeDb(QStringLiteral("room_cache_1002")));
    init(1002);
    EXPECT_EQ(openOf(1001), userBoxes(1001));
    EXPECT_EQ(openOf(1002), userBoxes(1002));
    EXPECT_EQ(manager.userId(), 1002);
    EXPECT_EQ(roomIds(manager), QStringList{QStringLiteral("8")});
    EXPECT_EQ(manager.find(8)->statisticsTabIndex(), 0);  // another user's values

    // The first user's values were saved at the switch.
    restart();
    EXPECT_EQ(box(QStringLiteral("room_values_1001"))->read(QStringLiteral("statisticsTabIndex")).toInteger(), 4);
    runTask(manager.init(1001));
    manager.find(5)->setStatisticsTabIndex(2);
    runTask(manager.doLogout());
    EXPECT_EQ(openOf(1001), userBoxes(1001));
    restart();
    EXPECT_EQ(box(QStringLiteral("room_values_1001"))->read(QStringLiteral("statisticsTabIndex")).toInteger(), 2);
    EXPECT_FALSE(manager.userId());
    EXPECT_TRUE(manager.listed().isEmpty());
    EXPECT_FALSE(manager.valuesBox());
}

}  // namespace
