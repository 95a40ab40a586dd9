/*
 * Feeds JSON in the server's shape through the response records into chat messages and charge
 * items, and checks what changes on the way: times, message type, money, pictures and the sender.
 * The sample page is converted whole by convertPage, and the amount test edits its text before
 * parsing to plant one bad value. Narrower tests build a single record with send or item and call
 * the extension directly. The last test goes the other way round, writing a client charge to the
 * server's map and reading it back.
 */
#include "app/core/model/chat/chat_response_send_accouting_item_extension.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "tests/app/core/model/model_fixture.h"

namespace {

using SendExt = ChatResponseSendExtension;
using ItemExt = ChatResponseSendAccoutingItemExtension;

// One page of the message-list reply for ledger 12: a text from Bob, the user's charge with pictures
// and a place, a recall notice, a ledger change, a statistics notice, a message of a member the
// ledger no longer lists, and two entries the client must drop.
const char* const kListPage = R"([{"familyId":12,
 "familyStatistics":{"familyId":12,"inTotalMoney":100.5,"outTotalMoney":20.25,"dateRangeType":2},
 "familyStatisticsMap":{"2":{"familyId":12,"outTotalMoney":20.25},"3":null},
 "messageVOList":[
  {"id":"m101","guid":"g-101","status":1,"serverDate":"2024/05/01 00:10:00","clientDate":"2024/05/01 00:09:59",
   "clientTimezone":120,"msgId":101,"familyId":12,"memId":8,"loadDataType":1,"loadData":{"text":"早上好"}},
  {"id":"m102","guid":"g-102","status":1,"serverDate":"2024/05/02 00:30:01","clientDate":"2024/05/02 00:30:00",
   "clientTimezone":480,"msgId":102,"read":true,"familyId":12,"memId":7,"addTime":"2024/05/02 00:30:01",
   "updateTime":"2024/05/02 08:00:00","version":2,"loadDataType":5,
   "loadData":{"text":"早餐15.00","accountingItem":{"imageKeyList":["k1","k2"],"type":2,"categoryName":"早餐",
    "categoryKey":"expense_food_breakfast","iconId":31,"money":15.0,"equation":"10+5","itemDate":"2024/05/02 00:30:00",
    "memIds":[7,8],"desc":"和同事","store":"KFC","project":null,"cashierId":7,
    "location":{"country":"中国","city":"杭州","street":"文三路","latitude":30.25,"longitude":120.125},
    "imageVOList":[{"mediaUrl":"https://x/1.jpg","mediaType":1,"image480Url":"https://x/1-480.jpg","image240Url":"https://x/1-240.jpg"},
                   {"mediaUrl":"https://x/2.mp4","mediaType":2,"image240Url":"https://x/2-240.jpg"},
                   {"mediaType":1,"image480Url":"https://x/3-480.jpg"}]}}},
  {"id":"m103","guid":"g-103","serverDate":"2024/05/02 09:00:00","msgId":103,"familyId":12,"memId":8,
   "loadDataType":11,"loadData":{"text":"早上好","deleteMessage":{"msgId":101,"guid":"g-101"}}},
  {"id":"m104","guid":"g-104","serverDate":"2024/05/02 09:05:00","msgId":104,"familyId":12,"memId":7,
   "loadDataType":8,"loadData":{"familyDetailChange":{"familyId":12,"familyChangeType":1}}},
  {"id":"m105","guid":"g-105","serverDate":"2024/05/02 09:06:00","msgId":105,"familyId":12,"memId":8,
   "loadDataType":10,"loadData":{"familyStatistics":{"familyId":12,"outTotalMoney":35.25},
    "familyStatisticsMap":{"1":{"familyId":12,"outTotalMoney":15.0}}}},
  {"id":"m106","guid":"g-106","serverDate":"2024/05/02 09:07:00","msgId":106,"familyId":12,"memId":42,
   "loadDataType":1,"loadData":{"text":"hi"}},
  {"id":"m107","guid":"g-107","msgId":0,"familyId":12,"memId":8,"loadDataType":1,"loadData":{"text":"dropped"}},
  {"id":"m108","guid":"","msgId":108,"familyId":12,"memId":8,"loadDataType":1,"loadData":{"text":"dropped"}}
 ]}])";

