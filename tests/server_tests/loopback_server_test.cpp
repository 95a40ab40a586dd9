// The loopback server as the application meets it: signatures and tokens, sign-in, the message
// list's pages, sending, and the event streams that carry new, changed and read messages.

#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/user/user_response_login_by_phone.h"
#include "app/core/network_api/user/user_response_profile.h"
#include "common/utils/convert/json_exact_number.h"
#include "tests/server/zone_time.h"
#include "tests/server_tests/loopback_server_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

// The refused signature comes back as HTTP 200 with status false and a code in the body, so the
// checks read the JSON.
TEST_F(LoopbackServerTest, RefusesAWrongSignatureAndChecksTheToken) {
    const std::string body = R"({"familyList":[]})";
    const auto wrongSign = client->raw("POST", "/api/chat/message/list", body, alice.token, std::string("0123abcd"));
    EXPECT_EQ(wrongSign.status, 200);
    EXPECT_EQ(wrongSign.json()["status"], false);
    EXPECT_EQ(wrongSign.json()["code"], qbtest::TestServer::kBadSignatureCode);

    const auto noToken = client->raw("POST", "/api/chat/message/list", body);
    EXPECT_EQ(noToken.json()["code"], 10005);
    EXPECT_EQ(noToken.json()["message"], "jwt String argument cannot be null or empty");
    const auto unknownToken = client->raw("POST", "/api/chat/message/list", body, "not-a-token");
    EXPECT_EQ(unknownToken.json()["status"], false);
    EXPECT_EQ(unknownToken.json()["code"], 10005);

    // Signed by the application's own client with a valid token, the same call is answered.
    const auto signedCall = client->post(QStringLiteral("/chat/message/list"), Json{{"familyList", Json::array()}});
    // The client still acts as alice from SetUp, and an empty familyList is answered with an empty
    // array, not with an error.
    EXPECT_TRUE(signedCall.isSuccess()) << signedCall.errorMessage().toStdString();
    EXPECT_EQ(signedCall.rawData(), Json::array());

    // The event stream takes the token alone, and refuses an unknown one.
    EventStreamReader stranger(server, "not-a-token");
    // A refused stream shows itself by ending, so the test waits for that instead of reading a
    // code.
    ASSERT_TRUE(stranger.waitFor([&] { return stranger.ended(); }));
    EventStreamReader member(server, alice.token);
    EXPECT_TRUE(member.waitFor([&] { return !member.events().empty(); }));
    // Counted only after the first event has arrived, when the server surely holds the stream.
    EXPECT_EQ(server.openStreamCount(alice.userId), 1u);
}

TEST_F(LoopbackServerTest, SignsInByPhoneCodeAndByPassword) {
    struct Case {
        const char* path;
        Json body;
        int code;  // 0: signed in
    };
    // The phone sign-in opens an account for a number the server does not know, as with
    // 13711112222, which must then be found by userByPhone. The password sign-in does not: an
    // unknown number gets 10011, the same code as a wrong password.
    const std::vector<Case> cases = {
        {"/user/login/by_phone",
         {{"phoneNumber", "13900000001"}, {"validateCode", qbtest::kSmsCode}, {"inviteCode", nullptr}},
         0},
        {"/user/login/by_phone",
         {{"phoneNumber", "13900000001"}, {"validateCode", "000000"}, {"inviteCode", nullptr}},
         10010},
        // The application's four-digit code field.
        {"/user/login/by_phone",
         {{"phoneNumber", "13900000001"}, {"validateCode", qbtest::kShortSmsCode}, {"inviteCode", nullptr}},
         0},
        {"/user/login/by_phone",
         {{"phoneNumber", "13900000001"}, {"validateCode", "1235"}, {"inviteCode", nullptr}},
         10010},
        {"/user/login/by_phone",
         {{"phoneNumber", "13711112222"}, {"validateCode", qbtest::kSmsCode}, {"inviteCode", nullptr}},
         0},
        {"/user/login/by_password", {{"phoneNumber", "13900000001"}, {"password", md5("pw-alice")}}, 0},
        {"/user/login/by_password", {{"phoneNumber", "13900000001"}, {"password", md5("pw-bob")}}, 10011},
        // The password itself is never what the server compares.
        {"/user/login/by_password", {{"phoneNumber", "13900000001"}, {"password", "pw-alice"}}, 10011},
        {"/user/login/by_password", {{"phoneNumber", "13711119999"}, {"password", md5("pw-alice")}}, 10011},
    };
    client->signOut();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.dump());
        // Each case starts without a session, since the case before may have left its own token in
        // the client.
        client->signOut();
        const auto response = client->post(QString::fromLatin1(c.path), c.body);
        if (c.code != 0) {
            EXPECT_FALSE(response.isSuccess());
            EXPECT_EQ(response.code(), QString::number(c.code));
            continue;
        }
        ASSERT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
        const auto login = UserResponseLoginByPhone::fromMap(response.rawData());
        ASSERT_TRUE(login.token().has_value());
        EXPECT_GT(login.userId(), 0);
        EXPECT_GT(login.loginTimestamp(), 0);
        const std::string phone = c.body["phoneNumber"];
        EXPECT_EQ(server.read([&](ServerState& s) { return s.userByPhone(phone)->userId; }), login.userId());

        // The new token is a session of its own.
        client->as(login.userId(), login.token()->toStdString());
        const auto profile = client->post(QStringLiteral("/user/profile/get"), Json{{"uid", login.userId()}});
        ASSERT_TRUE(profile.isSuccess()) << profile.errorMessage().toStdString();
        EXPECT_EQ(UserResponseProfile::fromMap(profile.rawData()).phone(), QString::fromStdString(phone));
        EXPECT_TRUE(client->post(QStringLiteral("/user/logout"), Json::object()).isSuccess());
        // The client still sends the token it just logged out, and the server now refuses it with
        // the code for a missing or unknown token.
        EXPECT_EQ(client->post(QStringLiteral("/user/profile/get"), Json{{"uid", login.userId()}}).code(),
                  QStringLiteral("10005"));
    }
}

