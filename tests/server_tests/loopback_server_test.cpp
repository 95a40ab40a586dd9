// The loopback server as the application meets it: signatures and tokens, sign-in, the message
// list's pages, sending, the event streams, statistics from the stored charges, ids that belong to
// someone else, the failure switches, its state file and its demo.

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/charge_response_category_add.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "app/core/network_api/common/common_response_icon_item.h"
#include "app/core/network_api/common/common_response_image_upload.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/core/network_api/family/family_response_create.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"
#include "app/core/network_api/family/family_response_setting_resouces.h"
#include "app/core/network_api/message/message_response_group_messages.h"
#include "app/core/network_api/user/user_response_invite_code.h"
#include "app/core/network_api/user/user_response_login_by_phone.h"
#include "app/core/network_api/user/user_response_profile.h"
#include "common/utils/convert/json_exact_number.h"
#include "tests/server/demo_data.h"
#include "tests/server/loopback_server.h"
#include "tests/server/zone_time.h"
#include "tests/server_tests/loopback_test_client.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using qbtest::ChargeSeed;
using qbtest::LoopbackServer;
using qbtest::ServerState;

namespace {

// An amount in cents, as the records read it.
Money cents(qint64 value) {
    return Money::fromUnits(value, 2);
}

std::string md5(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

QDateTime utc(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

// The accounting item as the application sends it: sixteen keys in this order.
Json accountingItem(int type, double money, const std::string& key, const std::string& itemDate, Json memIds = nullptr,
                    Json location = nullptr, Json imageKeys = nullptr) {
    return Json{
        {"type", type},         {"categoryName", nullptr}, {"categoryKey", key},         {"iconId", nullptr},
        {"money", money},       {"equation", nullptr},     {"itemDate", itemDate},       {"memIds", memIds},
        {"desc", nullptr},      {"store", nullptr},        {"project", nullptr},         {"imageKeyList", imageKeys},
        {"location", location}, {"weather", nullptr},      {"foreignCurrency", nullptr}, {"cashierId", nullptr}};
}

Json sendBody(const std::string& guid, qint64 familyId, qint64 memId, int type, Json loadData) {
    return Json{{"guid", guid},
                {"clientDate", "2024/05/02 00:30:00"},
                {"clientTimezone", 120},
                {"familyId", familyId},
                {"memId", memId},
                {"loadDataType", type},
                {"loadData", std::move(loadData)}};
}

Json textData(const std::string& text) {
    return Json{{"text", text}};
}

Json chargeData(Json item) {
    return Json{{"text", "charge"}, {"accountingItem", std::move(item)}};
}

std::vector<qint64> msgIdsOf(const Json& messages) {
    std::vector<qint64> out;
    for (const auto& m : messages) {
        out.push_back(m["msgId"].get<qint64>());
    }
    return out;
}

std::vector<qint64> range(qint64 first, qint64 last) {
    std::vector<qint64> out;
    for (qint64 i = first; i <= last; ++i) {
        out.push_back(i);
    }
    return out;
}

}  // namespace

class LoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        client = std::make_unique<LoopbackTestClient>(server);
        server.edit([this](ServerState& s) {
            alice = {s.addUser("13900000001", "pw-alice", "Alice"), {}};
            bob = {s.addUser("13900000002", "pw-bob", "Bob"), {}};
            carol = {s.addUser("13900000003", "pw-carol", "Carol"), {}};
            admin = {s.addUser("13900000099", "pw-admin", "Admin", 99), {}};
            alice.token = s.signIn(alice.userId);
            bob.token = s.signIn(bob.userId);
            carol.token = s.signIn(carol.userId);
            admin.token = s.signIn(admin.userId);
            family = s.addLedger("家", "CNY", alice.userId, "妈妈");
            aliceMem = s.memberIdOf(family, alice.userId);
            bobMem = s.addMember(family, "爸爸", bob.userId);
            kidMem = s.addMember(family, "小宝");
            carolFamily = s.addLedger("Carol's", "USD", carol.userId, "Carol");
        });
        client->as(alice);
    }

    void TearDown() override {
        client.reset();
        server.stop();
    }

    Json dataOf(const ApiResponse<Json>& response) {
        EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
        return response.rawData();
    }

    Json sendText(const TestUser& user, qint64 memId, const std::string& guid, const std::string& text) {
        client->as(user);
        return dataOf(
            client->post(QStringLiteral("chat/message/send"), sendBody(guid, family, memId, 1, textData(text))));
    }

    LoopbackServer server;
    std::unique_ptr<LoopbackTestClient> client;
    TestUser alice, bob, carol, admin;
    qint64 family = 0;
    qint64 carolFamily = 0;
    qint64 aliceMem = 0, bobMem = 0, kidMem = 0;
};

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
    EXPECT_TRUE(signedCall.isSuccess()) << signedCall.errorMessage().toStdString();
    EXPECT_EQ(signedCall.rawData(), Json::array());

    // The event stream takes the token alone, and refuses an unknown one.
    EventStreamReader stranger(server, "not-a-token");
    ASSERT_TRUE(stranger.waitFor([&] { return stranger.ended(); }));
    EventStreamReader member(server, alice.token);
    EXPECT_TRUE(member.waitFor([&] { return !member.events().empty(); }));
    EXPECT_EQ(server.openStreamCount(alice.userId), 1u);
}

TEST_F(LoopbackServerTest, SignsInByPhoneCodeAndByPassword) {
    struct Case {
        const char* path;
        Json body;
        int code;  // 0: signed in
    };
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
        EXPECT_EQ(client->post(QStringLiteral("/user/profile/get"), Json{{"uid", login.userId()}}).code(),
                  QStringLiteral("10005"));
    }
}

