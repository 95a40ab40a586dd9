/*
 * Drives a ChatRoom through its setters and checks what it answers, announces and keeps. The
 * fixture supplies the rooms, the signed-in user, the language and the stored boxes, so a test can
 * change the session around one room and ask again. Several answers combine stored state with that
 * session: who "me" is, who may send, and which default texts apply. Stored values live in a box
 * per user, mostly under keys that begin with the ledger id, and are read back after a restart or
 * planted there before a room reads them.
 */
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "tests/app/core/room/state_fixture.h"
#include "tests/support/log_scope.h"

#include <vector>

namespace {

using MessageExt = ChatMessageItemExtension;

// Another member's message numbered `msgId` (unread unless said otherwise).
ChatMessageItem chatRoomIncoming(qint64 msgId, ChatMessageType type = ChatMessageType::text, bool read = false,
                                 bool isSender = false) {
    // The guid is derived from the id: 5 gives "g-5". Messages with different ids therefore differ
    // in guid, and the same id gives the same guid again. The 12 matches the ledger of the room()
    // used by most tests.
    return MessageExt::create(12, QStringLiteral("g-%1").arg(msgId),
                              {.isSender = isSender, .messageType = type, .msgId = msgId, .read = read});
}

// An empty argument is handed on as empty, not as 0, so a table row can say whether a field was
// never set or was set to zero.
ChatRoomCounter chatRoomCounter(std::optional<qint64> max, std::optional<qint64> read, std::optional<qint64> first,
                                std::optional<qint64> last, std::optional<qint64> count) {
    return ChatRoomCounter([&](ChatRoomCounterBuilder& b) {
        b.maxMsgId() = max;
        b.readMsgId() = read;
        b.firstNewMsgId() = first;
        b.lastNewMsgId() = last;
        b.newMsgCount() = count;
    });
}

class ChatRoomTest : public StateTest {};

// What the room stores it announces, once per change, after storing it: a listener reads the new
// value. Storing the counter or the detail it already holds says nothing.
TEST_F(ChatRoomTest, EveryStoredChangeIsAnnouncedByWhatChanged) {
    auto r = room();
    QStringList heard;
    // Pairs a signal with a getter and notes the getter's value while the signal is being handled.
    // A signal sent before the value is stored would leave the old value in the list.
    const auto hear = [&](const char* what, auto signal, auto read) {
        // `what` and `read` are parameters of this lambda and gone once it returns, so the
        // connection keeps copies. `heard` outlives the calls and is taken by reference.
        QObject::connect(r.get(), signal, [&heard, what, read] { heard << QString::fromUtf8(what) + QLatin1Char('=') + read(); });
    };
    hear("counter", &ChatRoom::counterChanged, [&] { return QString::number(r->newMsgCount()); });
    hear("last", &ChatRoom::lastMessageChanged, [&] { return r->lastMessage()->guid(); });
    hear("detail", &ChatRoom::detailChanged, [&] { return r->familyName(); });
    hear("categories", &ChatRoom::categoriesChanged, [&] { return r->getCategoryName(QStringLiteral("expense_food")); });
    hear("totals", &ChatRoom::statisticsChanged, [&] { return r->statistics()->outTotalMoney()->toFixed(2); });
    hear("view", &ChatRoom::viewSettingsChanged, [&] { return QString::number(r->hideStatisticsIncome()); });
    hear("input", &ChatRoom::inputStateChanged, [&] { return r->lastInputDarft().value_or(QString()); });
    // The one signal for them all tells the same changes by what they touched.
    QList<int> aspects;
    // The aspects are kept as numbers so they can be compared in a plain list with the enum values
    // below.
    QObject::connect(r.get(), &ChatRoom::changed, [&](ChatRoom::Aspects what) { aspects << int(what); });

    r->counterAddMessages({chatRoomIncoming(5)});
    r->counterAddMessages({chatRoomIncoming(5)});  // counted already: the same counter
    r->updateLastMessage(chatRoomIncoming(6));
    r->setFamilyDetail(stateDetail());
    r->setFamilyDetail(stateDetail());
    r->setCategories(stateCategories());
    // Same key, new name: the second "categories" entry can only read the new name if the old
    // lookup is dropped before the signal goes out.
    const auto renamed = ChargeResponseCategoryList::fromMap(Json::parse(R"({"list":[{"type":2,"children":[
        {"categoryKey":"expense_food","categoryName":"吃饭","type":2}]}]})"));
    r->setCategories(renamed);
    // 700 units with two decimals are 7.00, the text the listener is expected to note.
    r->setStatistics(ChargeOverviewResponseStatistics([](auto& b) { b.outTotalMoney() = Money::fromUnits(700, 2); }),
                     ChargeOverviewStatisticsMap());
    r->setHideStatisticsIncome(true);
    r->setInputStateData(defaultChatInputStateData().rebuild([](auto& b) { b.inputText() = QStringLiteral("草"); }));
    // Ten calls, eight entries: the repeated message and the repeated detail add none.
    EXPECT_EQ(heard, QStringList({"counter=1", "last=g-6", "detail=Home", "categories=餐饮", "categories=吃饭",
                                  "totals=7.00", "view=1", "input=草"}));
    // One entry per change and in the same order as above, each with a single aspect; changes are
    // not merged.
    EXPECT_EQ(aspects, QList<int>({ChatRoom::Counter, ChatRoom::LastMessage, ChatRoom::Detail, ChatRoom::Categories,
                                   ChatRoom::Categories, ChatRoom::Statistics, ChatRoom::ViewSettings,
                                   ChatRoom::InputState}));
}

