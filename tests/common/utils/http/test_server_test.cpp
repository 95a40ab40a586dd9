// The loopback test server itself: lifecycle, signature check, scripts and what it records.

#include "tests/common/utils/http/http_test_support.h"
#include "tests/server/test_server.h"
#include "tests/support/task_runner.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>

using Json = nlohmann::ordered_json;
using qbtest::Reply;
using qbtest::TestServer;

namespace {

// Holds copies of what the reply said, so it stays usable after the reply is gone. A status of 0
// means no HTTP status arrived.
struct Answer {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// The manager is taken by reference and must outlive the task. The other arguments are by value,
// so the coroutine keeps its own copies while suspended.
QCoro::Task<Answer> fetch(QNetworkAccessManager& manager, QNetworkRequest request, QByteArray method = "GET",
                          QByteArray body = {}) {
    QNetworkReply* reply = manager.sendCustomRequest(request, method, body);
    // Resumes once the reply has finished. An HTTP error such as 503 finishes too, with its status
    // and body still readable.
    co_await reply;
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(), reply->error()};
    // The coroutine may be resumed from the reply's own finished signal, so deletion waits for the
    // event loop.
    reply->deleteLater();
    co_return answer;
}

// The target starts with a slash and is already percent-encoded, as in "/api/x?b=2&a=%2B1".
QNetworkRequest requestTo(const TestServer& server, const std::string& target) {
    return QNetworkRequest(QUrl(QString::fromStdString(server.rootUrl() + target)));
}

}  // namespace

TEST(TestServerTest, StartsOnAFreeLoopbackPortAndGivesItBackWhenStopped) {
    for (int i = 0; i < 5; ++i) {
        TestServer server;
        ASSERT_TRUE(server.start());
        const int port = server.port();
        EXPECT_GT(port, 0);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(server.rootUrl().rfind("http://127.0.0.1:", 0), 0u);
        EXPECT_EQ(server.apiBaseUrl(), server.rootUrl() + "/api");
        server.stop();
        EXPECT_FALSE(server.isRunning());
        server.stop();
        // The listening socket is closed at once: the same port can be taken again.
        QTcpServer again;
        // The server object is still in scope here, so it is stop() and not the destructor that
        // must have released the port.
        EXPECT_TRUE(again.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) << again.errorString().toStdString();
    }
}