TEST_F(LoopbackServerTest, PagesTheMessageListByDirection) {
    const qint64 paged = server.edit([&](ServerState& s) {
        const qint64 id = s.addLedger("Paged", "CNY", alice.userId, "A");
        const qint64 mem = s.memberIdOf(id, alice.userId);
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
        const Json body{
            {"familyList", {{{"familyId", paged}, {"memId", mem}, {"msgId", c.msgId}, {"direction", c.direction}}}}};
        const Json data = dataOf(client->post(QStringLiteral("/chat/message/list"), body));
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0]["familyId"], paged);
        EXPECT_TRUE(data[0].contains("familyStatistics"));
        EXPECT_EQ(msgIdsOf(data[0]["messageVOList"]), c.expected);
    }

    // One answer per entry, in the order asked; a ledger of someone else fails the call.
    const Json two{{"familyList",
                    {{{"familyId", family}, {"memId", aliceMem}, {"msgId", 0}, {"direction", 3}},
                     {{"familyId", paged}, {"memId", 0}, {"msgId", 44}, {"direction", 1}}}}};
    const Json data = dataOf(client->post(QStringLiteral("/chat/message/list"), two));
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["familyId"], family);
    EXPECT_EQ(msgIdsOf(data[1]["messageVOList"]), std::vector<qint64>{45});
    const auto foreign =
        client->post(QStringLiteral("/chat/message/list"),
                     Json{{"familyList", {{{"familyId", carolFamily}, {"memId", 0}, {"msgId", 0}, {"direction", 3}}}}});
    EXPECT_FALSE(foreign.isSuccess());
    EXPECT_EQ(foreign.message(), QStringLiteral("familyId不正确"));
}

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
    EXPECT_EQ(std::count_if(stored.begin(), stored.end(), [](const Json& m) { return m["guid"] == "guid-once"; }), 1);

    // A charge comes back with its media list first and never null, and one media record per address.
    const std::string image = server.rootUrl() + "/files/u1.jpg";
    const Json item = accountingItem(2, 15.0, "expense_food_breakfast", "2024/05/02 00:30:00", Json::array({aliceMem}),
                                     nullptr, Json::array({image}));
    const Json charge = dataOf(client->post(QStringLiteral("chat/message/send"),
                                            sendBody("guid-charge", family, aliceMem, 5, chargeData(item))));
    const Json echoed = charge["loadData"]["accountingItem"];
    EXPECT_EQ(echoed.begin().key(), "imageKeyList");
    EXPECT_EQ(echoed["money"], 15.0);
    EXPECT_EQ(echoed["itemDate"], "2024/05/02 00:30:00");
    ASSERT_EQ(echoed["imageVOList"].size(), 1u);
    EXPECT_EQ(echoed["imageVOList"][0]["mediaUrl"], image);
    EXPECT_EQ(charge["msgId"], first["msgId"].get<qint64>() + 1);
}

// The amount limit is the client keypad's: 14 digits before the point, either sign.
TEST_F(LoopbackServerTest, ChargesUpToFourteenIntegerDigitsAreTaken) {
    const struct {
        double money;
        bool taken;
    } cases[] = {{99999999999999.99, true}, {-99999999999999.99, true}, {1e13, true}, {1e14, false}, {-1e14, false}};
    int n = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.money);
        const Json item = accountingItem(2, row.money, "expense_food_breakfast", "2024/05/02 00:30:00");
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
    const qint64 ledger = server.edit([&](ServerState& s) { return s.addLedger("Exact", "CNY", alice.userId, "A"); });
    const qint64 mem = server.read([&](ServerState& s) { return s.memberIdOf(ledger, alice.userId); });
    int n = 0;
    for (const char* text : {"99999999999999.99", "99999999999999.01", "0.1", "12.5", "-99999999999999.99"}) {
        SCOPED_TRACE(text);
        const Money amount = *Money::parse(std::string_view(text));
        Json item = accountingItem(2, 0, "expense_food_breakfast", "2024/05/02 00:30:00");
        item["money"] = record_detail::Codec<Money>::write(amount);
        const Json sent = dataOf(client->post(QStringLiteral("chat/message/send"),
                                              sendBody("guid-exact-" + std::to_string(++n), ledger, mem, 5,
                                                       chargeData(item))));
        const std::string body = server.http().requestsTo("/api/chat/message/send").back().body;
        EXPECT_NE(body.find(std::string(R"("money":)") + text + ","), std::string::npos) << body;
        const Json kept = server.read([&](ServerState& s) {
            return s.ledger(ledger)->messages.back().send["loadData"]["accountingItem"]["money"];
        });
        EXPECT_EQ(jsonDecimal(kept)->toStdString(), text);
        const Json& answered = sent["loadData"]["accountingItem"]["money"];
        EXPECT_EQ(record_detail::Codec<Money>::read(answered, "money").toStdString(), text);
    }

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
    EXPECT_EQ(stats.balanceTotalMoney()->toFixed(2), QStringLiteral("-99999999999999.01"));
}

TEST_F(LoopbackServerTest, EveryOpenStreamReceivesTheNewMessageThenTheStatistics) {
    EventStreamReader aliceStream(server, alice.token);
    EventStreamReader bobStream(server, bob.token);
    ASSERT_TRUE(aliceStream.waitFor([&] { return !aliceStream.events().empty() && !bobStream.events().empty(); }));
    EXPECT_EQ(server.openStreamCount(alice.userId), 1u);
    EXPECT_EQ(server.openStreamCount(bob.userId), 1u);

    client->as(bob);
    const Json item = accountingItem(2, 12.5, "expense_food_lunch", "2024/05/02 12:00:00");
    const Json sent = dataOf(
        client->post(QStringLiteral("chat/message/send"), sendBody("guid-push", family, bobMem, 5, chargeData(item))));

    QElapsedTimer timer;
    timer.start();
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
    EXPECT_TRUE(bobStream.waitFor([&] { return server.openStreamCount(alice.userId) == 0; }));
    EXPECT_EQ(server.openStreamCount(bob.userId), 1u);
}