// Holds the short ways from JSON text to a record or to converted messages. Neither send nor item
// catches anything, so a DeserializationError from fromMap reaches the test, which the amount
// checks depend on.
class ServerConversionTest : public ModelTest {
protected:
    static ChatResponseSend send(const char* json) { return ChatResponseSend::fromMap(Json::parse(json)); }
    static ChatResponseSendAccoutingItem item(const char* json) {
        return ChatResponseSendAccoutingItem::fromMap(Json::parse(json));
    }

    // Reads the page as the HTTP client does and converts ledger 12's messages.
    std::vector<ChatMessageItem> convertPage(const std::string& page) {
        // The reply is an array with one entry per ledger, hence the loop although the sample
        // holds a single one.
        const Json json = Json::parse(page);
        std::vector<ChatResponseList> lists;
        for (const Json& entry : json) {
            lists.push_back(ChatResponseList::fromMap(entry));
        }
        // An ASSERT needs a function returning void, and this one returns the messages, so the
        // check is an EXPECT.
        EXPECT_EQ(lists.size(), 1u);
        room = addRoom();
        return SendExt::toChatMessages(*lists.front().messageVOList(), room.get());
    }

    // Owns the room whose raw pointer is handed to the converters, so it has to outlive those
    // calls. Each convertPage call replaces it.
    std::shared_ptr<TestRoom> room;
};

