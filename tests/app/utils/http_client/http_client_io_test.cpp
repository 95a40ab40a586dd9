// The retrying client: only a 503 is sent again, three times at most, after 500, 750 and 1125 ms of
// the application clock, with the same body; a transport failure is handed over at once; closing ends
// a wait for the next attempt.

#include "app/utils/http_client/http_client_io.h"
#include "common/utils/http/x_http_client.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/started_task.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

using namespace sse_test;

namespace {

// Members are built in declaration order, so the clock, the server and the registered XHttpClient
// exist before createDefaultHttpClient() runs, and they outlive the client on the way down.
struct RetryWorld {
    FakeClock clock;
    qbtest::TestServer server;
    ScopedService<XHttpClient> http{std::make_shared<XHttpClient>()};
    std::shared_ptr<RetryingHttpClient> client = createDefaultHttpClient();

    RetryWorld() {
        // The request built below carries no signature, so the server is told not to check for
        // one.
        server.setVerifySignatures(false);
        EXPECT_TRUE(server.start());
    }
    XHttpRequest request() const {
        XHttpRequest r;
        r.method = QByteArrayLiteral("POST");
        r.url = QUrl(QString::fromStdString(server.rootUrl()) + QStringLiteral("/stream"));
        r.body = QByteArrayLiteral(R"({"a":1})");
        r.receiveTimeoutMs = 0;
        return r;
    }
    // Attempts are counted where they arrive, at the server, and not by what the client claims to
    // have sent.
    std::size_t sent() const { return server.requestsTo("/stream").size(); }

    // Lets `ms` of the application clock pass in steps, as the timers see it; gives the requests sent
    // by then.
    std::size_t after(int ms) {
        // The clock moves first and the settling follows, so a request released by a timer has
        // time to arrive before the count is read. Without that pause a check that nothing was
        // sent could pass too early.
        clock.advance(ms);
        settle(150);
        return sent();
    }
};

// A result without a reply gives -1, which can't be mistaken for an expected HTTP status.
int statusOf(const RetryingResult& result) {
    const auto* reply = std::get_if<OpenReply>(&result);
    return reply == nullptr ? -1 : (*reply)->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

TEST(RetryingHttpClientTest, A503IsSentAgainAfter500And750And1125Ms) {
    // Each delay is one and a half times the one before: 500, 500 * 1.5 = 750, 750 * 1.5 = 1125.
    EXPECT_EQ(RetryingHttpClient::retryDelayMs(0), 500);
    EXPECT_EQ(RetryingHttpClient::retryDelayMs(1), 750);
    EXPECT_EQ(RetryingHttpClient::retryDelayMs(2), 1125);

    // With three 503 replies the fourth and last attempt gets the 200. With four, that attempt
    // gets a 503 too, and no fifth one fetches the 200.
    for (const int unavailable : {3, 4}) {
        SCOPED_TRACE(unavailable);
        RetryWorld world;
        world.server.scriptTimes("/stream", qbtest::Reply::raw(503, "busy"), unavailable);
        world.server.script("/stream", qbtest::Reply::raw(200, "event: a\n\n", "text/event-stream"));
        auto result = StartedTask<RetryingResult>::start(world.client->send(world.request()));
        std::size_t expected = 1;
        for (const int wait : {500, 750, 1125}) {
            ASSERT_TRUE(waitFor([&] { return world.sent() == expected; }));
            // The 503 is read and the wait for the next attempt has begun.
            settle(200);
            // Stopping 1 ms short and then adding that one pins the delay exactly: nothing new at
            // 499 ms, a second request at 500 ms.
            EXPECT_EQ(world.after(wait - 1), expected) << "too early at " << wait - 1 << " ms";
            ++expected;
            world.clock.advance(1);
            ASSERT_TRUE(waitFor([&] { return world.sent() == expected; })) << "not sent at " << wait << " ms";
        }
        ASSERT_TRUE(waitFor([&] { return result.done(); }));
        EXPECT_EQ(world.after(5000), 4u) << "four attempts in all";
        // The last reply is handed over whatever its status.
        EXPECT_EQ(statusOf(result.value()), unavailable == 3 ? 200 : 503);
        for (const auto& request : world.server.requestsTo("/stream")) {
            EXPECT_EQ(request.body, R"({"a":1})");
        }
    }
}

TEST(RetryingHttpClientTest, OtherStatusesAndTransportFailuresAreNotRetried) {
    {
        RetryWorld world;
        world.server.script("/stream", qbtest::Reply::raw(500, "boom"));
        auto result = StartedTask<RetryingResult>::start(world.client->send(world.request()));
        ASSERT_TRUE(waitFor([&] { return result.done(); }));
        EXPECT_EQ(statusOf(result.value()), 500);
        // 5000 ms is far beyond the longest delay, so a scheduled retry would have shown up in the
        // count.
        EXPECT_EQ(world.after(5000), 1u);
    }
    {
        RetryWorld world;
        world.server.stop();
        auto result = StartedTask<RetryingResult>::start(world.client->send(world.request()));
        // The application clock is not advanced here, so a client that waited for a retry would
        // never finish.
        ASSERT_TRUE(waitFor([&] { return result.done(); }));
        const auto* failure = std::get_if<HttpFailure>(&result.value());
        ASSERT_NE(failure, nullptr);
        EXPECT_TRUE(failure->requestNotSent);
    }
}

TEST(RetryingHttpClientTest, ClosingEndsTheWaitForTheNextAttempt) {
    RetryWorld world;
    world.server.script("/stream", qbtest::Reply::raw(503, "busy"));
    auto result = StartedTask<RetryingResult>::start(world.client->send(world.request()));
    ASSERT_TRUE(waitFor([&] { return world.sent() == 1; }));
    // Gives the client time to read the 503, so that close() falls into the wait and not into the
    // running request.
    settle(100);
    world.client->close();
    EXPECT_EQ(world.after(5000), 1u);
    // No waitFor is needed: the settling inside after() has already given the task time to end.
    ASSERT_TRUE(result.done());
    const auto* failure = std::get_if<HttpFailure>(&result.value());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->kind, HttpFailureKind::cancel);
}
