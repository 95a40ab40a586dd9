// The chat calls as the server receives them, and their answers read back.

#include "app/core/network_api/chat/chat_api.h"
#include "app/generated/l10n.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/fake_clock.h"

#include <QTimeZone>

using namespace api_test;

namespace {

// The device's clock: 1 May 2024, 09:30 at UTC+1.
QDateTime deviceNow() {
    // A fixed offset of 3600 seconds, with no daylight saving rules, so the expected times do not
    // depend on the machine's zone.
    return QDateTime(QDate(2024, 5, 1), QTime(9, 30), QTimeZone(3600));
}

ChatMessageChargeItem lunch() {
    // The money is 1250 units with two decimals, that is 12.50.
    return ChatMessageChargeItemExtension::create(ChatMessageChargeItemValues{
        .categoryKey = QStringLiteral("expense_food_lunch"),
        .categoryName = QStringLiteral("午饭"),
        .chargeKind = ChargeKind::expense,
        .chargeMoney = Money::fromUnits(1250, 2),
        .chargeUTCTime = QDateTime(QDate(2024, 4, 30), QTime(4, 0), QTimeZone::utc()),
    });
}

// Builds the message the send tests share, with fixed guid, text and client time so that request
// bodies can be compared whole. A missing memberId leaves the message without a creator.
ChatMessageItem message(qint64 familyId, std::optional<qint64> memberId, std::optional<ChatMessageType> type,
                        std::optional<ChatMessageChargeItem> charge = std::nullopt) {
    ChatMessageItem item = ChatMessageItemExtension::create(
        familyId, QStringLiteral("0b8f8f5e-4a3c-4d6e-9f00-5d1c2b3a4e5f"),
        ChatMessageItemValues{.chargeItem = charge,
                              .clientUTCDate = QDateTime(QDate(2024, 5, 1), QTime(8, 30), QTimeZone::utc()),
                              .creator = memberId ? std::optional(ChatMemberExtension::create(*memberId)) : std::nullopt,
                              .text = QStringLiteral("早饭")});
    // The type is set after creation, so the caller's value stands as given, including nullopt for
    // a message without a type.
    return item.rebuild([&](ChatMessageItemBuilder& b) { b.messageType() = type; });
}

// A charge of Alice's in the home ledger: its msgId, server id and guid.
struct StoredCharge {
    // The same charge is addressed by different ids: some calls take the number msgId, others the
    // server's text id, and an update sends both with the guid.
    qint64 msgId = 0;
    std::string dbId;
    std::string guid;
};
StoredCharge storedCharge(ApiWorld& w) {
    // Adding the charge and reading its ids happen in one edit. The record pointer is used only
    // inside the callback, and the ids are copied out of it.
    return w.server.edit([&](qbtest::ServerState& s) {
        const qint64 msgId = s.addCharge(w.home, w.aliceMember, qbtest::ChargeSeed::of(2, 1250, "expense_food"));
        const qbtest::MessageRecord* m = s.ledger(w.home)->message(msgId);
        return StoredCharge{msgId, m->dbId(), m->guid()};
    });
}

}  // namespace