TEST_F(ServerConversionTest, AListPageConvertsToTheClientsMessages) {
    // Both passes share all the expectations below, so a place sent as text must end up equal to
    // one sent as numbers.
    for (const bool textCoordinates : {false, true}) {
        std::string page = kListPage;
        if (textCoordinates) {
            // The server echoing the client's own form of a place.
            page.replace(page.find("\"latitude\":30.25"), 16, "\"latitude\":\"30.25\"");
            // The count must equal the length of the text found, here 11 for the quoted key, 1 for
            // the colon and 7 for the number, making 19. With a smaller count, old digits would
            // stay behind and break the JSON.
            page.replace(page.find("\"longitude\":120.125"), 19, "\"longitude\":\"120.125\"");
        }
        SCOPED_TRACE(textCoordinates ? "text coordinates" : "number coordinates");
        const auto messages = convertPage(page);
        // Eight entries go in and six come out: one is dropped for msgId 0, one for its empty
        // guid. The rest keep the server's order.
        ASSERT_EQ(messages.size(), 6u);
        std::vector<qint64> ids;
        for (const auto& m : messages) {
            ids.push_back(*m.msgId());
        }
        EXPECT_EQ(ids, (std::vector<qint64>{101, 102, 103, 104, 105, 106}));

        const ChatMessageItem& text = messages[0];
        EXPECT_EQ(text.messageType(), ChatMessageType::text);
        EXPECT_EQ(text.text(), QStringLiteral("早上好"));
        EXPECT_EQ(text.serverUTCDate(), utc(2024, 4, 30, 16, 10));
        // The client's date is also read as UTC+8: 00:09:59 on 1 May becomes 16:09:59 on 30 April.
        // The timezone of 120 in the same entry is carried along but does not shift the time.
        EXPECT_EQ(text.clientUTCDate(), utc(2024, 4, 30, 16, 9, 59));
        EXPECT_EQ(text.clientTimezone(), 120);
        EXPECT_EQ(text.dbId(), QStringLiteral("m101"));
        EXPECT_EQ(text.serverStatus(), 1);
        // The entry has no read key, and a missing one reads as false rather than staying unset.
        EXPECT_EQ(text.read(), false);
        // The sender is told from the member id: this message is from member 8, the charge below
        // from member 7, and only the latter counts as the user's own.
        EXPECT_EQ(text.isSender(), false);
        EXPECT_EQ(text.sendStatus(), ChatSendStatus::success);
        // The entry carries just a member id; the name comes from the room's member list.
        EXPECT_EQ(text.creator()->name(), QStringLiteral("Bob"));

        const ChatMessageItem& charge = messages[1];
        EXPECT_EQ(charge.messageType(), ChatMessageType::charge);
        EXPECT_EQ(charge.isSender(), true);
        EXPECT_EQ(charge.read(), true);
        EXPECT_EQ(charge.addUTCTime(), utc(2024, 5, 1, 16, 30, 1));
        EXPECT_EQ(charge.updateUTCTime(), utc(2024, 5, 2, 0, 0));
        ASSERT_TRUE(charge.chargeItem());
        const ChatMessageChargeItem& c = *charge.chargeItem();
        // The charge's time is taken from itemDate, not from the message's server date, which is
        // one second later.
        EXPECT_EQ(c.chargeUTCTime(), utc(2024, 5, 1, 16, 30));
        EXPECT_EQ(c.chargeKind(), ChargeKind::expense);
        EXPECT_EQ(c.chargeMoney(), money("15"));
        EXPECT_EQ(c.categoryIconId(), 31);
        EXPECT_EQ(c.chargeMembers(), (ImmutableList<qint64>{7, 8}));
        EXPECT_EQ(c.chargeShop(), QStringLiteral("KFC"));
        EXPECT_FALSE(c.chargeProject());
        EXPECT_EQ(c.chargeCashier(), 7);
        // False although a place is present below: the flag does not follow from having a
        // location.
        EXPECT_EQ(c.chargeLocationEnabled(), false);
        EXPECT_FALSE(c.chargeTimeKind());
        // The third picture has no mediaUrl and is left out of both lists, its thumbnail included,
        // so that index i in one still belongs to index i in the other.
        EXPECT_EQ(c.chargeImages(), (ImmutableList<QString>{"https://x/1.jpg", "https://x/2.mp4"}));
        // The 480 address is preferred, as for the first entry, which has both sizes; the second
        // has only the 240 one and falls back to it.
        EXPECT_EQ(c.chargeThumbImages(),
                  (ImmutableList<std::optional<QString>>{QStringLiteral("https://x/1-480.jpg"),
                                                         QStringLiteral("https://x/2-240.jpg")}));
        ASSERT_TRUE(c.chargeLocation());
        EXPECT_EQ(c.chargeLocation()->latitude(), 30.25);
        EXPECT_EQ(c.chargeLocation()->longitude(), 120.125);

        const ChatMessageItem& recall = messages[2];
        EXPECT_EQ(recall.messageType(), ChatMessageType::statusRecalled);
        EXPECT_EQ(recall.deleteMessage()->guid(), QStringLiteral("g-101"));
        // The notice points at the recalled message, 101, while its own msgId is 103.
        EXPECT_EQ(recall.deleteMessage()->msgId(), 101);

        const ChatMessageItem& changed = messages[3];
        EXPECT_EQ(changed.messageType(), ChatMessageType::statusFamilyChanged);
        EXPECT_EQ(ChatResponseLoadStatusFamilyChangedExtension::familyChangeEnum(*changed.familyDetailChange()),
                  FamilyChangeTypeEnum::nameChanged);
        EXPECT_EQ(changed.isSender(), true);

        const ChatMessageItem& statistics = messages[4];
        EXPECT_EQ(statistics.messageType(), ChatMessageType::statusStatistics);
        EXPECT_EQ(statistics.familyStatistics()->outTotalMoney(), money("35.25"));
        EXPECT_FALSE(statistics.familyStatisticsMap());  // carried by the server, not into the message

        const ChatMessageItem& stranger = messages[5];
        // The room does not know member 42, so the creator holds the bare id. Comparing the dumped
        // map proves that no empty name is written either.
        EXPECT_EQ(stranger.creator()->toMap().dump(), R"({"memberId":42})");

        // Each converted message survives the client's own JSON form.
        for (const auto& m : messages) {
            EXPECT_EQ(ChatMessageItem::fromJson(m.toJson()), m) << m.guid().toStdString();
        }
    }
}