// Direction 3 gives the latest page whatever the msgId, 1 gives messages after msgId and 2 those
// before it; a page holds at most twenty. With 45 messages, going back from 26 gives 6 to 25, then
// going back from 6 gives the remaining 1 to 5. A msgId of -1 with direction 1 gives the latest
// page as well.
TEST_F(LoopbackServerTest, PagesTheMessageListByDirection) {
    const qint64 paged = server.edit([&](ServerState& s) {
        const qint64 id = s.addLedger("Paged", "CNY", alice.userId, "A");
        const qint64 mem = s.memberIdOf(id, alice.userId);
        // 45 makes two full pages and a short one of five. The expected ids also rely on a new
        // ledger numbering its messages from 1, and the times lie a minute apart in the same
        // order.
        for (int i = 1; i <= 45; ++i) {
            s.addText(id, mem, "m" + std::to_string(i), utc(2024, 3, 1).addSecs(i * 60));
        }
        return id;
    });
    const qint64 mem = server.read([&](ServerState& s) { return s.memberIdOf(paged, alice.userId); });
    struct Case {
        qint64 msgId;
        int direction;
        std::vector<qint64> expected;
    };
    const std::vector<Case> cases = {
        {0, 3, range(26, 45)}, {99, 3, range(26, 45)}, {-1, 1, range(26, 45)}, {40, 1, range(41, 45)},
        {45, 1, {}},           {26, 2, range(6, 25)},  {6, 2, range(1, 5)},    {1, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.msgId) + "/" + std::to_string(c.direction));
        // The extra pair of braces makes familyList an array with one object; without it the list
        // would turn into the object itself.
        const Json body{
            {"familyList", {{{"familyId", paged}, {"memId", mem}, {"msgId", c.msgId}, {"direction", c.direction}}}}};
        const Json data = dataOf(client->post(QStringLiteral("/chat/message/list"), body));
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0]["familyId"], paged);
        EXPECT_TRUE(data[0].contains("familyStatistics"));
        // Compares order as well as content: a page runs from the oldest id to the newest, also
        // when paging back.
        EXPECT_EQ(msgIdsOf(data[0]["messageVOList"]), c.expected);
    }

    // One answer per entry, in the order asked; a ledger of someone else fails the call.
    const Json two{{"familyList",
                    {{{"familyId", family}, {"memId", aliceMem}, {"msgId", 0}, {"direction", 3}},
                     {{"familyId", paged}, {"memId", 0}, {"msgId", 44}, {"direction", 1}}}}};
    const Json data = dataOf(client->post(QStringLiteral("/chat/message/list"), two));
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["familyId"], family);
    // A memId of 0 is accepted here, and going forward from 44 leaves just message 45.
    EXPECT_EQ(msgIdsOf(data[1]["messageVOList"]), std::vector<qint64>{45});
    const auto foreign =
        client->post(QStringLiteral("/chat/message/list"),
                     Json{{"familyList", {{{"familyId", carolFamily}, {"memId", 0}, {"msgId", 0}, {"direction", 3}}}}});
    EXPECT_FALSE(foreign.isSuccess());
    EXPECT_EQ(foreign.message(), QStringLiteral("familyId不正确"));
}