TEST_F(LoopbackServerTest, StatisticsOfAFixtureLedgerAreExactToTheCent) {
    const qint64 ledger = server.edit([&](ServerState& s) {
        const qint64 id = s.addLedger("Sums", "CNY", alice.userId, "A");
        const qint64 a = s.memberIdOf(id, alice.userId);
        const qint64 b = s.addMember(id, "B", bob.userId);
        const qint64 kid = s.addMember(id, "K");
        // 0.10 + 0.20 + 0.70 is 0.9999999999999999 when summed as doubles; here it must be 1.00.
        s.addCharge(id, a, ChargeSeed::of(2, 10, "expense_food_breakfast", utc(2024, 3, 4, 1), {a, b, kid}));
        s.addCharge(id, a, ChargeSeed::of(2, 20, "expense_food_lunch", utc(2024, 3, 4, 4), {a}));
        s.addCharge(id, b, ChargeSeed::of(2, 70, "expense_transport_taxi", utc(2024, 3, 5, 2)));
        s.addCharge(id, b, ChargeSeed::of(2, 1234567, "expense_shopping_digital", utc(2024, 3, 20, 8), {}, b));
        s.addCharge(id, a, ChargeSeed::of(1, 100001, "income_salary_wage", utc(2024, 3, 10, 1), {a}));
        s.addCharge(id, a, ChargeSeed::of(1, 9, "income_investment_interest", utc(2024, 3, 31, 16, 30)));  // 1 April in UTC+8
        const qint64 removed = s.addCharge(id, a, ChargeSeed::of(2, 9999, "expense_food_dinner", utc(2024, 3, 6)));
        s.ledger(id)->message(removed)->send["status"] = qbtest::message_status::deleted;
        return id;
    });
    const qint64 a = server.read([&](ServerState& s) { return s.memberIdOf(ledger, alice.userId); });
    const qint64 b = server.read([&](ServerState& s) { return s.memberIdOf(ledger, bob.userId); });

    const Json march{{"familyId", ledger}, {"dateRangeType", 4}, {"dateRange", "2024/03/01-2024/03/31"}};
    const auto stats =
        ChargeOverviewResponseStatistics::fromMap(dataOf(client->get(QStringLiteral("/accounting/item/stats"), march)));
    EXPECT_EQ(stats.outTotalMoney(), cents(1234667));
    EXPECT_EQ(stats.outRowCount(), 4);
    EXPECT_EQ(stats.inTotalMoney(), cents(100001));
    EXPECT_EQ(stats.inRowCount(), 1);
    EXPECT_EQ(stats.balanceTotalMoney(), cents(-1134666));
    EXPECT_EQ(stats.itemDateRangeStart(), QStringLiteral("2024/03/04 09:00:00"));
    EXPECT_EQ(stats.itemDateRangeEnd(), QStringLiteral("2024/03/20 16:00:00"));

    const Json all{{"familyId", ledger}, {"dateRangeType", 0}, {"dateRange", ""}};
    const Json allStats = dataOf(client->get(QStringLiteral("/accounting/item/stats"), all));
    EXPECT_EQ(allStats["inTotalMoney"], 1000.10);
    EXPECT_EQ(allStats["balanceTotalMoney"], -11346.57);

    Json filtered = all;
    filtered["minMoney"] = "0.2";
    filtered["maxMoney"] = "1.0";
    filtered["chargeKind"] = "2";
    const Json small = dataOf(client->get(QStringLiteral("/accounting/item/stats"), filtered));
    EXPECT_EQ(small["outTotalMoney"], 0.9);
    EXPECT_EQ(small["outRowCount"], 2);

    const auto charts = ChargeOverviewResponseCharts::fromMap(dataOf(client->get(
        QStringLiteral("/accounting/item/chart"),
        Json{{"familyId", ledger}, {"dateRangeType", 4}, {"dateRange", "2024/03/01-2024/03/31"}, {"timeZone", 8}})));
    ASSERT_TRUE(charts.byCategoryOutList().has_value());
    std::map<QString, Money> byBig;
    for (const auto& row : *charts.byCategoryOutList()) {
        byBig[*row.categoryKey()] = *row.totalMoney();
    }
    EXPECT_EQ(byBig, (std::map<QString, Money>{
                         {"expense_food", cents(30)}, {"expense_transport", cents(70)}, {"expense_shopping", cents(1234567)}}));
    // 0.10 for three members is 0.04, 0.03 and 0.03; charges for nobody in particular are member 0.
    std::map<qint64, Money> byMember;
    for (const auto& row : *charts.byMemberOutList()) {
        byMember[*row.memId()] = *row.totalMoney();
    }
    EXPECT_EQ(byMember[a], cents(24));
    EXPECT_EQ(byMember[b], cents(3));
    EXPECT_EQ(byMember[0], cents(1234637));
    std::map<QString, std::pair<Money, Money>> byDay;
    for (const auto& row : *charts.byDayList()) {
        byDay[*row.date()] = {*row.inTotalMoney(), *row.outTotalMoney()};
    }
    EXPECT_EQ(byDay[QStringLiteral("2024/03/04")], std::make_pair(Money(0), cents(30)));
    EXPECT_EQ(byDay.size(), 4u);
    Decimal ratios;
    for (const auto& row : *charts.byCategoryOutList()) {
        ratios += *row.ratio();
    }
    EXPECT_NEAR(ratios.toDouble(), 1.0, 1e-12);

    // The list: newest first, paged; the deleted charge only under its own status.
    const Json page = dataOf(
        client->get(QStringLiteral("/accounting/item/list"),
                    Json{{"familyId", ledger}, {"dateRangeType", 0}, {"dateRange", ""}, {"offset", 1}, {"size", 4}}));
    ASSERT_EQ(page.size(), 4u);
    EXPECT_EQ(page[0]["loadData"]["accountingItem"]["money"], 0.09);
    EXPECT_EQ(page[1]["loadData"]["accountingItem"]["money"], 12345.67);
    const Json deleted = dataOf(client->get(QStringLiteral("/accounting/item/list"), Json{{"familyId", ledger},
                                                                                          {"status", 99},
                                                                                          {"dateRangeType", 0},
                                                                                          {"dateRange", ""},
                                                                                          {"offset", 1},
                                                                                          {"size", 50}}));
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0]["status"], 99);
}