TEST_F(ServerConversionTest, MessagesWithoutLedgerMemberNumberOrGuidAreDropped) {
    // Each entry is the accepted message at the end of this test with one field missing or
    // invalid, so a wrongly kept one points straight at its check.
    const char* const dropped[] = {
        R"({"guid":"g","msgId":1,"memId":8})",
        R"({"guid":"g","msgId":1,"familyId":12})",
        R"({"guid":"g","familyId":12,"memId":8})",
        R"({"guid":"g","msgId":-1,"familyId":12,"memId":8})",
        R"({"msgId":1,"familyId":12,"memId":8})",
        R"({"guid":"","msgId":1,"familyId":12,"memId":8})",
    };
    for (const char* json : dropped) {
        EXPECT_FALSE(SendExt::toChatMessageItem(send(json), nullptr, 1001)) << json;
    }
    // Conversion also works without a room; only the four fields present here are needed.
    EXPECT_TRUE(SendExt::toChatMessageItem(send(R"({"guid":"g","msgId":1,"familyId":12,"memId":8})"), nullptr, 1001));
}

TEST_F(ServerConversionTest, TypeFromItsIndexElseFromThePayload) {
    struct Case {
        const char* json;
        std::optional<ChatMessageType> type;
    };
    // A known index wins over the payload: 0 stays none although there is a text. An index that
    // names no type, such as 14, falls through to the payload, where an accounting item beats a
    // text. With nothing to go by, the answer is unset.
    const Case cases[] = {
        {R"({"loadDataType":0,"loadData":{"text":"t"}})", ChatMessageType::none},
        {R"({"loadDataType":13})", ChatMessageType::status},
        {R"({"loadDataType":14,"loadData":{"text":"t","accountingItem":{}}})", ChatMessageType::charge},
        {R"({"loadData":{"text":"t"}})", ChatMessageType::text},
        {R"({"loadDataType":14,"loadData":{}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SendExt::messageType(send(c.json)), c.type) << c.json;
    }
    // A message whose type cannot be told is a text message.
    const auto message =
        SendExt::toChatMessageItem(send(R"({"guid":"g","msgId":1,"familyId":12,"memId":8,"loadDataType":99})"), nullptr, 0);
    EXPECT_EQ(message->messageType(), ChatMessageType::text);
}

// Server texts are UTC+8 whatever the device's zone and season.
TEST_F(ServerConversionTest, ServerTimesBecomeUtcThroughTheFixedOffset) {
    struct Case {
        const char* text;
        std::optional<QDateTime> instant;
    };
    // Every readable text moves back by exactly eight hours, so 02:30 on 31 March is 18:30 on 30
    // March. Texts that are not dates give no instant.
    const Case cases[] = {
        {"2024/05/01 00:10:00", utc(2024, 4, 30, 16, 10)},
        {"2024/01/15 08:00:00", utc(2024, 1, 15, 0, 0)},
        {"2024/07/15 08:00:00", utc(2024, 7, 15, 0, 0)},
        {"2024/03/31 02:30:00", utc(2024, 3, 30, 18, 30)},  // a wall clock Berlin's spring gap skips
        {"2024/10/27 02:30:00", utc(2024, 10, 26, 18, 30)},  // a wall clock Berlin has twice
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    // One date in winter and one in summer: in a zone with summer time, a conversion that used the
    // device's current offset could not pass both.
    for (const QDateTime& now : {QDateTime(QDate(2024, 1, 10), QTime(9, 0)), QDateTime(QDate(2024, 7, 10), QTime(9, 0))}) {
        clock.setNow(now);
        for (const Case& c : cases) {
            EXPECT_EQ(SendExt::zone8TextToUTC(QString::fromLatin1(c.text)), c.instant) << c.text;
            const auto charge = ItemExt::toChargeItem(
                ChatResponseSendAccoutingItem([&](auto& b) { b.charge8TimeText() = QString::fromLatin1(c.text); }));
            // Unlike a bare text, a charge must have a time, so an unreadable one becomes the
            // current time of the test clock.
            EXPECT_EQ(charge.chargeUTCTime(), c.instant.value_or(clock.now().toUTC())) << c.text;
        }
    }
}

TEST_F(ServerConversionTest, AccountingItemKindMoneyAndMedia) {
    // Types 1 and 2 are income and expense; an unknown number or a missing type gives none instead
    // of failing.
    EXPECT_EQ(ItemExt::toChargeItem(item(R"({"type":3})")).chargeKind(), ChargeKind::none);
    EXPECT_EQ(ItemExt::toChargeItem(item(R"({})")).chargeKind(), ChargeKind::none);
    EXPECT_EQ(ItemExt::toChargeItem(item(R"({"type":1})")).chargeKind(), ChargeKind::income);
    EXPECT_EQ(ItemExt::chargeKindText(item(R"({"type":3})")), QStringLiteral("none"));

    const auto noMoney = item(R"({"type":2,"categoryName":"午饭"})");
    // A missing amount becomes zero once converted, so the difference between missing and zero
    // survives only in the server's item. The short text reads that item and shows "-".
    EXPECT_EQ(ItemExt::toChargeItem(noMoney).chargeMoney(), Money(0));
    EXPECT_EQ(ItemExt::getShortText(noMoney, nullptr), QStringLiteral("支出午饭-"));
    // The change notice summarises the server's item itself: its missing amount stays "-", not 0.00.
    ChatMessageItemValues changed;
    changed.messageType = ChatMessageType::statusMessageUpdate;
    // The nested message needs no ids or guid, as it is kept in the server's form and never
    // converted to a message of its own.
    changed.updateMessage = send(R"({"loadDataType":5,"loadData":{"accountingItem":{"type":2,"categoryName":"午饭"}}})");
    EXPECT_EQ(ChatMessageItemExtension::updateChargeShortText(ChatMessageItemExtension::create(12, QStringLiteral("n"), changed),
                                                              nullptr),
              QStringLiteral("支出午饭-"));
    // A message that carries no update gives an empty text.
    EXPECT_EQ(ChatMessageItemExtension::updateChargeShortText(ChatMessageItemExtension::create(12, QStringLiteral("t")), nullptr),
              QString());
    room = addRoom();
    // No category name is sent here; the text for it is found through the category key.
    EXPECT_EQ(ItemExt::getShortText(item(R"({"type":2,"money":8,"categoryKey":"expense_food_breakfast"})"), room.get()),
              QStringLiteral("支出早餐¥8.00"));
    // A foreign amount replaces the ledger's own: 1.50 in dollars is shown and the 8 is not.
    // Without a category, the kind is followed directly by the amount.
    EXPECT_EQ(ItemExt::getShortText(item(R"({"type":1,"money":8,"foreignCurrency":{"code":"USD","money":1.5}})"), room.get()),
              QStringLiteral("收入$1.50"));

    // Picture keys alone yield no pictures, and both lists stay unset.
    const auto keysOnly = ItemExt::toChargeItem(item(R"({"imageKeyList":["a","b"]})"));
    EXPECT_FALSE(keysOnly.chargeImages());
    EXPECT_FALSE(keysOnly.chargeThumbImages());
    const auto noAddress = ItemExt::toChargeItem(item(R"({"imageVOList":[{"image480Url":"t"}]})"));
    // Here a picture list was sent, but its sole entry has no mediaUrl. The result is an empty
    // list, which is not the same as the unset one above.
    EXPECT_EQ(noAddress.chargeImages(), ImmutableList<QString>());
    const auto noThumb = ItemExt::toChargeItem(item(R"({"imageVOList":[{"mediaUrl":"m","image960Url":"big"}]})"));
    // The 960 address does not serve as a thumbnail. The picture still takes a slot, holding
    // nothing, to keep the two lists aligned.
    EXPECT_EQ(noThumb.chargeThumbImages(), (ImmutableList<std::optional<QString>>{std::nullopt}));
}

// A charge whose amount is beyond the client's range (1e37 from a faulty server) does not read, so no
// screen ever formats or totals it; the reply fails as any malformed one does. A large amount within
// the range reads.
TEST_F(ServerConversionTest, AmountsBeyondTheRangeAreRefusedWhereTheChargeIsRead) {
    const std::string withFifteen = kListPage;
    // Together with the large amount at the end, these cases place the limit above
    // 9999999999999.99 and no higher than 1e18, for either sign.
    for (const char* amount : {"1e37", "-1e37", "1.7e37", "1e18"}) {
        SCOPED_TRACE(amount);
        std::string page = withFifteen;
        // The 12 is the length of the text being replaced: 7 for the quoted key, 1 for the colon,
        // 4 for the number. The opening quote in the search keeps it from matching the totals,
        // whose keys merely end in Money.
        page.replace(page.find("\"money\":15.0"), 12, std::string("\"money\":") + amount);
        const Json json = Json::parse(page);
        // A single bad charge fails the entire ledger entry; it is not skipped like a message
        // without a guid.
        EXPECT_THROW(ChatResponseList::fromMap(json.front()), DeserializationError);
        // Reading from text reports the same failure as an empty result instead of an exception.
        EXPECT_FALSE(ChatResponseList::fromJsonText(json.front().dump()));
        const std::string foreign = std::string(R"({"type":1,"money":8,"foreignCurrency":{"code":"USD","money":)") +
                                    amount + "}}";
        // The foreign amount is checked on its own, even though the ledger amount of 8 beside it
        // is fine.
        EXPECT_THROW(item(foreign.c_str()), DeserializationError);
        const std::string total = std::string(R"({"familyId":12,"inTotalMoney":)") + amount + "}";
        EXPECT_THROW(ChargeOverviewResponseStatistics::fromMap(Json::parse(total)), DeserializationError);
    }
    // Fifteen significant digits, as many as a double is sure to keep, so the cents must come back
    // exactly.
    const auto large = item(R"({"type":2,"money":9999999999999.99,"categoryKey":"expense_food_breakfast"})");
    EXPECT_EQ(ItemExt::toChargeItem(large).chargeMoney(), money("9999999999999.99"));
}

TEST_F(ServerConversionTest, TheClientsChargeMapReadsBackAsTheSameCharge) {
    // Two dates for now and two for the charge give four pairs, two of them in opposite seasons.
    // An offset taken from today instead of from the charge's own date would show up there as an
    // hour's difference.
    for (const QDateTime& now : {QDateTime(QDate(2024, 1, 10), QTime(9, 0)), QDateTime(QDate(2024, 7, 10), QTime(9, 0))}) {
        clock.setNow(now);
        // In UTC+8, 23:15:42 on the 20th is 07:15:42 on the 21st, so the date has to roll over and
        // back again, and the seconds must survive.
        for (const QDateTime& time : {utc(2024, 1, 20, 23, 15, 42), utc(2024, 7, 20, 23, 15, 42)}) {
            const auto sent = ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
                b.chargeUTCTime() = time;
                b.chargeKind() = ChargeKind::expense;
                b.chargeMoney() = money("1234.56");
                b.categoryName() = QStringLiteral("早餐");
                b.categoryKey() = QStringLiteral("expense_food_breakfast");
                b.categoryIconId() = 31;
                b.chargeMembers() = ImmutableList<qint64>{7, 8};
                b.chargeDesc() = QStringLiteral("memo");
                b.chargeShop() = QStringLiteral("shop");
                b.chargeProject() = QStringLiteral("project");
                b.chargeEquation() = QStringLiteral("1000+234.56");
                b.chargeCashier() = 8;
            });
            const auto back = ItemExt::toChargeItem(
                ChatResponseSendAccoutingItem::fromMap(ChatMessageChargeItemExtension::toServerMap(sent)));
            // The charge as sent leaves this flag unset, but reading always sets it to false, so
            // the expected value is adjusted in that one field. Equality covers the whole record,
            // so fields not filled in above must come back unset too.
            EXPECT_EQ(back, sent.rebuild([](auto& b) { b.chargeLocationEnabled() = false; }))
                << time.toString(Qt::ISODate).toStdString();
        }
    }
}

}  // namespace