// The guid is what makes a send repeatable: the second post returns the first reply whole, with
// the same id, msgId and serverDate, and stores nothing.
TEST_F(LoopbackServerTest, SendingTwiceWithOneGuidKeepsOneMessage) {
    const Json first = sendText(alice, aliceMem, "guid-once", "早上好");
    const Json second = sendText(alice, aliceMem, "guid-once", "早上好");
    EXPECT_EQ(first, second);
    EXPECT_GT(first["msgId"].get<qint64>(), 0);
    EXPECT_FALSE(first["id"].get<std::string>().empty());
    EXPECT_EQ(first["guid"], "guid-once");
    EXPECT_EQ(first["status"], 1);
    EXPECT_EQ(first["familyId"], family);
    EXPECT_EQ(first["memId"], aliceMem);
    EXPECT_EQ(first["clientDate"], "2024/05/02 00:30:00");
    EXPECT_EQ(first["loadDataType"], 1);
    EXPECT_EQ(first["loadData"]["text"], "早上好");
    EXPECT_TRUE(qbtest::zone_time::fromZone8Text(first["serverDate"].get<std::string>()).has_value());
    const auto stored = server.messagesOf(family);
    // Equal replies alone would not show whether a second copy was stored, so the ledger itself is
    // counted.
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const Json& m) { return m["guid"] == "guid-once"; }), 1);

    // A charge comes back with its media list first and never null, and one media record per address.
    const std::string image = server.rootUrl() + "/files/u1.jpg";
    const Json item = accountingItem(2, 15.0, "expense_food_breakfast", "2024/05/02 00:30:00", Json::array({aliceMem}),
                                     nullptr, Json::array({image}));
    const Json charge = dataOf(client->post(QStringLiteral("chat/message/send"),
                                            sendBody("guid-charge", family, aliceMem, 5, chargeData(item))));
    const Json echoed = charge["loadData"]["accountingItem"];
    // Relies on Json keeping key order. The item was sent with type as its first key and
    // imageKeyList twelfth, so the reply has an order of its own.
    EXPECT_EQ(echoed.begin().key(), "imageKeyList");
    EXPECT_EQ(echoed["money"], 15.0);
    EXPECT_EQ(echoed["itemDate"], "2024/05/02 00:30:00");
    ASSERT_EQ(echoed["imageVOList"].size(), 1u);
    EXPECT_EQ(echoed["imageVOList"][0]["mediaUrl"], image);
    // The repeated send used up no number: the charge follows directly on the first message.
    EXPECT_EQ(charge["msgId"], first["msgId"].get<qint64>() + 1);
}

// The amount limit is the client keypad's: 14 digits before the point, either sign.
TEST_F(LoopbackServerTest, ChargesUpToFourteenIntegerDigitsAreTaken) {
    // 1e13 has fourteen digits before the point and passes; 1e14 has fifteen and is refused. The
    // largest amount with cents, 99999999999999.99, lies one cent below that.
    const struct {
        double money;
        bool taken;
    } cases[] = {{99999999999999.99, true}, {-99999999999999.99, true}, {1e13, true}, {1e14, false}, {-1e14, false}};
    int n = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.money);
        const Json item = accountingItem(2, row.money, "expense_food_breakfast", "2024/05/02 00:30:00");
        // Each row needs a guid of its own, as one already taken would return the earlier reply
        // instead of testing the new amount.
        const auto answer = client->post(QStringLiteral("chat/message/send"),
                                         sendBody("guid-limit-" + std::to_string(++n), family, aliceMem, 5,
                                                  chargeData(item)));
        EXPECT_EQ(answer.isSuccess(), row.taken);
        if (!row.taken) {
            EXPECT_EQ(answer.message(), QStringLiteral("金额不正确"));
        }
    }
}