// The charts' payer and share rows open the charges they were summed from: a drill-down on a row
// answers exactly that row's total, member 0 standing for charges for nobody in particular and
// cashier -111 for charges that have a payer or receiver.
TEST_F(LoopbackServerTest, DrillDownMarkersSelectTheChargesOfTheirChartRow) {
    const qint64 ledger = family;
    const qint64 a = aliceMem;
    const qint64 b = bobMem;
    server.edit([&](ServerState& s) {
        s.addCharge(ledger, a, ChargeSeed::of(2, 1000, "expense_food_lunch", utc(2024, 3, 2), {a, b}, a));
        s.addCharge(ledger, a, ChargeSeed::of(2, 2000, "expense_food_lunch", utc(2024, 3, 3), {}, b));
        s.addCharge(ledger, b, ChargeSeed::of(2, 3000, "expense_food_lunch", utc(2024, 3, 4)));
        s.addCharge(ledger, b, ChargeSeed::of(2, 400, "expense_food_lunch", utc(2024, 3, 5), {b}));
        s.addCharge(ledger, b, ChargeSeed::of(1, 500, "income_salary_wage", utc(2024, 3, 6), {}, a));
        s.addCharge(ledger, a, ChargeSeed::of(1, 600, "income_salary_wage", utc(2024, 3, 7), {kidMem}));
    });
    const Json march{{"familyId", ledger}, {"dateRangeType", 4}, {"dateRange", "2024/03/01-2024/03/31"}};
    auto outTotal = [&](const Json& filter) {
        Json params = march;
        params.update(filter);
        const Json stats = dataOf(client->get(QStringLiteral("/accounting/item/stats"), params));
        return std::make_pair(stats["outTotalMoney"].get<double>(), stats["inTotalMoney"].get<double>());
    };
    const std::string ids = std::to_string(a) + "," + std::to_string(b);
    struct Case {
        const char* what;
        Json filter;
        double out;
        double in;
    };
    const std::vector<Case> cases{
        {"nobody in particular", {{"members", "0"}}, 50.00, 5.00},
        {"nobody in particular, with a payer", {{"members", "0"}, {"cashierId", "-111"}}, 20.00, 5.00},
        {"a member, with a payer", {{"members", std::to_string(b)}, {"cashierId", "-111"}}, 10.00, 0.0},
        {"a member or nobody", {{"members", "0," + std::to_string(b)}}, 64.00, 5.00},
        {"two members", {{"members", ids}}, 14.00, 0.0},
        {"without payer or receiver", {{"cashierId", "0"}}, 34.00, 6.00},
        {"with payer or receiver", {{"cashierId", "-111"}}, 30.00, 5.00},
        {"one payer", {{"cashierId", std::to_string(b)}}, 20.00, 0.0},
        {"without a place", {{"location", R"({"country":"","province":"","city":""})"}}, 64.00, 11.00},
        {"the ledger's own currency", {{"currency", ""}}, 64.00, 11.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outTotal(c.filter), std::make_pair(c.out, c.in));
    }

    // Every payer row and the public share row of the charts, asked for again as a drill-down.
    Json chartParams = march;
    chartParams["timeZone"] = 8;
    const Json charts = dataOf(client->get(QStringLiteral("/accounting/item/chart"), chartParams));
    for (const char* list : {"byCashierOutList", "byMemberByCashierOutList"}) {
        for (const Json& row : charts[list]) {
            const qint64 memId = row["memId"].get<qint64>();
            if (std::string(list) == "byMemberByCashierOutList" && memId != 0) {
                continue;  // a member's row holds shares of charges, not whole ones
            }
            SCOPED_TRACE(std::string(list) + " " + std::to_string(memId));
            const Json filter = std::string(list) == "byCashierOutList"
                                    ? Json{{"cashierId", std::to_string(memId)}}
                                    : Json{{"members", "0"}, {"cashierId", "-111"}};
            EXPECT_EQ(outTotal(filter).first, row["totalMoney"].get<double>());
        }
    }
}

