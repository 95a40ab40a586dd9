// The loopback server's failure switches, on calls and on the event stream.

#include "tests/server_tests/loopback_server_fixture.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>

// Each switch is given a part of the path and a count of calls it spoils. After every counted
// failure the test makes a normal call, which shows that the count is used up and nothing leaks
// into the next step.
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

    // Unlike the switches above, this one fails inside the JSON envelope, so the client reads the
    // given number as the reply's code. The refused message must not have been stored either.
    server.failWithEnvelope("/chat/message/send", 12345, "nope", 1);
    const auto refused = client->post("chat/message/send", sendBody("g-env", family, aliceMem, 1, textData("x")));
    EXPECT_FALSE(refused.isSuccess());
    EXPECT_EQ(refused.code(), QStringLiteral("12345"));
    EXPECT_TRUE(server.messagesOf(family).empty());

    server.delayAnswers("/exchangeRates", std::chrono::milliseconds(300), 1);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client->raw("GET", rates).json()["status"], true);
    // Only a lower bound is tested, so a slow machine cannot fail it. The answer itself arrives
    // whole, just late.
    EXPECT_GE(timer.elapsed(), 300);

    server.dropConnections("/exchangeRates", 1);
    // The first call uses up the one dropped connection, and the second gets through.
    EXPECT_NE(client->raw("GET", rates).error, QNetworkReply::NoError);
    EXPECT_EQ(client->raw("GET", rates).error, QNetworkReply::NoError);

    // Charges echoed with text coordinates, as some servers write them.
    const Json location{{"country", "中国"}, {"city", "上海市"}, {"latitude", "31.23"}, {"longitude", "121.47"}};
    const Json item = accountingItem(2, 3.0, "expense_food_snacks", "2024/05/02 10:00:00", nullptr, location);
    const Json asNumbers =
        dataOf(client->post("chat/message/send", sendBody("g-num", family, aliceMem, 5, chargeData(item))));
    // The item was sent with "31.23" as a text, yet by default the echo holds the number 31.23.
    // With the switch below, the same item comes back as texts.
    EXPECT_EQ(asNumbers["loadData"]["accountingItem"]["location"]["latitude"], 31.23);
    server.setTextCoordinates(true);
    const Json asTexts =
        dataOf(client->post("chat/message/send", sendBody("g-text", family, aliceMem, 5, chargeData(item))));
    EXPECT_EQ(asTexts["loadData"]["accountingItem"]["location"]["latitude"], "31.23");
    EXPECT_EQ(asTexts["loadData"]["accountingItem"]["location"]["longitude"], "121.47");

    server.clearFailures();
    // Set without a count and cleared before any call, so the send below can only succeed if
    // clearFailures removed the switch.
    server.failWithEnvelope("/chat/message/send", 1, "x");
    server.clearFailures();
    EXPECT_TRUE(
        client->post("chat/message/send", sendBody("g-after", family, aliceMem, 1, textData("ok"))).isSuccess());
}

TEST_F(LoopbackServerTest, FailureSwitchesOnTheEventStream) {
    // Two failures of one call each on the same path, one for each of the two readers below.
    server.failWithStatus(LoopbackServer::kEventStreamPath, 401, "token invalid", 1);
    server.failWith503(LoopbackServer::kEventStreamPath, 1);
    {
        EventStreamReader refused(server, alice.token);
        ASSERT_TRUE(refused.waitFor([&] { return refused.ended(); }));
        EventStreamReader busy(server, alice.token);
        ASSERT_TRUE(busy.waitFor([&] { return busy.ended(); }));
        EXPECT_TRUE(refused.events().empty());
    }
    // One request per reader: a refused reader ends and does not connect again by itself.
    EXPECT_EQ(server.http().requestsTo(LoopbackServer::kEventStreamPath).size(), 2u);

    // Silence: the ping is answered but nothing the client counts arrives on the stream.
    server.setStreamSilence(true);
    {
        EventStreamReader silent(server, alice.token);
        // A silent stream shows no events to wait for, so the server's own count of open streams
        // tells when it is up.
        ASSERT_TRUE(silent.waitFor([&] { return server.openStreamCount(alice.userId) == 1; }));
        EXPECT_TRUE(
            client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", ""}}).isSuccess());
        // That nothing arrives can only be shown by letting time pass.
        spinFor(400);
        EXPECT_TRUE(silent.events().empty());
        server.setStreamSilence(false);
        EXPECT_TRUE(
            client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", ""}}).isSuccess());
        // The same stream delivers again once the switch is off, so it had been open all along and
        // merely quiet.
        EXPECT_TRUE(silent.waitForEvent("@pong"));
    }

    // Ping codes: answered with the code, and no pong.
    EventStreamReader listening(server, alice.token);
    // The first event shows that the stream is open; without this wait, a missing pong could just
    // mean a late connection.
    ASSERT_TRUE(listening.waitFor([&] { return !listening.events().empty(); }));
    for (int code : {40001, 10005}) {
        server.setPingFailure(code);
        const auto ping = client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 2}, {"date", ""}});
        EXPECT_FALSE(ping.isSuccess());
        EXPECT_EQ(ping.code(), QString::number(code));
    }
    spinFor(100);
    EXPECT_TRUE(listening.named("@pong").empty());
    // 0 turns the ping failure off again, which the ping further down relies on.
    server.setPingFailure(0);

    // A stream closed by the server after its first event.
    server.closeStreamsAfter(1);
    EventStreamReader once(server, alice.token);
    ASSERT_TRUE(once.waitFor([&] { return !once.events().empty(); }));
    // One ping by Alice reaches both of her streams. `listening` had no pong until now, so the one
    // awaited on it below must come from this ping.
    EXPECT_TRUE(client->post("/chat/message/ping", Json{{"ping", "@ping"}, {"status", 1}, {"date", ""}}).isSuccess());
    EXPECT_TRUE(once.waitFor([&] { return once.ended(); }));
    EXPECT_EQ(once.named("@pong").size(), 1u);
    // The stream opened before the switch keeps going.
    EXPECT_TRUE(listening.waitForEvent("@pong"));
    EXPECT_FALSE(listening.ended());
}