// An amount of sixteen significant digits travels as typed: the record writes it, the request body
// carries its digits, the server keeps and answers them, the reply reads back as the same amount, and
// the server's totals of such amounts are exact to the cent.
TEST_F(LoopbackServerTest, AmountsTravelWithTheirOwnDigitsAndTotalExactly) {
    // At this size neighbouring doubles lie 0.015625 apart, more than a cent, so 99999999999999.98
    // and 99999999999999.99 would become the same double. That is why the digits are checked at
    // each step: in the request, in the state, in the reply and in the totals.
    const qint64 ledger = server.edit([&](ServerState& s) { return s.addLedger("Exact", "CNY", alice.userId, "A"); });
    const qint64 mem = server.read([&](ServerState& s) { return s.memberIdOf(ledger, alice.userId); });
    int n = 0;
    // The set mixes values at the limit with short amounts, which must not gain digits: 0.1 stays
    // 0.1 and 12.5 does not become 12.50.
    for (const char* text : {"99999999999999.99", "99999999999999.01", "0.1", "12.5", "-99999999999999.99"}) {
        SCOPED_TRACE(text);
        const Money amount = *Money::parse(std::string_view(text));
        Json item = accountingItem(2, 0, "expense_food_breakfast", "2024/05/02 00:30:00");
        // accountingItem takes a double, so its 0 is only a filler; the codec then puts in the
        // exact amount.
        item["money"] = record_detail::Codec<Money>::write(amount);
        const Json sent = dataOf(client->post(QStringLiteral("chat/message/send"),
                                              sendBody("guid-exact-" + std::to_string(++n), ledger, mem, 5,
                                                       chargeData(item))));
        // Takes the latest recorded send, which is this row's, and looks at the raw text, since
        // parsing it could hide a change of digits.
        const std::string body = server.http().requestsTo("/api/chat/message/send").back().body;
        // The comma after the number ends the match: without it, 0.1 would also be found in 0.15.
        // It is there because money is not the item's last key.
        EXPECT_NE(body.find(std::string(R"("money":)") + text + ","), std::string::npos) << body;
        const Json kept = server.read([&](ServerState& s) {
            return s.ledger(ledger)->messages.back().send["loadData"]["accountingItem"]["money"];
        });
        EXPECT_EQ(jsonDecimal(kept)->toStdString(), text);
        const Json& answered = sent["loadData"]["accountingItem"]["money"];
        EXPECT_EQ(record_detail::Codec<Money>::read(answered, "money").toStdString(), text);
    }

    // A fresh ledger, so that the totals hold these two charges alone: 99999999999999 plus 0.01 is
    // 99999999999999.01.
    const qint64 sums = server.edit([&](ServerState& s) { return s.addLedger("Sums", "CNY", alice.userId, "A"); });
    const qint64 sumsMem = server.read([&](ServerState& s) { return s.memberIdOf(sums, alice.userId); });
    for (const char* text : {"99999999999999", "0.01"}) {
        Json item = accountingItem(2, 0, "expense_food_breakfast", "2024/05/02 00:30:00");
        item["money"] = record_detail::Codec<Money>::write(*Money::parse(std::string_view(text)));
        EXPECT_TRUE(client->post(QStringLiteral("chat/message/send"),
                                 sendBody("guid-sum-" + std::string(text), sums, sumsMem, 5, chargeData(item)))
                        .isSuccess());
    }
    const Json all{{"familyId", sums}, {"dateRangeType", 0}, {"dateRange", ""}};
    const auto stats =
        ChargeOverviewResponseStatistics::fromMap(dataOf(client->get(QStringLiteral("/accounting/item/stats"), all)));
    ASSERT_TRUE(stats.outTotalMoney());
    EXPECT_EQ(stats.outTotalMoney()->toFixed(2), QStringLiteral("99999999999999.01"));
    // Both charges are type 2 and count as money out; with nothing coming in, the balance is their
    // sum with a minus sign.
    EXPECT_EQ(stats.balanceTotalMoney()->toFixed(2), QStringLiteral("-99999999999999.01"));
}