TEST(ChatApiTest, EveryCallSendsTheServersFormAndReadsItsAnswer) {
    // The clock must be in place before any call runs: the time zone in sent messages and the date
    // of a ping come from it.
    FakeClock clock(deviceNow());
    const ChatApi api;
    // A charge of Alice's, stored anew in the fresh world of each row that needs one.
    StoredCharge charge;
    // Given as the last member of rows that need a stored charge. It fills the shared variable,
    // which the row's call and expected request read by reference, so it has to run before both.
    const auto storeCharge = [&](ApiWorld& w) { charge = storedCharge(w); };
    // Each row holds a name, the call, the request the server should have received and, where
    // needed, a setup step. Calls and expected requests are lambdas because ledger, member and
    // charge ids are known only once the row's world exists.
    const std::vector<ApiCase> cases{
        {"listMessages of no ledger",
         [&](ApiWorld&) {
             // Asking for no ledgers still sends a request, with an explicit empty array as its
             // familyList.
             auto r = runTask(api.listMessages({}));
             if (r.status()) {
                 // An absent list and an empty one are both accepted as an answer without
                 // messages.
                 EXPECT_TRUE(r.data().value_or(ImmutableList<ChatResponseList>()).isEmpty());
             }
             return r;
         },
         [](const ApiWorld&) { return post("/chat/message/list", Json{{"familyList", Json::array()}}); }},
        {"listMessages of two ledgers",
         [&](ApiWorld& w) {
             // Asking for what follows msgId - 1 makes the stored charge the first message
             // returned. The second ledger asks for recent messages, with 0 for both member and
             // message id.
             auto r = runTask(api.listMessages({FamilyMessageRequest(w.home, w.aliceMember, charge.msgId - 1,
                                                                     MessageDirection::next),
                                                FamilyMessageRequest(w.club, 0, 0, MessageDirection::recent)}));
             if (r.status()) {
                 EXPECT_EQ(r.data()->size(), 2);
                 EXPECT_EQ(r.data()->at(0).familyId(), w.home);
                 EXPECT_EQ(r.data()->at(0).messageVOList()->at(0).msgId(), charge.msgId);
             }
             return r;
         },
         [&](const ApiWorld& w) {
             return post("/chat/message/list",
                         Json{{"familyList",
                               {{{"familyId", w.home}, {"memId", w.aliceMember}, {"msgId", charge.msgId - 1}, {"direction", 1}},
                                {{"familyId", w.club}, {"memId", 0}, {"msgId", 0}, {"direction", 3}}}}});
         },
         storeCharge},
        {"sendMessage of a text",
         [&](ApiWorld& w) {
             // The message's client time is 08:30 UTC, but clientDate must read 16:30, the same
             // instant at UTC+8. The device's own offset travels separately as clientTimezone, in
             // minutes: 3600 seconds give 60.
             auto r = runTask(api.sendMessage(message(w.home, w.aliceMember, ChatMessageType::text)));
             if (r.status()) {
                 EXPECT_GT(r.data()->msgId().value_or(0), 0);
                 // The answer must carry the guid that was sent, next to a message id assigned by
                 // the server.
                 EXPECT_EQ(r.data()->guid(), QStringLiteral("0b8f8f5e-4a3c-4d6e-9f00-5d1c2b3a4e5f"));
             }
             return r;
         },
         [](const ApiWorld& w) {
             return post("/chat/message/send", Json{{"guid", "0b8f8f5e-4a3c-4d6e-9f00-5d1c2b3a4e5f"},
                                                    {"clientDate", "2024/05/01 16:30:00"},
                                                    {"clientTimezone", 60},
                                                    {"familyId", w.home},
                                                    {"memId", w.aliceMember},
                                                    {"loadDataType", 1},
                                                    {"loadData", {{"text", "早饭"}}}});
         }},
        {"sendMessage of a charge",
         [&](ApiWorld& w) {
             auto r = runTask(api.sendMessage(message(w.home, w.aliceMember, ChatMessageType::charge, lunch())));
             if (r.status()) {
                 EXPECT_TRUE(r.data()->loadData()->accountingItem().has_value());
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The expected charge is built with toServerMap, so this row pins where the charge
             // sits in the body and the type number 5, not the keys inside the charge.
             return post("/chat/message/send",
                         Json{{"guid", "0b8f8f5e-4a3c-4d6e-9f00-5d1c2b3a4e5f"},
                              {"clientDate", "2024/05/01 16:30:00"},
                              {"clientTimezone", 60},
                              {"familyId", w.home},
                              {"memId", w.aliceMember},
                              {"loadDataType", 5},
                              {"loadData",
                               {{"text", "早饭"}, {"accountingItem", ChatMessageChargeItemExtension::toServerMap(lunch())}}}});
         }},
        {"messageUpdate",
         [&](ApiWorld& w) {
             auto r = runTask(api.messageUpdate(lunch(), q(charge.dbId), w.home, q(charge.guid), w.aliceMember,
                                                charge.msgId, false));
             if (r.status()) {
                 EXPECT_EQ(r.data()->msgId(), charge.msgId);
                 // A newly stored charge that is updated once is expected at version 2.
                 EXPECT_EQ(r.data()->version(), 2);
             }
             return r;
         },
         [&](const ApiWorld& w) {
             return post("/chat/message/updateAccountingItem",
                         Json{{"familyId", w.home},
                              {"memId", w.aliceMember},
                              {"msgId", charge.msgId},
                              {"id", charge.dbId},
                              {"guid", charge.guid},
                              {"accountingItem", ChatMessageChargeItemExtension::toServerMap(lunch())}});
         },
         storeCharge},
        {"messageReaded",
         [&](ApiWorld& w) { return runTask(api.messageReaded(w.home, w.aliceMember, charge.msgId)); },
         [&](const ApiWorld& w) {
             return post("/chat/message/read",
                         Json{{"familyId", w.home}, {"memId", w.aliceMember}, {"msgId", charge.msgId}});
         },
         storeCharge},
        {"messageRecall",
         [&](ApiWorld& w) { return runTask(api.messageRecall(q(charge.dbId), w.aliceMember)); },
         [&](const ApiWorld& w) {
             // A recall names the member and the server's text id; neither the ledger nor msgId is
             // sent.
             return post("/chat/message/recall", Json{{"memId", w.aliceMember}, {"id", charge.dbId}});
         },
         storeCharge},
        {"messageDelete",
         [&](ApiWorld& w) { return runTask(api.messageDelete({q(charge.dbId)}, w.aliceMember)); },
         [&](const ApiWorld& w) {
             // The ids go out as an array, even when there is only one.
             return post("/chat/message/delete", Json{{"memId", w.aliceMember}, {"idList", {charge.dbId}}});
         },
         storeCharge},
        {"ping offline",
         [&](ApiWorld&) { return runTask(api.ping(PingStatusKind::offline)); },
         [](const ApiWorld&) {
             // The ping's date is the device's local time, 09:30, unlike a message's clientDate,
             // which is converted to UTC+8.
             return post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 3}, {"date", "2024/05/01 09:30:00"}});
         }},
        {"getChargeDetail",
         [&](ApiWorld&) {
             auto r = runTask(api.getChargeDetail(q(charge.dbId)));
             if (r.status()) {
                 EXPECT_EQ(r.data()->dbId(), q(charge.dbId));
             }
             return r;
         },
         [&](const ApiWorld&) { return get("/accounting/item/detail", "id=" + charge.dbId); },
         storeCharge},
    };
    // The rows hold references to api and charge, so they must run while this function's locals
    // are alive.
    runApiCases(cases);
}