// The refused connection of the retry tests: while the port is held, no server of this program or of
// another test program run beside it can take it, and a connection to it is refused.
TEST(TestServerTest, AHeldClosedPortRefusesConnectionsAndNoServerCanTakeIt) {
    ClosedPort closed;
    ASSERT_GT(closed.port(), 0);
    TestServer server;
    EXPECT_FALSE(server.start(closed.port()));
    QTcpServer qtServer;
    EXPECT_FALSE(qtServer.listen(QHostAddress::LocalHost, static_cast<quint16>(closed.port())));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(closed.port()));
    // A timeout also returns false. The error check that follows tells a refusal from five seconds
    // of silence.
    EXPECT_FALSE(socket.waitForConnected(5000));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST(TestServerTest, RefusesAnUnsignedRequestAndRecordsIt) {
    TestServer server;
    ASSERT_TRUE(server.start());
    // This answer must not be seen: the signature check comes before the script.
    server.script("/api/x", Reply::ok(Json("fine")));
    QNetworkAccessManager manager;
    // The names are out of alphabetical order and the plus sign is encoded, to show that the raw
    // query is kept as sent while queryValue decodes "%2B1" to "+1".
    QNetworkRequest request = requestTo(server, "/api/x?b=2&a=%2B1");
    request.setRawHeader("sign", "0123");
    request.setRawHeader("Cookie", "sid=1; theme=dark");
    const Answer answer = runTask(fetch(manager, request));

    // A bad signature is reported inside the envelope, not by the HTTP status.
    EXPECT_EQ(answer.status, 200);
    const Json envelope = Json::parse(answer.body.toStdString());
    EXPECT_EQ(envelope["status"], false);
    EXPECT_EQ(envelope["code"], TestServer::kBadSignatureCode);
    ASSERT_EQ(server.requestCount(), 1u);
    const auto recorded = server.requests().front();
    EXPECT_FALSE(recorded.signatureValid);
    EXPECT_EQ(recorded.path, "/api/x");
    EXPECT_EQ(recorded.rawQuery, "b=2&a=%2B1");
    EXPECT_EQ(recorded.queryNames(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(recorded.queryValue("a"), "+1");
    EXPECT_EQ(recorded.cookie("theme"), "dark");
    // Sent as "sign" and looked up as "SIGN": header names match in any case.
    EXPECT_EQ(recorded.header("SIGN"), "0123");
}

TEST(TestServerTest, AcceptsTheSignatureItComputesAndFollowsScripts) {
    TestServer server;
    ASSERT_TRUE(server.start());
    const std::string address = server.rootUrl() + "/api/s";
    const std::string body = R"({"a":1})";
    // The standing script answers only when the one-time replies are used up, although it is set
    // first. Three posts therefore get 503, then code 7, then data 1.
    server.script("/api/s", Reply::ok(Json(1)));
    server.scriptOnce("/api/s", Reply::status(503));
    server.scriptOnce("/api/s", Reply::fail(7, "seven").withCookie("k=v; Path=/"));

    // One manager serves all three posts, because its cookie jar carries the cookie from one to
    // the next.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QString::fromStdString(address)));
    // The signature covers the full address and the body, so all three posts can share it as long
    // as neither changes.
    request.setRawHeader("sign", QByteArray::fromStdString(TestServer::signatureOf(address, body)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");

    const Answer first = runTask(fetch(manager, request, "POST", QByteArray::fromStdString(body)));
    EXPECT_EQ(first.status, 503);
    const Answer second = runTask(fetch(manager, request, "POST", QByteArray::fromStdString(body)));
    EXPECT_EQ(Json::parse(second.body.toStdString())["code"], 7);
    const Answer third = runTask(fetch(manager, request, "POST", QByteArray::fromStdString(body)));
    EXPECT_EQ(Json::parse(third.body.toStdString())["data"], 1);

    const auto recorded = server.requestsTo("/api/s");
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_TRUE(recorded[0].signatureValid);
    EXPECT_EQ(recorded[0].body, body);
    // The cookie set by the second answer goes back with the third request.
    EXPECT_EQ(recorded[2].cookie("k"), "v");
}

TEST(TestServerTest, RoutesAnswerWhatScriptsDoNotAndUnknownPathsAre404) {
    TestServer server;
    ASSERT_TRUE(server.start());
    // requestTo adds no signature, so with the check on, both requests would be refused before
    // reaching a route or the 404.
    server.setVerifySignatures(false);
    server.route("GET", "/api/echo", [](const qbtest::RecordedRequest& r) { return Reply::ok(Json(r.queryValue("q"))); });
    QNetworkAccessManager manager;
    const Answer echoed = runTask(fetch(manager, requestTo(server, "/api/echo?q=hi")));
    EXPECT_EQ(Json::parse(echoed.body.toStdString())["data"], "hi");
    const Answer missing = runTask(fetch(manager, requestTo(server, "/api/none")));
    EXPECT_EQ(missing.status, 404);
}

TEST(TestServerTest, AStoppingServerCutsADelayShort) {
    TestServer server;
    ASSERT_TRUE(server.start());
    server.setVerifySignatures(false);
    // The delay is far longer than the one second allowed below, so a stop that waited it out
    // would fail the test.
    server.script("/api/slow", Reply::ok().withDelay(std::chrono::milliseconds(8000)));
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(requestTo(server, "/api/slow"));
    QElapsedTimer timer;
    timer.start();
    // The request only leaves while events are processed. The loop ends when the server has
    // recorded it, or after three seconds.
    while (server.requestCount() == 0 && timer.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_EQ(server.requestCount(), 1u);
    // Time spent waiting for the request to arrive must not count against stop().
    timer.restart();
    server.stop();
    EXPECT_LT(timer.elapsed(), 1000);
    reply->abort();
    reply->deleteLater();
}