TEST_F(LoopbackServerTest, EveryOpenStreamReceivesTheNewMessageThenTheStatistics) {
    EventStreamReader aliceStream(server, alice.token);
    EventStreamReader bobStream(server, bob.token);
    // Both streams must have had their first event before anything is sent, or the push could go
    // out before one of them is open. Waiting on one stream lets the other receive as well.
    ASSERT_TRUE(aliceStream.waitFor([&] { return !aliceStream.events().empty() && !bobStream.events().empty(); }));
    EXPECT_EQ(server.openStreamCount(alice.userId), 1u);
    EXPECT_EQ(server.openStreamCount(bob.userId), 1u);

    client->as(bob);
    const Json item = accountingItem(2, 12.5, "expense_food_lunch", "2024/05/02 12:00:00");
    const Json sent = dataOf(
        client->post(QStringLiteral("chat/message/send"), sendBody("guid-push", family, bobMem, 5, chargeData(item))));

    // Starts after the post has returned, so the second allowed covers delivery, not the request.
    QElapsedTimer timer;
    timer.start();
    // The statistics come after the message, so once both streams have them, the message must have
    // arrived too.
    const bool both = aliceStream.waitFor([&] {
        return !aliceStream.named("FAMILY_STATISTICS").empty() && !bobStream.named("FAMILY_STATISTICS").empty();
    });
    ASSERT_TRUE(both);
    EXPECT_LT(timer.elapsed(), 1000);
    for (EventStreamReader* stream : {&aliceStream, &bobStream}) {
        const auto events = stream->events();
        const auto isNew = [](const auto& e) {
            return e.name == "FAMILY_MESSAGE_NEW";
        };
        const auto isStats = [](const auto& e) {
            return e.name == "FAMILY_STATISTICS";
        };
        const auto newAt = std::find_if(events.begin(), events.end(), isNew);
        ASSERT_NE(newAt, events.end());
        EXPECT_LT(newAt - events.begin(), std::find_if(events.begin(), events.end(), isStats) - events.begin());
        const Json payload = newAt->json();
        EXPECT_EQ(payload["familyId"], family);
        // The sender is named by member id in the ledger, not by user id.
        EXPECT_EQ(payload["senderId"], bobMem);
        EXPECT_EQ(payload["msgId"], sent["msgId"]);
        EXPECT_EQ(payload["data"]["guid"], "guid-push");
        // The sender's own copy counts as read.
        EXPECT_EQ(payload["data"]["read"], stream == &bobStream);
        const Json stats = stream->named("FAMILY_STATISTICS").front().json();
        EXPECT_EQ(stats["familyId"], family);
        EXPECT_TRUE(stats["data"]["loadData"]["familyStatistics"].is_object());
        EXPECT_EQ(stats["data"]["loadData"]["familyStatisticsMap"].size(), 6u);
    }

    // A client that goes away stops counting.
    aliceStream.close();
    // The server may notice the closing with some delay, so the count is polled. The wait runs on
    // bob's stream because alice's is closed.
    EXPECT_TRUE(bobStream.waitFor([&] { return server.openStreamCount(alice.userId) == 0; }));
    EXPECT_EQ(server.openStreamCount(bob.userId), 1u);
}