TEST(ChatApiTest, SendBodyOfAMessageWithoutAuthorOrType) {
    // An offset of -210 minutes, UTC-3:30, covers a zone that is negative and not a whole number
    // of hours.
    FakeClock clock(QDateTime(QDate(2024, 1, 10), QTime(12, 0), QTimeZone(-210 * 60)));
    const Json body = ChatApi::sendBody(message(12, std::nullopt, std::nullopt));
    // A missing author is sent as member 0, while a missing type is sent as null; the two must not
    // be handled alike.
    EXPECT_EQ(body.at("memId"), 0);
    EXPECT_TRUE(body.at("loadDataType").is_null());
    EXPECT_EQ(body.at("clientTimezone"), -210);
    EXPECT_EQ(body.at("loadData").dump(), R"({"text":"早饭"})");

    // A text message never carries a charge key; a charge message without its charge sends null.
    const Json charge = ChatApi::sendBody(message(12, 7, ChatMessageType::charge));
    EXPECT_EQ(charge.at("loadData").dump(), R"({"text":"早饭","accountingItem":null})");
    // Removes the client time that message() always sets; the body must then hold an empty string
    // for the date, not null.
    const ChatMessageItem noTime = message(12, 7, ChatMessageType::text).rebuild(
        [](ChatMessageItemBuilder& b) { b.clientUTCDate() = std::nullopt; });
    EXPECT_EQ(ChatApi::sendBody(noTime).at("clientDate"), "");
}

TEST(ChatApiTest, FamilyMessageRequestMapsToFourIntegers) {
    // Comparing the dumped text fixes the key order as well as the values. The direction numbers
    // are 3 for recent and 2 for prev here, and 1 for next in the call table above.
    EXPECT_EQ(FamilyMessageRequest(5, 0, 0, MessageDirection::recent).toMap().dump(),
              R"({"familyId":5,"memId":0,"msgId":0,"direction":3})");
    EXPECT_EQ(FamilyMessageRequest(5, 7, 40, MessageDirection::prev).toMap().dump(),
              R"({"familyId":5,"memId":7,"msgId":40,"direction":2})");
}

// Failures come back as the envelope's code and message; the caller that started the call shows them.
TEST(ChatApiTest, FailuresAreAnsweredNeverShown) {
    ApiWorld world;
    const ChatApi api;
    // The failures are arranged before the first call, so the calls below meet them at once.
    world.server.setPingFailure(40001);
    world.server.failWithEnvelope("/chat/message/read", 40099, "不行");
    world.server.failWithEnvelope("/chat/message/delete", 40099, "不行");
    world.server.failWithEnvelope("/chat/message/list", 40099, "不行");
    const auto ping = runTask(api.ping(PingStatusKind::online));
    EXPECT_FALSE(ping.status());
    // The server's numeric code is handed back as a string.
    EXPECT_EQ(ping.code(), QStringLiteral("40001"));
    EXPECT_FALSE(runTask(api.messageReaded(world.home, world.aliceMember, 1)).status());
    const auto removed = runTask(api.messageDelete({QStringLiteral("700001")}, world.aliceMember));
    // The error text joins both parts of the envelope: the code in brackets, then the server's
    // message.
    EXPECT_EQ(removed.errorMessage(), QStringLiteral("[40099]: 不行"));
    EXPECT_EQ(runTask(api.listMessages({})).code(), QStringLiteral("40099"));
    // Checked last so that it covers all four failed calls above: none of them may have shown a
    // toast.
    EXPECT_TRUE(world.toasts->shown.empty());
}