TEST_F(LoopbackServerTest, RefusesIdsThatAreNotTheTokensUser) {
    struct Case {
        const char* what;
        std::function<ApiResponse<Json>()> call;
        QString code;
    };
    const std::vector<Case> cases = {
        {"send as another member",
         [&] { return client->post("chat/message/send", sendBody("g-foreign", family, bobMem, 1, textData("x"))); },
         "40003"},
        {"list as another member",
         [&] {
             return client->post(
                 "/chat/message/list",
                 Json{{"familyList", {{{"familyId", family}, {"memId", bobMem}, {"msgId", 0}, {"direction", 3}}}}});
         },
         "40003"},
        {"read as another member",
         [&] {
             return client->post("/chat/message/read", Json{{"familyId", family}, {"memId", bobMem}, {"msgId", 1}});
         },
         "40003"},
        {"profile of another user",
         [&] {
             return client->post("/user/profile/get", Json{{"uid", bob.userId}});
         },
         "40003"},
        {"invitations of another user",
         [&] {
             return client->get("/family/member/invitingMessage", Json{{"userId", bob.userId}});
         },
         "40003"},
        {"invite code in another's name",
         [&] {
             return client->post("/user/inviteCode", Json{{"userId", alice.userId},
                                                          {"familyId", family},
                                                          {"masterMemId", bobMem},
                                                          {"targetMemId", nullptr}});
         },
         "40003"},
        {"ledger of someone else",
         [&] {
             return client->get("/family/detail", Json{{"familyId", carolFamily}});
         },
         "40004"},
        {"service figures for a plain user", [&] { return client->get("/accounting/item/adminStats"); }, "40003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client->as(alice);
        const auto response = c.call();
        EXPECT_FALSE(response.isSuccess());
        EXPECT_EQ(response.code(), c.code);
    }
    EXPECT_TRUE(server.messagesOf(family).empty());

    // A "uid" header naming someone else than the token's user is refused on any call.
    client->as(bob.userId, alice.token);
    EXPECT_EQ(client->get("/family/myfamily").code(), QStringLiteral("40003"));

    // The service figures are the administrator's, decided by the token.
    client->as(admin);
    const Json figures = dataOf(client->get("/accounting/item/adminStats"));
    EXPECT_EQ(figures["userCount"], 4);
    EXPECT_EQ(figures["familyCount"], 2);
}

// Unbinding or removing other users' members and editing other members are the manager's, even
// while invitations are open to every member; a member still edits and unbinds their own member.
TEST_F(LoopbackServerTest, RefusesTheManagersMemberCallsToAMember) {
    const qint64 carolMem = server.edit([this](ServerState& s) {
        EXPECT_EQ(s.ledger(family)->creatorInvite, 0);
        return s.addMember(family, "Carol", carol.userId);
    });
    const std::size_t before = server.edit([this](ServerState& s) { return s.ledger(family)->members.size(); });
    struct Case {
        const char* what;
        std::function<ApiResponse<Json>()> call;
    };
    const std::vector<Case> cases = {
        {"unbind many", [&] { return client->post("/family/member/deleteMany", Json{{"memIds", {carolMem}}}); }},
        {"unbind many, a member without a user",
         [&] { return client->post("/family/member/deleteMany", Json{{"memIds", {kidMem}}}); }},
        {"delete a member", [&] { return client->post("/family/member/delete", Json{{"memId", kidMem}}); }},
        {"unbind another user",
         [&] { return client->post("/family/member/disbind", Json{{"familyId", family}, {"memId", carolMem}}); }},
        {"edit another's member",
         [&] {
             return client->postForm("/family/member/update",
                                     {{QStringLiteral("memId"), QVariant(kidMem)}, {QStringLiteral("name"), QStringLiteral("x")}});
         }},
    };
    client->as(bob);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto response = c.call();
        EXPECT_FALSE(response.isSuccess());
        EXPECT_EQ(response.code(), QStringLiteral("40003"));
    }
    server.edit([&](ServerState& s) {
        const qbtest::LedgerRecord& ledger = *s.ledger(family);
        EXPECT_EQ(ledger.members.size(), before);
        for (const qbtest::MemberRecord& m : ledger.members) {
            EXPECT_FALSE(m.deleted) << m.name;
            if (m.memId == carolMem) {
                EXPECT_EQ(m.userId, carol.userId);
            }
            if (m.memId == kidMem) {
                EXPECT_EQ(m.name, "小宝");
            }
        }
    });

    // His own member he edits; the manager does the rest.
    dataOf(client->postForm("/family/member/update",
                            {{QStringLiteral("memId"), QVariant(bobMem)}, {QStringLiteral("name"), QStringLiteral("老爸")}}));
    client->as(alice);
    dataOf(client->postForm("/family/member/update",
                            {{QStringLiteral("memId"), QVariant(kidMem)}, {QStringLiteral("name"), QStringLiteral("宝宝")}}));
    dataOf(client->post("/family/member/disbind", Json{{"familyId", family}, {"memId", carolMem}}));
    dataOf(client->post("/family/member/deleteMany", Json{{"memIds", {bobMem}}}));
}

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
    EXPECT_FALSE(client->post("/chat/message/recall", Json{{"memId", bobMem}, {"id", text["id"]}}).isSuccess());
    client->as(alice);
    dataOf(client->post("/chat/message/recall", Json{{"memId", aliceMem}, {"id", text["id"]}}));
    dataOf(client->post("/chat/message/delete", Json{{"memId", aliceMem}, {"idList", {charge["id"]}}}));
    ASSERT_TRUE(bobStream.waitFor([&] { return bobStream.named("FAMILY_MESSAGE_STATUS_TEXT").size() >= 3; }));
    const auto notices = bobStream.named("FAMILY_MESSAGE_STATUS_TEXT");
    const Json recall = notices[1].json()["data"];
    EXPECT_EQ(recall["loadDataType"], 11);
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
    EXPECT_EQ(list[0]["messageVOList"].size(), 3u);

    // A read mark goes to the reader's own streams; a pong only to the pinging user's.
    client->as(bob);
    dataOf(client->post("/chat/message/read", Json{{"familyId", family}, {"memId", bobMem}, {"msgId", text["msgId"]}}));
    dataOf(client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", "2024/05/02 12:00:00"}}));
    ASSERT_TRUE(bobStream.waitForEvent("@pong"));
    ASSERT_TRUE(bobStream.waitForEvent("FAMILY_MESSAGE_READ"));
    EXPECT_EQ(bobStream.named("FAMILY_MESSAGE_READ").front().json()["msgId"], text["msgId"]);
    spinFor(100);
    EXPECT_TRUE(aliceStream.named("@pong").empty());
    EXPECT_TRUE(aliceStream.named("FAMILY_MESSAGE_READ").empty());
    EXPECT_EQ(server.read([&](ServerState& s) { return s.presence[bob.userId]; }), 1);
}