// Follows one charge and one text through change, recall and deletion. Each successful step adds a
// FAMILY_MESSAGE_STATUS_TEXT notice to the streams, and later checks find notices by position, so
// an extra or reordered step would shift them: 0 is the change, 1 the recall, 2 the deletion.
TEST_F(LoopbackServerTest, UpdatesRecallsDeletesAndReadsReachTheStreams) {
    EventStreamReader aliceStream(server, alice.token);
    EventStreamReader bobStream(server, bob.token);
    ASSERT_TRUE(bobStream.waitFor([&] { return !aliceStream.events().empty() && !bobStream.events().empty(); }));
    const Json item = accountingItem(2, 20.0, "expense_food_dinner", "2024/05/02 19:00:00");
    const Json charge =
        dataOf(client->post("chat/message/send", sendBody("g-charge", family, aliceMem, 5, chargeData(item))));
    const Json text = sendText(alice, aliceMem, "g-text", "hello");

    // Bob changes Alice's charge (the ledger allows it): a notice carries the changed message.
    client->as(bob);
    Json changedItem = item;
    changedItem["money"] = 25.5;
    const Json updated =
        dataOf(client->post("/chat/message/updateAccountingItem", Json{{"familyId", family},
                                                                       {"memId", bobMem},
                                                                       {"msgId", charge["msgId"]},
                                                                       {"id", charge["id"]},
                                                                       {"guid", "g-charge"},
                                                                       {"accountingItem", changedItem}}));
    EXPECT_EQ(updated["version"], 2);
    EXPECT_EQ(updated["loadData"]["accountingItem"]["money"], 25.5);
    ASSERT_TRUE(aliceStream.waitForEvent("FAMILY_MESSAGE_STATUS_TEXT"));
    // The changed message is nested inside the notice: the outer memId is the member who made the
    // change, the inner guid that of the charge.
    const Json notice = aliceStream.named("FAMILY_MESSAGE_STATUS_TEXT").back().json()["data"];
    EXPECT_EQ(notice["loadDataType"], 6);
    EXPECT_EQ(notice["memId"], bobMem);
    EXPECT_EQ(notice["loadData"]["updateMessage"]["guid"], "g-charge");
    EXPECT_EQ(notice["loadData"]["updateMessage"]["loadData"]["accountingItem"]["money"], 25.5);
    // The detail lists the versions, newest first.
    client->as(alice);
    const Json detail = dataOf(client->get("/accounting/item/detail", Json{{"id", charge["id"]}}));
    ASSERT_EQ(detail["updates"].size(), 2u);
    EXPECT_EQ(detail["updates"][0]["loadData"]["updateMessage"]["loadData"]["accountingItem"]["money"], 25.5);
    EXPECT_EQ(detail["updates"][1]["loadData"]["updateMessage"]["loadData"]["accountingItem"]["money"], 20.0);
    EXPECT_EQ(detail["updates"][1]["memId"], aliceMem);

    // Bob may not recall Alice's text; Alice may.
    client->as(bob);
    // The refused recall must leave no notice either; one would take position 1 below, where
    // alice's recall is expected.
    EXPECT_FALSE(client->post("/chat/message/recall", Json{{"memId", bobMem}, {"id", text["id"]}}).isSuccess());
    client->as(alice);
    dataOf(client->post("/chat/message/recall", Json{{"memId", aliceMem}, {"id", text["id"]}}));
    dataOf(client->post("/chat/message/delete", Json{{"memId", aliceMem}, {"idList", {charge["id"]}}}));
    // The indexing below needs all three notices, so the test stops here if one does not arrive.
    ASSERT_TRUE(bobStream.waitFor([&] { return bobStream.named("FAMILY_MESSAGE_STATUS_TEXT").size() >= 3; }));
    const auto notices = bobStream.named("FAMILY_MESSAGE_STATUS_TEXT");
    const Json recall = notices[1].json()["data"];
    EXPECT_EQ(recall["loadDataType"], 11);
    // Compares the whole object: the notice of a recall names the message by msgId and guid and
    // carries nothing of its text.
    EXPECT_EQ(recall["loadData"]["deleteMessage"], (Json{{"msgId", text["msgId"]}, {"guid", "g-text"}}));
    const Json removal = notices[2].json()["data"];
    EXPECT_EQ(removal["loadDataType"], 7);
    EXPECT_EQ(removal["loadData"]["deleteMessage"]["guid"], "g-charge");

    // The list shows the notices, not what they removed.
    const Json list = dataOf(client->post(
        "/chat/message/list",
        Json{{"familyList", {{{"familyId", family}, {"memId", aliceMem}, {"msgId", 0}, {"direction", 3}}}}}));
    for (const auto& m : list[0]["messageVOList"]) {
        EXPECT_NE(m["guid"], "g-charge");
        EXPECT_NE(m["guid"], "g-text");
    }
    // Two messages were sent and three notices added; with both messages gone, the three notices
    // remain.
    EXPECT_EQ(list[0]["messageVOList"].size(), 3u);

    // A read mark goes to the reader's own streams; a pong only to the pinging user's.
    client->as(bob);
    dataOf(client->post("/chat/message/read", Json{{"familyId", family}, {"memId", bobMem}, {"msgId", text["msgId"]}}));
    dataOf(client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", "2024/05/02 12:00:00"}}));
    ASSERT_TRUE(bobStream.waitForEvent("@pong"));
    ASSERT_TRUE(bobStream.waitForEvent("FAMILY_MESSAGE_READ"));
    EXPECT_EQ(bobStream.named("FAMILY_MESSAGE_READ").front().json()["msgId"], text["msgId"]);
    // An event that must not come cannot be waited for, so the test gives a stray one 100 ms to
    // arrive before checking.
    spinFor(100);
    EXPECT_TRUE(aliceStream.named("@pong").empty());
    EXPECT_TRUE(aliceStream.named("FAMILY_MESSAGE_READ").empty());
    // The ping's status of 1 is kept as bob's presence.
    EXPECT_EQ(server.read([&](ServerState& s) { return s.presence[bob.userId]; }), 1);
}
