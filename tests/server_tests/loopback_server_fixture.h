/*
 * Seeds a running server and shapes the requests that tests put to it. SetUp starts the server,
 * writes users, tokens and ledgers into its state in one edit, and leaves the client acting as
 * alice. A test then builds a body by wrapping textData or chargeData in sendBody, posts it
 * through the client and unpacks the reply with dataOf, or does all of this with sendText. Which
 * user the client acts as is shared state that lasts until it is next changed, so a test that
 * switches users must switch back itself.
 */
#pragma once

// A loopback server with three signed-in users, two ledgers and a member without a user, a client
// signing as the application signs, and the request bodies the application sends.

#include "common/utils/money/money.h"
#include "tests/server/loopback_server.h"
#include "tests/server_tests/loopback_test_client.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qbtest::ChargeSeed;
using qbtest::LoopbackServer;
using qbtest::ServerState;

// An amount in cents, as the records read it.
inline Money cents(qint64 value) {
    return Money::fromUnits(value, 2);
}

// Gives 32 lowercase hex digits, the form in which the sign-in tests send a password.
inline std::string md5(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

inline QDateTime utc(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

// The accounting item as the application sends it: sixteen keys in this order.
inline Json accountingItem(int type, double money, const std::string& key, const std::string& itemDate,
                           Json memIds = nullptr, Json location = nullptr, Json imageKeys = nullptr) {
    return Json{
        {"type", type},         {"categoryName", nullptr}, {"categoryKey", key},         {"iconId", nullptr},
        {"money", money},       {"equation", nullptr},     {"itemDate", itemDate},       {"memIds", memIds},
        {"desc", nullptr},      {"store", nullptr},        {"project", nullptr},         {"imageKeyList", imageKeys},
        {"location", location}, {"weather", nullptr},      {"foreignCurrency", nullptr}, {"cashierId", nullptr}};
}

// The date and time zone are fixed, and a test compares the echoed clientDate with this very text.
// Callers pass type 1 with textData and 5 with chargeData.
inline Json sendBody(const std::string& guid, qint64 familyId, qint64 memId, int type, Json loadData) {
    return Json{{"guid", guid},
                {"clientDate", "2024/05/02 00:30:00"},
                {"clientTimezone", 120},
                {"familyId", familyId},
                {"memId", memId},
                {"loadDataType", type},
                {"loadData", std::move(loadData)}};
}

inline Json textData(const std::string& text) {
    return Json{{"text", text}};
}

inline Json chargeData(Json item) {
    return Json{{"text", "charge"}, {"accountingItem", std::move(item)}};
}

inline std::vector<qint64> msgIdsOf(const Json& messages) {
    std::vector<qint64> out;
    for (const auto& m : messages) {
        out.push_back(m["msgId"].get<qint64>());
    }
    return out;
}

// Both ends are included, so range(26, 45) holds twenty ids; a first above last gives an empty
// list.
inline std::vector<qint64> range(qint64 first, qint64 last) {
    std::vector<qint64> out;
    for (qint64 i = first; i <= last; ++i) {
        out.push_back(i);
    }
    return out;
}

class LoopbackServerTest : public ::testing::Test {
protected:
    // A failed start ends SetUp at once: GoogleTest then skips the test body but still runs
    // TearDown, with client null.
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
        // The client was built on the server, so it goes first.
        client.reset();
        server.stop();
    }

    // The check does not stop the test: on a failed call it records the error and still returns
    // whatever rawData holds.
    Json dataOf(const ApiResponse<Json>& response) {
        EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
        return response.rawData();
    }

    // Posts to family only, and leaves the client acting as the given user afterwards.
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