TEST_F(LoopbackServerTest, FailureSwitchesOnCalls) {
    const std::string rates = "/api/exchangeRates";

    server.failWith503("/exchangeRates", 2);
    EXPECT_EQ(client->raw("GET", rates).status, 503);
    EXPECT_EQ(client->raw("GET", rates).status, 503);
    EXPECT_EQ(client->raw("GET", rates).json()["status"], true);

    server.failWithStatus("/exchangeRates", 418, "teapot", 1);
    const auto teapot = client->raw("GET", rates);
    EXPECT_EQ(teapot.status, 418);
    EXPECT_EQ(teapot.body, QByteArray("teapot"));
    EXPECT_EQ(client->raw("GET", rates).status, 200);

    server.failWithEnvelope("/chat/message/send", 12345, "nope", 1);
    const auto refused = client->post("chat/message/send", sendBody("g-env", family, aliceMem, 1, textData("x")));
    EXPECT_FALSE(refused.isSuccess());
    EXPECT_EQ(refused.code(), QStringLiteral("12345"));
    EXPECT_TRUE(server.messagesOf(family).empty());

    server.delayAnswers("/exchangeRates", std::chrono::milliseconds(300), 1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client->raw("GET", rates).json()["status"], true);
    EXPECT_GE(timer.elapsed(), 300);

    server.dropConnections("/exchangeRates", 1);
    EXPECT_NE(client->raw("GET", rates).error, QNetworkReply::NoError);
    EXPECT_EQ(client->raw("GET", rates).error, QNetworkReply::NoError);

    // Charges echoed with text coordinates, as some servers write them.
    const Json location{{"country", "中国"}, {"city", "上海市"}, {"latitude", "31.23"}, {"longitude", "121.47"}};
    const Json item = accountingItem(2, 3.0, "expense_food_snacks", "2024/05/02 10:00:00", nullptr, location);
    const Json asNumbers =
        dataOf(client->post("chat/message/send", sendBody("g-num", family, aliceMem, 5, chargeData(item))));
    EXPECT_EQ(asNumbers["loadData"]["accountingItem"]["location"]["latitude"], 31.23);
    server.setTextCoordinates(true);
    const Json asTexts =
        dataOf(client->post("chat/message/send", sendBody("g-text", family, aliceMem, 5, chargeData(item))));
    EXPECT_EQ(asTexts["loadData"]["accountingItem"]["location"]["latitude"], "31.23");
    EXPECT_EQ(asTexts["loadData"]["accountingItem"]["location"]["longitude"], "121.47");

    server.clearFailures();
    server.failWithEnvelope("/chat/message/send", 1, "x");
    server.clearFailures();
    EXPECT_TRUE(
        client->post("chat/message/send", sendBody("g-after", family, aliceMem, 1, textData("ok"))).isSuccess());
}

TEST_F(LoopbackServerTest, FailureSwitchesOnTheEventStream) {
    server.failWithStatus(LoopbackServer::kEventStreamPath, 401, "token invalid", 1);
    server.failWith503(LoopbackServer::kEventStreamPath, 1);
    {
        EventStreamReader refused(server, alice.token);
        ASSERT_TRUE(refused.waitFor([&] { return refused.ended(); }));
        EventStreamReader busy(server, alice.token);
        ASSERT_TRUE(busy.waitFor([&] { return busy.ended(); }));
        EXPECT_TRUE(refused.events().empty());
    }
    EXPECT_EQ(server.http().requestsTo(LoopbackServer::kEventStreamPath).size(), 2u);

    // Silence: the ping is answered but nothing the client counts arrives on the stream.
    server.setStreamSilence(true);
    {
        EventStreamReader silent(server, alice.token);
        ASSERT_TRUE(silent.waitFor([&] { return server.openStreamCount(alice.userId) == 1; }));
        EXPECT_TRUE(
            client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", ""}}).isSuccess());
        spinFor(400);
        EXPECT_TRUE(silent.events().empty());
        server.setStreamSilence(false);
        EXPECT_TRUE(
            client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", ""}}).isSuccess());
        EXPECT_TRUE(silent.waitForEvent("@pong"));
    }

    // Ping codes: answered with the code, and no pong.
    EventStreamReader listening(server, alice.token);
    ASSERT_TRUE(listening.waitFor([&] { return !listening.events().empty(); }));
    for (int code : {40001, 10005}) {
        server.setPingFailure(code);
        const auto ping = client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 2}, {"date", ""}});
        EXPECT_FALSE(ping.isSuccess());
        EXPECT_EQ(ping.code(), QString::number(code));
    }
    spinFor(100);
    EXPECT_TRUE(listening.named("@pong").empty());
    server.setPingFailure(0);

    // A stream closed by the server after its first event.
    server.closeStreamsAfter(1);
    EventStreamReader once(server, alice.token);
    ASSERT_TRUE(once.waitFor([&] { return !once.events().empty(); }));
    EXPECT_TRUE(client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", ""}}).isSuccess());
    EXPECT_TRUE(once.waitFor([&] { return once.ended(); }));
    EXPECT_EQ(once.named("@pong").size(), 1u);
    // The stream opened before the switch keeps going.
    EXPECT_TRUE(listening.waitForEvent("@pong"));
    EXPECT_FALSE(listening.ended());
}