TEST_F(ChatRoomTest, ANewRoomReadsEmptyAndRefusesWhatNeedsTheDetail) {
    auto r = room();
    EXPECT_EQ(r->counter(), ChatRoomCounter());
    // The counter's fields are still unset here, and the single getters answer 0 for them.
    EXPECT_EQ(r->maxMsgId(), 0);
    EXPECT_EQ(r->readMsgId(), 0);
    EXPECT_EQ(r->newMsgCount(), 0);
    EXPECT_FALSE(r->hasNewMessage());
    EXPECT_FALSE(r->lastMessage());
    EXPECT_FALSE(r->familyDetail());
    EXPECT_FALSE(r->categories());
    EXPECT_FALSE(r->statistics());
    EXPECT_EQ(r->familyName(), QString());
    // Without a detail there is no ledger currency to ask, and the room falls back to CNY.
    EXPECT_EQ(r->currency().code(), QStringLiteral("CNY"));
    EXPECT_TRUE(r->members().isEmpty());
    EXPECT_TRUE(r->timeZoneDifferent());
    // A valid date in the past, not an empty QDateTime.
    EXPECT_EQ(r->familyDetailTime, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

    // No detail: nobody is "me", and nothing is allowed over others.
    EXPECT_FALSE(r->me());
    // 0 stands for "no member"; me() is empty in the same case.
    EXPECT_EQ(r->myMemberId(), 0);
    EXPECT_FALSE(r->isAdminUser());
    EXPECT_FALSE(r->userIsAdmin());
    EXPECT_FALSE(r->canEditMember());
    const auto others = chatRoomIncoming(5, ChatMessageType::charge);
    EXPECT_FALSE(ChatMessageItemExtension::canEditOrDeleteCharge(others, r.get()));
    const auto mine = chatRoomIncoming(6, ChatMessageType::charge, false, true);
    // One's own charge can be edited even without the detail. Only charges of others depend on the
    // rights it carries.
    EXPECT_TRUE(ChatMessageItemExtension::canEditOrDeleteCharge(mine, r.get()));

    const auto refused = r->checkCanSend();
    // Fatal, because error() may only be read when the result holds no value.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), SendRefusal::detailNotLoaded);
    EXPECT_EQ(ChatRoom::refusalText(refused.error()), QStringLiteral("账本信息尚未加载，请稍后再试。"));
    // The room only answers; the send path tells the user.
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(ChatRoomTest, SendingNeedsAnActiveMemberOfTheSignedInUser) {
    auto r = room();
    r->setFamilyDetail(stateDetail());
    // One row per signed-in user, all asked of the same room. Being known to the ledger and being
    // allowed to send are separate columns, because they differ for a removed member.
    const struct {
        qint64 user;
        qint64 myMemberId;  // `me`, removed members included
        bool canSend;
        bool admin;
        bool canEditMember;
    } cases[] = {
        {1001, 7, true, true, true},    // the manager
        {1002, 8, true, false, true},   // a member; anyone may invite
        {1003, 9, false, false, true},  // removed
        {2000, 0, false, false, true},  // not in the ledger
    };
    // The detail is stored once and only the user changes, so the room has to work out "me" at
    // each question and must not keep the answer.
    for (const auto& c : cases) {
        signIn(c.user);
        toasts->shown.clear();
        EXPECT_EQ(r->myMemberId(), c.myMemberId) << c.user;
        // User 1003 is found as member 9 although removed, so me() has a value while checkCanSend
        // still refuses with notMember.
        EXPECT_EQ(r->me().has_value(), c.myMemberId != 0) << c.user;
        const auto sender = r->checkCanSend();
        EXPECT_EQ(sender.has_value(), c.canSend) << c.user;
        // Holds a member or a refusal, never both, so each branch reads only the side that is
        // there.
        if (c.canSend) {
            EXPECT_EQ(sender->memId(), c.myMemberId);
        } else {
            EXPECT_EQ(sender.error(), SendRefusal::notMember) << c.user;
        }
        EXPECT_TRUE(toasts->shown.empty());
        EXPECT_EQ(r->isAdminUser(), c.admin) << c.user;
        EXPECT_EQ(r->userIsAdmin(), c.admin) << c.user;
        // Even user 2000, who is not in the ledger, gets true here: as long as creatorInvite is
        // not set, the answer does not depend on membership.
        EXPECT_EQ(r->canEditMember(), c.canEditMember) << c.user;
    }
    // A manager who left and came back as a plain member manages nothing: the member of now counts.
    r->setFamilyDetail(stateDetail(12, {{"members", Json::parse(R"([
        {"memId":10,"familyId":12,"userId":1004,"name":"Dora","manageFlag":1,"status":1,"delete":true},
        {"memId":11,"familyId":12,"userId":1004,"name":"Dora","manageFlag":0,"status":1}])")},
                                        {"creatorInvite", 1}}));
    // User 1004 has two entries: 10, removed and a manager, and 11, active and plain. The active
    // one is expected although it comes second, and the manage flag of the removed one must not
    // count.
    signIn(1004);
    EXPECT_EQ(r->myMemberId(), 11);
    EXPECT_FALSE(r->isAdminUser());
    // False only because the detail above sets creatorInvite to 1. Without it the open invitation
    // would hide whether the manager right was lost.
    EXPECT_FALSE(r->canEditMember());
    // Only the creator invites: the manager still edits members, the others no more.
    r->setFamilyDetail(stateDetail(12, {{"creatorInvite", 1}}));
    signIn(1001);
    EXPECT_TRUE(r->canEditMember());
    signIn(1002);
    EXPECT_FALSE(r->canEditMember());

    useLanguage("en");
    toasts->shown.clear();
    signIn(2000);
    EXPECT_FALSE(r->checkCanSend());
    // The text is looked up when asked, so it follows the language set just above.
    EXPECT_EQ(ChatRoom::refusalText(SendRefusal::notMember),
              QStringLiteral("You are not a member of this account book, so you can't send to it."));
}

TEST_F(ChatRoomTest, CounterCountsOthersUnreadMessages) {
    // Each row gives the counter before, the batch and the counter after. The arguments are
    // highest id, read id, first new, last new and count of new.
    const struct {
        const char* name;
        ChatRoomCounter start;
        std::vector<ChatMessageItem> batch;
        ChatRoomCounter expected;  // unchanged for an empty batch
        OperationEnum result;
    } cases[] = {
        {"empty batch", chatRoomCounter(4, 4, {}, {}, {}), {}, chatRoomCounter(4, 4, {}, {}, {}), OperationEnum::none},
        {"two unread", ChatRoomCounter(), {chatRoomIncoming(5), chatRoomIncoming(6, ChatMessageType::charge)},
         chatRoomCounter(6, {}, 5, 6, 2), OperationEnum::changed},
        {"own, read and status messages only raise the highest id", chatRoomCounter(4, 4, {}, {}, 0),
         {chatRoomIncoming(5, ChatMessageType::text, false, true), chatRoomIncoming(6, ChatMessageType::text, true),
          chatRoomIncoming(7, ChatMessageType::statusFamilyChanged)},
         chatRoomCounter(7, 4, {}, 0, 0), OperationEnum::none},
        {"an id not above the last counted marks the first but is not counted", chatRoomCounter(10, 3, {}, 10, 0),
         {chatRoomIncoming(8)}, chatRoomCounter(10, 3, 8, 10, 0), OperationEnum::none},
        {"more on top of earlier unread", chatRoomCounter(6, {}, 5, 6, 2), {chatRoomIncoming(9), chatRoomIncoming(7)},
         chatRoomCounter(9, {}, 5, 9, 3), OperationEnum::changed},
    };
    // The last row shows that ids are compared with the running last id, in batch order. It starts
    // with last 6 and count 2. Message 9 is above 6, so the count becomes 3 and the last 9.
    // Message 7 is then not above 9 and is not counted, although it was above 6 at the start.
    // Sorting the batch first would give 4.
    for (const auto& c : cases) {
        auto r = room();
        r->setCounter(c.start);
        // The result tells whether the unread count changed, not whether the counter did. Own,
        // read and status messages raise the highest id from 4 to 7 and still give none.
        EXPECT_EQ(r->counterAddMessages(c.batch), c.result) << c.name;
        EXPECT_EQ(r->counter(), c.expected) << c.name << "\n" << r->counter().toString().toStdString();
    }

    auto r = room();
    r->setCounter(chatRoomCounter(12, 9, 10, 12, 3));
    EXPECT_TRUE(r->hasNewMessage());
    // Reading up to 5 leaves the read id at 9. The highest id takes that same mark, 12 to 9, the
    // first new id is cleared and the count drops to 0, while the last new id stays 12.
    EXPECT_EQ(r->counterReadAll(5), OperationEnum::changed);  // read never goes back
    EXPECT_EQ(r->counter(), chatRoomCounter(9, 9, {}, 12, 0));
    // Both ids move on to 11, yet the result is none because the count was 0 already.
    EXPECT_EQ(r->counterReadAll(11), OperationEnum::none);  // nothing was unread
    EXPECT_EQ(r->counter(), chatRoomCounter(11, 11, {}, 12, 0));

    // Sets the highest id alone; the read mark and the unread fields stay as they were.
    r->setMaxMsgId(20);
    EXPECT_EQ(r->counter(), chatRoomCounter(20, 11, {}, 12, 0));
}

TEST_F(ChatRoomTest, LastMessageIsTheNewestOrTheOneBeingSent) {
    auto r = room();
    r->setCounter(chatRoomCounter(10, {}, {}, {}, {}));
    const auto stored = chatRoomIncoming(10);
    // Stores the message as given. The calls to updateLastMessage below are the ones that decide
    // whether a message may take its place.
    r->setLastMessage(stored);

    r->updateLastMessage(chatRoomIncoming(9));  // older, another guid: kept out
    EXPECT_EQ(r->lastMessage()->guid(), stored.guid());
    r->updateLastMessage(chatRoomIncoming(10));  // not newer, another guid
    EXPECT_EQ(r->lastMessage(), stored);

    // The rebuilt message keeps guid and id, so it is taken as a new version of the stored one
    // although its id is not higher.
    const auto edited = stored.rebuild([](ChatMessageItemBuilder& b) { b.text() = QStringLiteral("edited"); });
    r->updateLastMessage(edited);  // the stored one again
    EXPECT_EQ(r->lastMessage()->text(), QStringLiteral("edited"));

    // Created without an id, so there is nothing to compare with 10; it is accepted as the message
    // on its way.
    const auto sending = MessageExt::create(12, QStringLiteral("pending"), {.isSender = true});
    r->updateLastMessage(sending);  // no id yet
    EXPECT_EQ(r->lastMessage()->guid(), QStringLiteral("pending"));

    // A message with a real id takes over from the pending one, which has none.
    r->updateLastMessage(chatRoomIncoming(11));
    EXPECT_EQ(r->lastMessage()->msgId(), 11);
    ASSERT_TRUE(r->lastMessageTime());
    EXPECT_FALSE(r->lastMessageTimeText().isEmpty());
}

TEST_F(ChatRoomTest, ValuesLiveUnderTheLedgersKeysAndSurviveARestart) {
    std::vector<QString> updates;
    // Collects the names of changed option lists. The events are queued, so nothing is checked
    // before deliverEvents below.
    auto subscription = eventBus().onMessage<XEvent::optionFieldUpdate>(
        nullptr, [&](const EventMessage<QString>& m) { updates.push_back(m.data); });

    auto seven = room(7);
    seven->setListValues(QStringLiteral("shop"), {QStringLiteral("Corner")});
    // The two tab indexes belong to the user and not to the ledger, so their keys carry no ledger
    // id.
    seven->setStatisticsTabIndex(3);
    seven->setStatisticsAAShareTabIndex(2);
    seven->setHideStatisticsIncome(true);
    seven->setChatBackground(QStringLiteral("https://cdn/bg.png"));
    seven->setFamilyDetail(stateDetail(7, {{"timeZone", 480}, {"currency", "usd"}}));
    seven->setCategories(stateCategories());
    const auto statistics = ChargeOverviewResponseStatistics::fromMap(Json::parse(R"({"familyId":7,"inRowCount":2})"));
    seven->setStatistics(statistics);
    // The entry "5" has no value on purpose, to see what becomes of it after the restart.
    seven->setStatisticsMap(ChargeOverviewStatisticsMap({{QStringLiteral("2"), statistics},
                                                          {QStringLiteral("5"), std::nullopt}}));
    seven->setCounter(chatRoomCounter(30, 28, 29, 30, 2));
    deliverEvents();
    // Of all the setters above only setListValues sends this event, and it names the list without
    // the ledger id.
    EXPECT_EQ(updates, std::vector<QString>{QStringLiteral("shop")});
    // The callback writes into the local `updates`, so it is cut off before the test goes on.
    subscription.cancel();

    // The box name ends in the user id, the key starts with the ledger id: user 1001, ledger 7,
    // list "shop".
    const auto values = box(QStringLiteral("room_values_1001"));
    EXPECT_EQ(values->read(QStringLiteral("7_shop")).json(), Json::parse(R"(["Corner"])"));
    EXPECT_EQ(room(8)->statisticsTabIndex(), 3);  // one per user
    EXPECT_EQ(room(8)->getListValues(QStringLiteral("shop")).size(), 7);  // ledger 8: the defaults

    // From here on a new room has to find everything in the store; the getters below are asked of
    // `again`, not of `seven`.
    restart();
    auto again = room(7);
    EXPECT_EQ(again->shops(), QStringList{QStringLiteral("Corner")});
    EXPECT_EQ(again->statisticsTabIndex(), 3);
    EXPECT_EQ(again->statisticsAAShareTabIndex(), 2);
    EXPECT_TRUE(again->hideStatisticsIncome());
    EXPECT_FALSE(again->hideStatisticsExpense());
    EXPECT_EQ(again->chatBackground(), QStringLiteral("https://cdn/bg.png"));
    EXPECT_EQ(again->familyName(), QStringLiteral("Home"));
    // The detail was stored with "usd" and still matches the currency made from "USD".
    EXPECT_EQ(again->currencyText(), ChatCurrencyExtension::toText(ChargeCurrencyExtension::create("USD")));
    EXPECT_EQ(again->findCategory(QStringLiteral("expense_food_breakfast"))->categoryName(), QStringLiteral("早餐"));
    EXPECT_EQ(again->getCategoryParentBig(QStringLiteral("expense_food_breakfast"))->categoryKey(),
              QStringLiteral("expense_food"));
    EXPECT_EQ(again->statistics(), statistics);
    const auto map = again->statisticsMap();
    // Checked first because the next lines read through the optional.
    ASSERT_TRUE(map);
    EXPECT_EQ(map->size(), 1);  // null entries are not read back
    EXPECT_EQ(*map->value(QStringLiteral("2")), statistics);
    EXPECT_EQ(again->counter(), chatRoomCounter(30, 28, 29, 30, 2));
    // Member 9 was removed: the ids and totalMembers still include it, members() does not.
    EXPECT_EQ(again->memberIds(), (QList<qint64>{7, 8, 9}));
    EXPECT_EQ(again->members().size(), 2);
    EXPECT_EQ(again->totalMembers().size(), 3);

    // Passing no value clears the stored background instead of being ignored.
    again->setChatBackground(std::nullopt);
    EXPECT_FALSE(again->chatBackground());
}

TEST_F(ChatRoomTest, StoredValuesOfTheWrongKindAreIgnored) {
    auto recording = std::make_shared<RecordingLogger>();
    RecordingLogger* logger = recording.get();
    LogScope logs(true, recording);

    // The values are planted before the room exists, so the room meets them on its first read.
    const auto values = box(QStringLiteral("room_values_1001"));
    runTask(values->write(QStringLiteral("12_counter"), QStringLiteral("not a counter")));
    runTask(values->write(QStringLiteral("12_lastMessage"), Json::parse(R"({"msgId":"x"})")));
    runTask(values->write(QStringLiteral("12_hide_statistics_income"), QStringLiteral("1")));
    runTask(values->write(QStringLiteral("12_hide_statistics_expense"), Json::parse(R"({"a":1})")));
    runTask(values->write(QStringLiteral("statisticsTabIndex"), QStringLiteral("2")));
    runTask(values->write(QStringLiteral("statisticsAAShareTabIndex"), QStringLiteral("two")));
    // One entry that is not text spoils the whole list: "a" is not rescued, and the seven defaults
    // are expected below.
    runTask(values->write(QStringLiteral("12_shop"), Json::parse(R"(["a", 3])")));
    runTask(values->write(QStringLiteral("12_project"), QStringLiteral(R"(["p1","p2"])")));
    runTask(values->write(QStringLiteral("12_currency"), 42));
    runTask(values->write(QStringLiteral("12_inputData"), Json::parse(R"({"inputBarKind":"nope"})")));

    auto r = room();
    EXPECT_EQ(r->counter(), ChatRoomCounter());
    EXPECT_FALSE(r->lastMessage());
    // Text is converted where it makes sense: "1" reads as true and "2" as index 2, while an
    // object reads as false and "two" as 0.
    EXPECT_TRUE(r->hideStatisticsIncome());
    EXPECT_FALSE(r->hideStatisticsExpense());
    EXPECT_EQ(r->statisticsTabIndex(), 2);
    EXPECT_EQ(r->statisticsAAShareTabIndex(), 0);
    EXPECT_EQ(r->shops().size(), 7);  // the defaults
    // This list was stored as a JSON text instead of an array, and is still read as a list.
    EXPECT_EQ(r->projects(), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    EXPECT_EQ(r->getListValues(QStringLiteral("currency")).size(), 5);
    EXPECT_FALSE(r->inputStateData());
    EXPECT_TRUE(r->setAboveOptionVisible(ChargePanelAboveOption::shop, true));  // starts from the default
    // A lower bound: seven of the planted values cannot be used, and the check passes without each
    // of them being logged.
    EXPECT_GE(logger->texts(LogLevel::error).size(), 5);
}

TEST_F(ChatRoomTest, RecentValueListsKeepTheNewestFirst) {
    auto r = room();
    useLanguage("en");
    // The defaults depend on the language: three shops in English, seven in Chinese further down.
    EXPECT_EQ(r->getListValues(QStringLiteral("shop")),
              (QStringList{QStringLiteral("super market"), QStringLiteral("shopping mall"), QStringLiteral("7-11")}));
    EXPECT_EQ(r->projects(), QStringList{QStringLiteral("holiday")});
    EXPECT_TRUE(r->getListValues(QStringLiteral("desc")).isEmpty());
    // This is why switching the language below still changes the list: defaults are made on each
    // read, and storing them would freeze the first language.
    EXPECT_TRUE(r->valuesBox()->read(QStringLiteral("12_shop")).isNull());  // reading stores nothing
    useLanguage("zh");
    // The second argument limits how many entries come back, counted from the front; 0 on the next
    // line means no limit.
    EXPECT_EQ(r->getListValues(QStringLiteral("shop"), 2), (QStringList{QStringLiteral("外卖"), QStringLiteral("牛肉店")}));
    EXPECT_EQ(r->getListValues(QStringLiteral("shop"), 0).size(), 7);

    const QString key = QStringLiteral("desc");
    r->setListValues(key, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // An entry already listed moves to the front and is not doubled: a, b, c becomes b, a, c.
    r->insertListValue(key, QStringLiteral("b"));
    EXPECT_EQ(r->getListValues(key), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    // Empty text is dropped without a word and the list stays at three.
    r->insertListValue(key, QString());
    EXPECT_EQ(r->getListValues(key).size(), 3);

    QStringList thirty;
    for (int i = 0; i < 30; ++i) {
        thirty << QString::number(i);
    }
    r->setListValues(key, thirty);
    // The list is full at 30, so adding one pushes out the oldest: "new" comes first, "29" is gone
    // and "28" is last.
    r->insertListValue(key, QStringLiteral("new"));
    // Read with 0, so that the size check sees the whole list and not a limited part of it.
    const QStringList after = r->getListValues(key, 0);
    ASSERT_EQ(after.size(), 30);
    EXPECT_EQ(after.first(), QStringLiteral("new"));
    EXPECT_EQ(after.last(), QStringLiteral("28"));

    // The ledger's currency always comes first.
    r->setFamilyDetail(stateDetail(12, {{"currency", "USD"}}));
    // Stored with CNY first; the reordering happens on reading and has to put USD in front once,
    // not twice.
    r->setListValues(QStringLiteral("currency"), {QStringLiteral("CNY"), QStringLiteral("USD"), QStringLiteral("EUR")});
    EXPECT_EQ(r->getCurrencyList(), (QStringList{QStringLiteral("USD"), QStringLiteral("CNY"), QStringLiteral("EUR")}));
    // GBP is not in the stored list at all and still has to come first.
    r->setFamilyDetail(stateDetail(12, {{"currency", "GBP"}}));
    EXPECT_EQ(r->getCurrencyList().first(), QStringLiteral("GBP"));
}

TEST_F(ChatRoomTest, EditingAnEntryReplacesItInPlaceOrPutsANewOneFirst) {
    auto r = room();
    const QString key = QStringLiteral("shop");
    r->setListValues(key, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

    // With an old text given, the new one takes its position: "B" stays second instead of moving
    // to the front.
    EXPECT_TRUE(r->doEditListValuesItem(ChargePanelAboveOption::shop, QStringLiteral("b"), QStringLiteral("B")));
    EXPECT_EQ(r->shops(), (QStringList{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c")}));

    // A new entry, already listed: moved first.
    EXPECT_TRUE(r->doEditListValuesItem(ChargePanelAboveOption::shop, std::nullopt, QStringLiteral("c")));
    // No old text was given, so "c" goes from last to first and the length stays at three.
    EXPECT_EQ(r->shops(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("B")}));

    EXPECT_FALSE(r->doEditListValuesItem(ChargePanelAboveOption::shop, std::nullopt, QString()));  // refused
    EXPECT_EQ(r->shops().size(), 3);

    // Without updating the list (a text for a filter): accepted, the stored list untouched, whether
    // the text is new or listed.
    for (const QString& text : {QStringLiteral("new"), QStringLiteral("a")}) {
        // The last argument turns off updating. Text that would be inserted or moved to the front
        // above has no effect on the list here.
        EXPECT_TRUE(r->doEditListValuesItem(ChargePanelAboveOption::shop, std::nullopt, text, false));
        EXPECT_EQ(r->shops(), (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("B")}));
    }
}

TEST_F(ChatRoomTest, OptionRowsShowFirstAndHideOnce) {
    auto r = room();
    // The return value tells whether anything changed, so the same call repeated gives false.
    EXPECT_TRUE(r->setAboveOptionVisible(ChargePanelAboveOption::shop, true));
    EXPECT_FALSE(r->setAboveOptionVisible(ChargePanelAboveOption::shop, true));
    EXPECT_TRUE(r->setAboveOptionVisible(ChargePanelAboveOption::project, true));
    auto state = r->inputStateData();
    ASSERT_TRUE(state);
    // The row shown last stands first: shop, then project, gives project, shop.
    EXPECT_EQ(state->chargeActiveOptions(),
              (ImmutableList<ChargePanelAboveOption>{ChargePanelAboveOption::project, ChargePanelAboveOption::shop}));
    EXPECT_EQ(state->chargeLastActiveOption(), ChargePanelAboveOption::project);

    // Hiding a row that is not the last active one leaves that mark on project.
    EXPECT_TRUE(r->setAboveOptionVisible(ChargePanelAboveOption::shop, false));  // not the last active one
    EXPECT_EQ(r->inputStateData()->chargeLastActiveOption(), ChargePanelAboveOption::project);
    EXPECT_TRUE(r->setAboveOptionVisible(ChargePanelAboveOption::project, false));
    // Once the last active row is hidden the mark is cleared; it does not pass to another row.
    EXPECT_FALSE(r->inputStateData()->chargeLastActiveOption());
    EXPECT_FALSE(r->setAboveOptionVisible(ChargePanelAboveOption::project, false));

    r->setInputStateData(defaultChatInputStateData().rebuild(
        [](ChatInputStateDataBuilder& b) { b.inputText() = QStringLiteral("draft"); }));
    EXPECT_EQ(r->lastInputDarft(), QStringLiteral("draft"));
    EXPECT_EQ(r->chatInputStateDataKey(), QStringLiteral("12_inputData"));
}

TEST_F(ChatRoomTest, CategoryNamesWithTheirParent) {
    auto r = room();
    r->setCategories(stateCategories());
    // Supplies parent names the tree does not have, keyed by the parent's key.
    const QHash<QString, QString> names{{QStringLiteral("income_gift"), QStringLiteral("礼金")}};
    const struct {
        const char* key;
        bool withParent;
        std::optional<QString> defaultName;
        const char* expected;
    } cases[] = {
        {"expense_food_breakfast", true, {}, "餐饮 - 早餐"},
        {"expense_food", true, {}, "餐饮"},
        {"expense_food_breakfast", false, {}, "早餐"},
        {"income_gift_red", true, QStringLiteral("红包"), "礼金-红包"},  // parent from the map
        {"income_gift_red", true, {}, "礼金-red"},                     // name parsed from the key
        {"income_salary", true, QStringLiteral("工资"), "工资"},         // one underscore: no parent
        {"expense_other_x", true, QStringLiteral("杂项"), "other-杂项"}, // parent parsed from its key
    };
    // A key in the tree gets its parent's name joined with " - "; one that is not is taken apart
    // at the underscores and joined with a plain "-". For income_gift_red the parent key is
    // income_gift, found in the map as 礼金, and the name is the default or else the last part,
    // "red". For expense_other_x neither source knows expense_other, so its last part, "other",
    // serves as the parent.
    for (const auto& c : cases) {
        EXPECT_EQ(r->getCategoryName(QString::fromUtf8(c.key), &names, c.withParent, c.defaultName),
                  QString::fromUtf8(c.expected))
            << c.key;
    }
    // A new tree forgets the old lookups.
    r->setCategories(ChargeResponseCategoryList());
    // The loop has looked up names under the old tree, so an entry kept from it would still be
    // found here.
    EXPECT_FALSE(r->findCategory(QStringLiteral("expense_food")));
}

TEST_F(ChatRoomTest, MemberNamesAndTimeZoneTexts) {
    auto r = room();
    // The zone is given in minutes: 480 is eight hours, UTC+08:00.
    r->setFamilyDetail(stateDetail(12, {{"timeZone", 480}}));
    // The first argument asks for the text meaning all members, and the id 0 is then not looked
    // up.
    EXPECT_EQ(r->getMemberName(true, 0), S::current()->familyAllMembers());
    EXPECT_EQ(r->getMemberName(false, std::nullopt), QStringLiteral("无"));
    // An id that nobody in the ledger has is shown as the number itself, unlike a missing id,
    // which reads as "none".
    EXPECT_EQ(r->getMemberName(false, 42), QStringLiteral("42"));
    EXPECT_EQ(r->getMemberName(false, 8), QStringLiteral("Bob"));
    EXPECT_EQ(r->getMemberName(false, 9), QStringLiteral("Carl"));  // removed members keep their name
    ASSERT_TRUE(r->getChatMember(8));
    EXPECT_FALSE(r->getChatMember(9));  // only active members chat

    // The device is at UTC+01:00 (Berlin in January).
    EXPECT_EQ(r->timeZone(), 480);
    EXPECT_TRUE(r->timeZoneDifferent());
    const QString warning = r->timeZoneWaring();
    const qsizetype ledger = warning.indexOf(QStringLiteral("UTC+08:00"));
    const qsizetype device = warning.indexOf(QStringLiteral("UTC+01:00"));
    // indexOf gives -1 when the text is absent, so this proves the ledger's offset is there; the
    // next line proves the device's offset comes after it.
    EXPECT_GE(ledger, 0) << warning.toStdString();
    EXPECT_GT(device, ledger) << warning.toStdString();
    // Both placeholders of the translated text must have been filled in.
    EXPECT_FALSE(warning.contains(QStringLiteral("%s")));
    EXPECT_TRUE(r->timeZoneText().startsWith(QStringLiteral("UTC+08:00")));

    // 60 minutes is UTC+01:00, the same as the device, so the difference disappears.
    r->setFamilyDetail(stateDetail(12, {{"timeZone", 60}}));
    EXPECT_FALSE(r->timeZoneDifferent());

    useLanguage("en");
    // A negative id counts as no member, not as an unknown one: the answer is "none" and not "-1".
    EXPECT_EQ(r->getMemberName(false, -1), QStringLiteral("none"));
}

}  // namespace