TEST_F(LoopbackServerTest, RepliesReadIntoTheApplicationsRecords) {
    for (const auto& detail : dataOf(client->get("/family/myfamily"))) {
        const auto ledger = FamilyResponseDetail::fromMap(detail);
        EXPECT_EQ(ledger.familyId(), family);
        EXPECT_EQ(ledger.members().size(), 3);
    }
    const auto created =
        FamilyResponseCreate::fromMap(dataOf(client->post("/family/create", Json{{"familyName", "新账本"},
                                                                                 {"name", "我"},
                                                                                 {"atId", 2},
                                                                                 {"currency", "EUR"},
                                                                                 {"timeZone", 60},
                                                                                 {"categoryIds", nullptr}})));
    const auto detail =
        FamilyResponseDetail::fromMap(dataOf(client->get("/family/detail", Json{{"familyId", created.familyId()}})));
    EXPECT_EQ(detail.currency(), QStringLiteral("EUR"));

    const Json tree = dataOf(client->get("/accounting/category/list", Json{{"familyId", created.familyId()}}));
    ASSERT_EQ(tree.size(), 2u);
    const auto expenseRoot = ChargeResponseCategoryItem::fromMap(tree[0]);
    EXPECT_EQ(expenseRoot.type(), 2);
    ASSERT_TRUE(expenseRoot.children().has_value());
    EXPECT_EQ(expenseRoot.children()->first().categoryKey(), QStringLiteral("expense_food"));
    EXPECT_EQ(expenseRoot.children()->first().children()->first().categoryKey(),
              QStringLiteral("expense_food_breakfast"));
    const Json system = dataOf(client->get("/accounting/category/list"));
    EXPECT_GT(ChargeResponseCategoryItem::fromMap(system[1]).children()->size(), 0);
    for (const auto& t : dataOf(client->get("/accounting/category/template/list"))) {
        EXPECT_FALSE(ChargeResponseCategoryTemplateList::fromMap(t).categoryList().isEmpty());
    }
    const auto added = ChargeResponseCategoryAdd::fromMap(
        dataOf(client->post("/accounting/category/add", Json{{"categoryName", "宠物"},
                                                             {"categoryShortName", nullptr},
                                                             {"iconId", 11},
                                                             {"type", 2},
                                                             {"familyId", created.familyId()},
                                                             {"parentId", nullptr}})));
    EXPECT_EQ(added.categoryName(), QStringLiteral("宠物"));
    for (const auto& kind : dataOf(client->get("/allIcons"))) {
        EXPECT_FALSE(CommonResponseIconKind::fromMap(kind).iconDetailVOList().isEmpty());
    }
    const auto weather =
        CommonResponseWeather::fromMap(dataOf(client->get("/weather", Json{{"latitude", 31.2}, {"longitude", 121.4}})));
    EXPECT_TRUE(weather.temperature().has_value());
    const auto resources = FamilyResponseSettingResouces::fromMap(dataOf(client->get("/family/setting/resources")));
    EXPECT_FALSE(resources.bgColorList().isEmpty());
    const Json rates = dataOf(client->get("/exchangeRates"));
    EXPECT_EQ(rates["CNY"], 1.0);
    EXPECT_TRUE(rates["date"].is_string());

    // Uploads come back under the server's own address.
    const QByteArray picture("\x89PNG fake picture bytes", 23);
    const auto upload = CommonResponseImageUpload::fromMap(
        dataOf(client->postForm("/image/upload", {{QStringLiteral("file"), QVariant(picture)}})));
    ASSERT_TRUE(upload.imageUrl().has_value());
    const std::string address = upload.imageUrl()->toStdString();
    ASSERT_EQ(address.rfind(server.rootUrl(), 0), 0u);
    EXPECT_EQ(client->raw("GET", address.substr(server.rootUrl().size())).body, picture);
    const auto member = FamilyResponseMemberAdd::fromMap(
        dataOf(client->postForm("/family/member/add", {{"familyId", QVariant(family)},
                                                       {"name", QStringLiteral("奶奶")},
                                                       {"type", 2},
                                                       {"birthday", QStringLiteral("1950-01-01")}})));
    EXPECT_EQ(member.name(), QStringLiteral("奶奶"));

    const auto code = UserResponseInviteCode::fromMap(dataOf(client->post(
        "/user/inviteCode",
        Json{{"userId", alice.userId}, {"familyId", family}, {"masterMemId", aliceMem}, {"targetMemId", kidMem}})));
    EXPECT_FALSE(code.inviteCode().isEmpty());
}

TEST_F(LoopbackServerTest, InvitationsReachTheInviteeAndBindTheOfferedMember) {
    EventStreamReader carolStream(server, carol.token);
    ASSERT_TRUE(carolStream.waitFor([&] { return !carolStream.events().empty(); }));
    const auto unknown =
        client->post("/family/member/invite",
                     Json{{"master", aliceMem}, {"target", nullptr}, {"phone", "13000000000"}, {"inviteMsg", "hi"}});
    EXPECT_EQ(unknown.code(), QStringLiteral("22222"));
    dataOf(client->post(
        "/family/member/invite",
        Json{{"master", aliceMem}, {"target", kidMem}, {"phone", "13900000003"}, {"inviteMsg", "来记账"}}));
    ASSERT_TRUE(carolStream.waitForEvent("FAMILY_MESSAGE_STATUS_TEXT"));
    const Json change =
        carolStream.named("FAMILY_MESSAGE_STATUS_TEXT").front().json()["data"]["loadData"]["familyDetailChange"];
    EXPECT_EQ(change["familyChangeType"], 2);

    client->as(carol);
    const Json pending = dataOf(client->get("/family/member/invitingMessage", Json{{"userId", carol.userId}}));
    ASSERT_EQ(pending.size(), 1u);
    const auto invitation = FamilyResponseMemberInvitingMessage::fromMap(pending[0]);
    EXPECT_EQ(invitation.masterName(), QStringLiteral("妈妈"));
    MessageResponseGroupMessages::fromMap(
        dataOf(client->post("/family/member/handleInvite", Json{{"inviteId", invitation.inviteId()},
                                                                {"status", 1},
                                                                {"userId", carol.userId},
                                                                {"msgId", nullptr},
                                                                {"mgId", nullptr}})));
    const auto detail =
        FamilyResponseDetail::fromMap(dataOf(client->get("/family/detail", Json{{"familyId", family}})));
    const auto kid = FamilyResponseDetailExtenstion::findMember(detail, kidMem);
    ASSERT_TRUE(kid.has_value());
    EXPECT_EQ(kid->userId(), carol.userId);
    EXPECT_EQ(kid->status(), 1);
    EXPECT_TRUE(dataOf(client->get("/family/member/invitingMessage", Json{{"userId", carol.userId}})).empty());
    client->as(alice);
    const Json record = dataOf(client->get("/family/invitedRecord", Json{{"familyId", family}}));
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(FamilyResponseMemberInvitedRecord::fromMap(record[0]).status(), QStringLiteral("已加入"));
}

TEST_F(LoopbackServerTest, KeepsItsStateInAFileAcrossRestarts) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("state.json")).toStdString();
    ASSERT_TRUE(server.useStateFile(path));
    const Json sent = sendText(alice, aliceMem, "g-kept", "kept");
    const auto upload =
        dataOf(client->postForm("/image/upload", {{QStringLiteral("file"), QVariant(QByteArray("bytes"))}}));
    client.reset();
    server.stop();

    LoopbackServer restarted;
    ASSERT_TRUE(restarted.useStateFile(path));
    ASSERT_TRUE(restarted.start());
    const auto messages = restarted.messagesOf(family);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["id"], sent["id"]);
    LoopbackTestClient again(restarted);
    again.as(alice);  // the old token still holds
    EXPECT_TRUE(again.get("/family/myfamily").isSuccess());
    const std::string key = upload["imageKey"];
    EXPECT_EQ(again.raw("GET", "/files/" + key).body, QByteArray("bytes"));
    restarted.stop();

    QFile broken(QString::fromStdString(path));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{not json");
    broken.close();
    LoopbackServer refusing;
    EXPECT_FALSE(refusing.useStateFile(path));
}

TEST_F(LoopbackServerTest, APushedMessageIsInTheStateFileFirstAndItsMsgIdIsNeverGivenAgain) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("state.json")).toStdString();
    const QString atPush = folder.filePath(QStringLiteral("at-push.json"));
    ASSERT_TRUE(server.useStateFile(path));
    EventStreamReader bobStream(server, bob.token);
    ASSERT_TRUE(bobStream.waitFor([&] { return server.openStreamCount(bob.userId) == 1; }));
    // What a server ended right at the push would leave behind.
    server.onPush([&](qint64, const std::string& name) {
        if (name == "FAMILY_MESSAGE_NEW") {
            QFile::remove(atPush);
            QFile::copy(QString::fromStdString(path), atPush);
        }
    });
    const Json sent = sendText(alice, aliceMem, "g-pushed", "seen");
    ASSERT_TRUE(bobStream.waitFor([&] { return !bobStream.named("FAMILY_MESSAGE_NEW").empty(); }));
    const qint64 pushedMsgId = bobStream.named("FAMILY_MESSAGE_NEW").front().json()["msgId"];
    EXPECT_EQ(pushedMsgId, sent["msgId"].get<qint64>());
    server.onPush(nullptr);
    bobStream.close();
    client.reset();
    server.stop();

    LoopbackServer restarted;
    ASSERT_TRUE(restarted.useStateFile(atPush.toStdString()));
    ASSERT_TRUE(restarted.start());
    const auto messages = restarted.messagesOf(family);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(!messages.empty() && messages[0]["guid"] == "g-pushed");
    LoopbackTestClient again(restarted);
    again.as(alice);
    const Json next = dataOf(again.post(QStringLiteral("chat/message/send"),
                                        sendBody("g-next", family, aliceMem, 1, textData("next"))));
    EXPECT_GT(next["msgId"].get<qint64>(), pushedMsgId);
    restarted.stop();
}

TEST(LoopbackDemo, HoldsTwoUsersThreeLedgersAndAPendingInvitation) {
    LoopbackServer server;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    server.setClock([now] { return now; });
    EXPECT_TRUE(server.seedDemo());
    EXPECT_FALSE(server.seedDemo());
    server.read([&](ServerState& s) {
        ASSERT_EQ(s.users.size(), 2u);
        const auto& accounts = qbtest::DemoData::accounts();
        const qint64 alice = s.userByPhone(accounts[0].phone)->userId;
        const qint64 bob = s.userByPhone(accounts[1].phone)->userId;
        EXPECT_EQ(s.userByPhone(accounts[0].phone)->passwordMd5, md5(accounts[0].password));
        std::vector<std::string> currencies;
        int charges = 0;
        int texts = 0;
        QDateTime first = now;
        for (qbtest::LedgerRecord* ledger : s.ledgersOf(alice)) {
            currencies.push_back(ledger->currency);
            EXPECT_GE(ledger->members.size(), 3u);
            EXPECT_GT(ledger->categories.size(), 10u);
            for (const auto& m : ledger->messages) {
                charges += m.isCharge() ? 1 : 0;
                texts += m.loadDataType() == qbtest::load_type::text ? 1 : 0;
                first = std::min(first, *qbtest::zone_time::fromZone8Text(m.send["serverDate"].get<std::string>()));
            }
        }
        EXPECT_EQ(currencies, (std::vector<std::string>{"CNY", "USD", "EUR"}));
        EXPECT_GE(charges, 200);
        EXPECT_GE(texts, 30);
        EXPECT_LT(first, now.addMonths(-17));
        EXPECT_EQ(s.ledgersOf(bob).size(), 2u);
        ASSERT_EQ(s.invitations.size(), 1u);
        EXPECT_EQ(s.invitations[0].phone, accounts[1].phone);
        EXPECT_EQ(s.invitations[0].status, qbtest::member_status::inviting);
    });
}

TEST(LoopbackLifecycle, StartsAndStopsQuicklyWithOpenStreams) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i) {
        LoopbackServer server;
        ASSERT_TRUE(server.start());
        EXPECT_EQ(server.rootUrl().rfind("http://127.0.0.1:", 0), 0u);
        const std::string token =
            server.edit([](ServerState& s) { return s.signIn(s.addUser("13500000000", "", "U")); });
        EventStreamReader stream(server, token);
        ASSERT_TRUE(stream.waitFor([&] { return server.openStreamCount() == 1; }));
        server.stop();
        EXPECT_TRUE(stream.waitFor([&] { return stream.ended(); }));
        EXPECT_FALSE(server.isRunning());
    }
    // Generous: three cycles must not wait on any time-out.
    EXPECT_LT(timer.elapsed(), 3000);
}
