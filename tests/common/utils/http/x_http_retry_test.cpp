// The signed HTTP client over a connection that fails: refused, dropped, redirected, silent or never
// completed; which calls go again, when, and which never do.

#include "common/utils/locale/kit_texts.h"
#include "common/ui/toast/error_report.h"
#include "tests/common/utils/http/x_http_fixture.h"
#include "tests/support/fake_clock.h"

#include <QNetworkReply>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#ifdef Q_OS_LINUX
#include "tests/support/stalled_listener.h"
#endif

// A refused connection certainly did not reach the server, so GET and POST alike go once more after
// 1 s. It reaches the error interceptor with its socket error, which words it by the connectivity.
TEST_F(XHttpTest, ARefusedConnectionIsRetriedThenWordedByConnectivity) {
    FakeClock clock;
    struct Case {
        const char* name;
        XHttpMethod method;
        QList<ConnectivityKind> kinds;
        QString note;        // the error interceptor's note of the classified failure
        QString inResult;    // part of the result's message
        QString toast;
    };
    const std::vector<Case> cases = {
        {"online", XHttpMethod::get, {ConnectivityKind::ethernet}, QStringLiteral("-1当前网络不可用，请检查您的网络"),
         QStringLiteral("(SocketException: Connection refused)"),
         QStringLiteral("当前网络不可用，请检查您的网络")},
        {"offline", XHttpMethod::post, {ConnectivityKind::none}, QStringLiteral("-1Connection refused"),
         QStringLiteral("(SocketException: 当前无网络，请连接网络)"), QStringLiteral("Network Error: connection refused")},
    };
    const QString address = QStringLiteral("http://127.0.0.1:%1/api/x").arg(closedPort());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logger.lines.clear();
        toasts->shown.clear();
        connectivity->kinds = c.kinds;
        Json body = Json::object();
        Started<ApiResponse<Json>> call(c.method == XHttpMethod::get ? XHttp::get<Json>(address)
                                                                     : XHttp::post<Json>(address, body));

        ASSERT_TRUE(spinUntil([&] { return logger.count(QStringLiteral("retry 1 in 1000 ms")) == 1; }));
        EXPECT_EQ(logger.count(QStringLiteral("ErrorInterceptor: ") + c.note), 1);
        clock.advance(999);
        spinFor(50);
        EXPECT_FALSE(call.done());
        clock.advance(1);

        const auto response = call.take();
        EXPECT_EQ(logger.count(QStringLiteral("ErrorInterceptor: ") + c.note), 2);
        EXPECT_EQ(response.code(), QStringLiteral("-2000"));
        EXPECT_TRUE(response.message().contains(QStringLiteral("[connectionError]")));
        EXPECT_TRUE(response.message().contains(c.inResult)) << response.message().toStdString();
        EXPECT_TRUE(toasts->shown.empty());
        // The words of the failed connection reach the caller, which shows them once.
        EXPECT_TRUE(ErrorReport::show(response));
        ASSERT_EQ(toasts->shown.size(), 1u);
        EXPECT_EQ(toasts->shown[0].text, c.toast);
    }
    flushEvents();
}

// GET goes once more after any failure a second attempt may cure; a POST only when the server cannot
// have taken it (503), since a POST that reached the server may have created a ledger or a charge.
TEST_F(XHttpTest, FailuresAfterSendingAreRetriedForGetButNotForPost) {
    FakeClock clock;
    struct Case {
        const char* name;
        XHttpMethod method;
        Reply reply;
        std::size_t requests;
        const char* inResult;
    };
    const std::vector<Case> cases = {
        {"GET 503", XHttpMethod::get, Reply::status(503), 2, "503服务器挂了"},
        {"GET 500", XHttpMethod::get, Reply::status(500), 2, "500服务器内部错误"},
        {"GET 418", XHttpMethod::get, Reply::status(418), 1, "418I'm a teapot"},
        {"GET dropped", XHttpMethod::get, Reply::dropped(), 2, "Connection closed before full response was received"},
        {"POST 503", XHttpMethod::post, Reply::status(503), 2, "503服务器挂了"},
        {"POST 500", XHttpMethod::post, Reply::status(500), 1, "500服务器内部错误"},
        {"POST 502", XHttpMethod::post, Reply::status(502), 1, "502无效的请求"},
        {"POST dropped", XHttpMethod::post, Reply::dropped(), 1, "Connection closed before full response was received"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        toasts->shown.clear();
        server.script("/api/r", c.reply);
        Json body{{"ledger", "new"}};
        Started<ApiResponse<Json>> call(c.method == XHttpMethod::get ? XHttp::get<Json>(QStringLiteral("/r"))
                                                                     : XHttp::post<Json>(QStringLiteral("/r"), body));
        const int retriesBefore = logger.count(QStringLiteral("retry 1 in 1000 ms"));
        ASSERT_TRUE(spinUntil(
            [&] { return call.done() || logger.count(QStringLiteral("retry 1 in 1000 ms")) > retriesBefore; }));
        clock.advance(1000);
        const auto response = call.take();
        EXPECT_EQ(server.requestCount(), c.requests);
        EXPECT_EQ(response.code(), QStringLiteral("-2000"));
        EXPECT_TRUE(response.message().contains(QString::fromUtf8(c.inResult))) << response.message().toStdString();
        // The same request both times.
        const auto all = server.requests();
        EXPECT_EQ(all.front().target, all.back().target);
        EXPECT_EQ(all.front().body, all.back().body);
        EXPECT_EQ(all.front().header("sign"), all.back().header("sign"));
    }
}

// A redirect would carry token, uid and sign (and a 307 the POST body) to wherever it points: it is
// never followed, and the call fails as a transport failure.
TEST_F(XHttpTest, RedirectsAreNotFollowed) {
    RawHttpServer api;
    const QString root = api.rootUrl();
    EnvScope apiEnv(QStringLiteral("test"), root);
    TestServer otherPort;
    ASSERT_TRUE(otherPort.start());
    otherPort.setVerifySignatures(false);
    ScopedService<UserProfileBase> signedIn(std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), true));

    struct Case {
        int status;
        XHttpMethod method;
        QString target;
    };
    const QString elsewhere = QString::fromStdString(otherPort.rootUrl()) + QStringLiteral("/api/x");
    // A documentation address: never routed, and never contacted since nothing follows the redirect.
    const QString nonLoopback = QStringLiteral("http://192.0.2.10/api/x");
    const std::vector<Case> cases = {
        {302, XHttpMethod::get, elsewhere},     {307, XHttpMethod::post, elsewhere},
        {302, XHttpMethod::post, elsewhere},    {307, XHttpMethod::get, elsewhere},
        {302, XHttpMethod::get, nonLoopback},   {307, XHttpMethod::post, nonLoopback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.status).arg(xHttpMethodName(c.method), c.target).toStdString());
        api.requests.clear();
        api.answerWith(QStringLiteral("HTTP/1.1 %1 Moved\r\nLocation: %2\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                           .arg(c.status)
                           .arg(c.target)
                           .toUtf8());
        Json body{{"secret", "ledger"}};
        const auto response = runTask(c.method == XHttpMethod::get ? XHttp::get<Json>(QStringLiteral("/x"))
                                                                   : XHttp::post<Json>(QStringLiteral("/x"), body),
                                      3000);
        EXPECT_FALSE(response.status());
        EXPECT_EQ(response.code(), QStringLiteral("-2000"));
        EXPECT_TRUE(response.message().contains(QStringLiteral("[badResponse]: HTTP status error %1").arg(c.status)))
            << response.message().toStdString();
        // The API server saw the identity once, and nothing went anywhere else.
        ASSERT_EQ(api.requests.size(), 1);
        EXPECT_EQ(api.requests[0].headers.value("token"), "tok-42");
        EXPECT_EQ(otherPort.requestCount(), 0u);
    }
    EXPECT_TRUE(toasts->shown.empty());
}

// A server that takes the request and never answers: ordinary calls give up 60 s after the request
// went out, a retry included; a call that asks for no time-out (the event stream) keeps waiting.
TEST_F(XHttpTest, AnAnswerThatNeverComesTimesOutAfterSixtySeconds) {
    FakeClock clock;
    RawHttpServer silent;
    const QString address = silent.rootUrl() + QStringLiteral("/api/slow");
    // The request is complete at the server, and the client waits for the answer: its one running
    // limit is the answer's. (The server's side may see the request before the client has heard that
    // it went out, while the connect limit still runs.)
    auto sent = [&](qsizetype count, qint64 answerIn = 60000) {
        return spinUntil([&] {
            return silent.requests.size() == count && clock.activeTimersDueIn() == std::vector<qint64>{answerIn};
        });
    };

    Json body{{"ledger", "new"}};
    Started<ApiResponse<Json>> post(XHttp::post<Json>(address, body));
    ASSERT_TRUE(sent(1));
    clock.advance(59999);
    spinFor(30);
    EXPECT_FALSE(post.done());
    clock.advance(1);
    const auto timedOut = post.take();
    EXPECT_EQ(timedOut.code(), QStringLiteral("-2000"));
    EXPECT_TRUE(timedOut.message().contains(QStringLiteral("[receiveTimeout]"))) << timedOut.message().toStdString();
    EXPECT_TRUE(timedOut.message().contains(QStringLiteral("-1响应超时")));
    EXPECT_EQ(timedOut.connectionNotice(), KitText::httpReceiveTimeout.text());
    // The POST may have been taken: not sent again.
    spinFor(30);
    EXPECT_EQ(silent.requests.size(), 1);
    EXPECT_EQ(overlay->shown, overlay->hidden);

    // A GET has no time left for a retry after waiting the whole 60 s.
    Started<ApiResponse<Json>> get(XHttp::get<Json>(address));
    ASSERT_TRUE(sent(2));
    clock.advance(60000);
    EXPECT_TRUE(get.take().message().contains(QStringLiteral("[receiveTimeout]")));
    spinFor(30);
    EXPECT_EQ(silent.requests.size(), 2);
    EXPECT_EQ(logger.count(QStringLiteral("retry 1 in")), 0);

    // Dropped after 30 s, a GET goes once more after the retry's delay, and that attempt waits only for
    // the time left of the same 60 s.
    Started<ApiResponse<Json>> dropped(XHttp::get<Json>(address));
    ASSERT_TRUE(sent(3));
    clock.advance(30000);
    silent.dropConnections();
    ASSERT_TRUE(spinUntil([&] { return logger.count(QStringLiteral("retry 1 in 1000 ms")) == 1; }));
    EXPECT_EQ(silent.requests.size(), 3);
    clock.advance(1000);
    const qint64 left = 29000;
    // The second attempt is at the server and the client waits for its answer (its connection is up).
    ASSERT_TRUE(sent(4, left));
    clock.advance(left - 1);
    spinFor(30);
    EXPECT_FALSE(dropped.done());
    clock.advance(1);
    EXPECT_TRUE(dropped.take().message().contains(QStringLiteral("[receiveTimeout]")));
    spinFor(30);
    EXPECT_EQ(silent.requests.size(), 4);

    Json streamBody = Json::object();
    XHttpOptions noTimeout;
    noTimeout.receiveTimeoutMs = 0;
    Started<ApiResponse<Json>> stream(XHttp::post<Json>(address, streamBody, noTimeout));
    ASSERT_TRUE(spinUntil([&] { return silent.requests.size() == 5 && clock.activeTimers() == 0; }));
    clock.advance(10 * 60 * 1000);
    spinFor(30);
    EXPECT_FALSE(stream.done());
    silent.dropConnections();
    EXPECT_TRUE(stream.take().message().contains(QStringLiteral("Connection closed")));
    EXPECT_EQ(silent.requests.size(), 5);
}

// Connecting and sending happen on Qt's HTTP thread, and the UI thread hears that a request went out
// only through its queue. The connect limit running out in between (the body taken by the network
// layer, the news of its sending still queued) is no proof that nothing reached the server: the POST
// waits for its answer and never goes a second time.
TEST_F(XHttpTest, AConnectLimitRunningOutAfterTheBodyWentOutNeverSendsAPostTwice) {
    FakeClock clock;
    RawHttpServer silent;
    // At the first event for the reply after its body was read, before the event that tells the body
    // went out, the connect limit runs out.
    class BetweenBodyAndSent : public QObject {
    public:
        explicit BetweenBodyAndSent(FakeClock& clock) : _clock(clock) {}
        bool fired = false;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* reply = qobject_cast<QNetworkReply*>(watched);
            if (fired || reply == nullptr || event->type() != QEvent::MetaCall) {
                return false;
            }
            const auto devices = reply->findChildren<QIODevice*>();
            if (std::any_of(devices.begin(), devices.end(), [](const QIODevice* body) { return body->pos() > 0; })) {
                fired = true;
                _clock.advanceQuietly(XHttpClient::connectTimeoutMs);
            }
            return false;
        }

    private:
        FakeClock& _clock;
    };
    BetweenBodyAndSent between(clock);
    QCoreApplication::instance()->installEventFilter(&between);

    Json body{{"ledger", "new"}};
    Started<ApiResponse<Json>> post(XHttp::post<Json>(silent.rootUrl() + QStringLiteral("/api/family/add"), body));
    const bool reached = spinUntil([&] { return between.fired && silent.requests.size() == 1; });
    QCoreApplication::instance()->removeEventFilter(&between);
    ASSERT_TRUE(reached);
    spinFor(30);
    EXPECT_EQ(logger.count(QStringLiteral("retry 1 in")), 0);
    EXPECT_FALSE(post.done());

    // It waits for the rest of the call's 60 s, and fails as an answer that never came.
    clock.advance(60000 - XHttpClient::connectTimeoutMs - 1);
    spinFor(30);
    EXPECT_FALSE(post.done());
    clock.advance(1);
    const auto response = post.take();
    EXPECT_TRUE(response.message().contains(QStringLiteral("[receiveTimeout]"))) << response.message().toStdString();
    spinFor(30);
    EXPECT_EQ(silent.requests.size(), 1);
    EXPECT_EQ(logger.count(QStringLiteral("retry 1 in")), 0);
}

// Qt's HTTP layer quietly sends a request again when the connection closes before any answer; for a
// POST that already reached the server that would make a second ledger or charge.
TEST_F(XHttpTest, AConnectionClosedAfterSendingNeverRepeatsAPost) {
    RawHttpServer hangUp;
    hangUp.hangUpOnRequest(true);
    const QString address = hangUp.rootUrl() + QStringLiteral("/api/charge/add");

    Json body{{"money", "12.50"}};
    const auto posted = runTask(XHttp::post<Json>(address, body));
    EXPECT_EQ(posted.code(), QStringLiteral("-2000"));
    EXPECT_TRUE(posted.message().contains(QStringLiteral("Connection closed before full response was received")))
        << posted.message().toStdString();
    spinFor(100);
    EXPECT_EQ(hangUp.requests.size(), 1);

    hangUp.requests.clear();
    FormData form;
    form.addField(QStringLiteral("familyId"), QStringLiteral("1"));
    form.addFile(QStringLiteral("file"), UploadFilePart{QStringLiteral("a.png"), QByteArray("png-bytes"), QStringLiteral("image/png")});
    EXPECT_EQ(runTask(XHttp::postMultiPartForm<Json>(address, form)).code(), QStringLiteral("-2000"));
    spinFor(100);
    EXPECT_EQ(hangUp.requests.size(), 1);
}

// A call the server takes twice as once (a message send, which carries its guid) is marked
// resend-safe: it survives a kept-alive connection that the server closed before answering. Every
// other POST still reports the closed connection and goes once.
TEST_F(XHttpTest, OnlyAPostMarkedResendSafeGoesAgainAfterItsKeptAliveConnectionClosedUnanswered) {
    server.setKeepAlive(true);
    const std::string path = "/api/chat/message/send";
    server.script(path, Reply::ok(Json{{"id", "m1"}}));
    Json opening{{"guid", "g-0"}};
    ASSERT_TRUE(runTask(XHttp::post<Json>(QStringLiteral("/chat/message/send"), opening)).isSuccess());

    XHttpOptions resendSafe;
    resendSafe.resendSafe = true;
    server.scriptOnce(path, Reply::hungUp());
    Json first{{"guid", "g-1"}};
    const auto resent = runTask(XHttp::post<Json>(QStringLiteral("/chat/message/send"), first, resendSafe));
    EXPECT_TRUE(resent.isSuccess()) << resent.message().toStdString();
    ASSERT_EQ(server.requestsTo(path).size(), 3U);
    EXPECT_EQ(server.requestsTo(path)[1].body, server.requestsTo(path)[2].body);
    EXPECT_TRUE(server.requestsTo(path)[2].signatureValid);

    server.scriptOnce(path, Reply::hungUp());
    Json second{{"guid", "g-2"}};
    const auto failed = runTask(XHttp::post<Json>(QStringLiteral("/chat/message/send"), second));
    EXPECT_EQ(failed.code(), QStringLiteral("-2000"));
    EXPECT_TRUE(failed.message().contains(QStringLiteral("Connection closed before full response was received")))
        << failed.message().toStdString();
    spinFor(100);
    EXPECT_EQ(server.requestsTo(path).size(), 4U);
}

// Qt's HTTP layer would send a request again at once, on its own, when its connection closes before
// any answer: the client refuses that, and its retry step sends the GET once more a second later.
TEST_F(XHttpTest, AGetWhoseConnectionClosesBeforeAnyAnswerGoesOnceMoreASecondLater) {
    FakeClock clock;
    RawHttpServer hangUp;
    hangUp.hangUpOnRequest(true);
    const QString address = hangUp.rootUrl() + QStringLiteral("/api/family/list");

    Started<ApiResponse<Json>> call(XHttp::get<Json>(address));
    ASSERT_TRUE(spinUntil([&] { return call.done() || logger.count(QStringLiteral("retry 1 in 1000 ms")) == 1; }));
    EXPECT_FALSE(call.done());
    spinFor(100);
    EXPECT_EQ(hangUp.requests.size(), 1);
    clock.advance(999);
    spinFor(50);
    EXPECT_EQ(hangUp.requests.size(), 1);
    clock.advance(1);
    const auto response = call.take();
    EXPECT_EQ(response.code(), QStringLiteral("-2000"));
    EXPECT_TRUE(response.message().contains(QStringLiteral("Connection closed before full response was received")))
        << response.message().toStdString();
    spinFor(100);
    EXPECT_EQ(hangUp.requests.size(), 2);
}

#ifdef Q_OS_LINUX
// A request that never got through goes once more, a POST too; a plain-http GET, whose sending Qt does
// not report, has the same connect limit (its answer limit runs beside it from the start).
TEST_F(XHttpTest, AConnectionThatDoesNotCompleteTimesOutAfterFiveSeconds) {
    struct Case {
        const char* what;
        bool post;
        // The connect limit and, for a request without a body, the answer limit.
        int timers;
    };
    const std::vector<Case> cases = {{"POST", true, 1}, {"GET", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logger.lines.clear();
        FakeClock clock;
        StalledListener stalled;
        spinFor(50);
        const QString address = QStringLiteral("http://127.0.0.1:%1/api/x").arg(stalled.port);
        Json body{{"ledger", "new"}};
        Started<ApiResponse<Json>> call(c.post ? XHttp::post<Json>(address, body) : XHttp::get<Json>(address));

        ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() == c.timers; }));
        clock.advance(4999);
        spinFor(30);
        EXPECT_EQ(logger.count(QStringLiteral("retry 1")), 0);
        clock.advance(1);
        ASSERT_TRUE(spinUntil([&] { return logger.count(QStringLiteral("retry 1 in 1000 ms")) == 1; }));
        clock.advance(1000);
        ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() == c.timers; }));
        clock.advance(5000);

        const auto response = call.take();
        EXPECT_EQ(response.code(), QStringLiteral("-2000"));
        EXPECT_TRUE(response.message().contains(QStringLiteral("connectionTimeout"))) << response.message().toStdString();
        EXPECT_TRUE(response.message().contains(QStringLiteral("-1连接超时")));
        // Shown by nobody here; the screen that started such a call has words for it.
        EXPECT_TRUE(toasts->shown.empty());
        EXPECT_EQ(response.connectionNotice(), KitText::httpConnectTimeout.text());
    }
}
#endif

#ifdef Q_OS_LINUX
// A write made while another request's connection attempt hangs (the event stream reconnecting in a
// network cut) waits in Qt's pool for that attempt, and is told of no attempt of its own. When the
// first runs out of time and gives up its connection, the write still ends, by its own limit counted
// from when it was made, and so does every later call.
TEST_F(XHttpTest, AWriteQueuedBehindAConnectionAttemptThatRunsOutStillEnds) {
    FakeClock clock;
    StalledListener stalled;
    spinFor(50);
    const QString address = QStringLiteral("http://127.0.0.1:%1/api/chat/message/send").arg(stalled.port);
    Json first{{"guid", "g-1"}};
    Started<ApiResponse<Json>> connecting(XHttp::post<Json>(address, first));
    ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() >= 1; }));
    clock.advance(3000);
    spinFor(30);
    Json second{{"guid", "g-2"}};
    Started<ApiResponse<Json>> queued(XHttp::post<Json>(address, second));

    // The clock moves on in small steps, each after the events it woke were handled.
    const auto runClock = [&](const std::function<bool()>& until) {
        for (int step = 0; step < 240 && !until(); ++step) {
            clock.advance(250);
            spinFor(10);
        }
        return until();
    };
    EXPECT_TRUE(runClock([&] { return connecting.done() && queued.done(); }))
        << "first ended: " << connecting.done() << ", queued ended: " << queued.done();
    for (Started<ApiResponse<Json>>* call : {&connecting, &queued}) {
        if (!call->done()) {
            continue;
        }
        const auto response = call->take();
        EXPECT_EQ(response.code(), QStringLiteral("-2000"));
        EXPECT_TRUE(response.message().contains(QStringLiteral("connectionTimeout"))) << response.message().toStdString();
    }

    // The next write meets no connection left over from the cut.
    Json third{{"guid", "g-3"}};
    Started<ApiResponse<Json>> later(XHttp::post<Json>(address, third));
    EXPECT_TRUE(runClock([&] { return later.done(); }));
    EXPECT_EQ(overlay->shown, overlay->hidden);
}
#endif

// Qt opens six connections to a server; a seventh request waits in the pool until one of them is
// free. Waiting for a free connection is not connecting: while six slow answers take longer than the
// connect limit, the seventh is neither failed nor sent twice, and every call answers once.
TEST_F(XHttpTest, ASeventhRequestWaitingForAFreeConnectionOutlastsTheConnectLimit) {
    struct Case {
        const char* what;
        XHttpMethod method;
        // The limits running while six requests wait for their answers and the seventh for a connection:
        // six answer limits and, for a request with a body, the seventh's connect limit.
        std::vector<qint64> limits;
    };
    const std::vector<qint64> sixAnswers(6, XHttpRequest::defaultReceiveTimeoutMs);
    std::vector<qint64> withConnect{XHttpClient::connectTimeoutMs};
    withConnect.insert(withConnect.end(), sixAnswers.begin(), sixAnswers.end());
    std::vector<qint64> sevenAnswers(7, XHttpRequest::defaultReceiveTimeoutMs);
    const std::vector<Case> cases = {{"POST", XHttpMethod::post, withConnect}, {"GET", XHttpMethod::get, sevenAnswers}};
    // The server's handler takes this long (a slow query); the test lets the answers go once it has
    // seen what the client does meanwhile.
    const auto slowAnswer = std::chrono::milliseconds(XHttpClient::connectTimeoutMs + 3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeClock clock;
        server.clearRequests();
        logger.lines.clear();
        server.script("/api/slow", Reply::ok(Json{{"answered", true}}));
        server.delayAnswers("/api/slow", slowAnswer);
        std::vector<std::unique_ptr<Started<ApiResponse<Json>>>> calls;
        std::vector<Json> bodies(7);
        for (int i = 0; i < 7; ++i) {
            bodies[std::size_t(i)] = Json{{"n", i}};
            calls.push_back(std::make_unique<Started<ApiResponse<Json>>>(
                c.method == XHttpMethod::get ? XHttp::get<Json>(QStringLiteral("/slow"))
                                             : XHttp::post<Json>(QStringLiteral("/slow"), bodies[std::size_t(i)])));
        }
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 6 && clock.activeTimersDueIn() == c.limits; }))
            << server.requestCount() << " at the server, " << clock.activeTimersDueIn().size() << " limits";

        // Past the connect limit, the six still at the server.
        clock.advance(XHttpClient::connectTimeoutMs + 1000);
        spinFor(50);
        EXPECT_EQ(server.requestCount(), 6u);
        EXPECT_EQ(logger.count(QStringLiteral("retry 1")), 0);
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const auto& call) { return call->done(); }));

        server.releaseHeld();
        ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 7; }));
        server.releaseHeld();
        for (auto& call : calls) {
            const auto response = call->take();
            EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
        }
        spinFor(30);
        EXPECT_EQ(server.requestCount(), 7u);
        EXPECT_EQ(logger.count(QStringLiteral("retry 1")), 0);
        server.clearScripts();
    }
}

// A request waiting for a free connection still ends by its answer time: as an answer that never
// came, and without retiring the pool, whose connections are sound.
TEST_F(XHttpTest, ARequestWaitingForAFreeConnectionEndsByItsAnswerTime) {
    FakeClock clock;
    server.script("/api/slow", Reply::ok());
    server.delayAnswers("/api/slow", std::chrono::milliseconds(XHttpClient::connectTimeoutMs + 3000));
    std::vector<std::unique_ptr<Started<ApiResponse<Json>>>> six;
    std::vector<Json> bodies(7, Json::object());
    for (int i = 0; i < 6; ++i) {
        six.push_back(std::make_unique<Started<ApiResponse<Json>>>(XHttp::post<Json>(QStringLiteral("/slow"), bodies[std::size_t(i)])));
    }
    XHttpOptions shortAnswer;
    shortAnswer.receiveTimeoutMs = XHttpClient::connectTimeoutMs + 2000;
    Started<ApiResponse<Json>> seventh(XHttp::post<Json>(QStringLiteral("/slow"), bodies[6], shortAnswer));
    std::vector<qint64> limits(7, XHttpRequest::defaultReceiveTimeoutMs);
    limits.front() = XHttpClient::connectTimeoutMs;
    ASSERT_TRUE(spinUntil([&] { return server.requestCount() == 6 && clock.activeTimersDueIn() == limits; }));
    const QPointer<QNetworkAccessManager> pool = client->get()->manager();

    clock.advance(XHttpClient::connectTimeoutMs);
    spinFor(30);
    EXPECT_FALSE(seventh.done());
    clock.advance(2000);
    const auto response = seventh.take();
    EXPECT_TRUE(response.message().contains(QStringLiteral("[receiveTimeout]"))) << response.message().toStdString();
    EXPECT_EQ(client->get()->manager(), pool);
    server.releaseHeld();
    for (auto& call : six) {
        EXPECT_TRUE(call->take().isSuccess());
    }
    EXPECT_EQ(server.requestCount(), 6u);
}

#ifdef Q_OS_LINUX
// A request left in a pool that was retired (its connection attempt ran out) runs out in turn: the
// pool that took over stays in use, with the requests and connections it has.
TEST_F(XHttpTest, ARequestOfARetiredPoolRunningOutLeavesTheLivePoolInUse) {
    FakeClock clock;
    StalledListener stalled;
    spinFor(50);
    const QString address = QStringLiteral("http://127.0.0.1:%1/api/x").arg(stalled.port);
    Json first{{"n", 1}};
    Started<ApiResponse<Json>> connecting(XHttp::post<Json>(address, first));
    ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() == 1; }));
    clock.advance(3000);
    Json second{{"n", 2}};
    Started<ApiResponse<Json>> queued(XHttp::post<Json>(address, second));
    ASSERT_TRUE(spinUntil([&] { return clock.activeTimers() == 2; }));
    const QPointer<QNetworkAccessManager> firstPool = client->get()->manager();

    // The first attempt runs out: its pool is retired and a fresh one takes new requests.
    clock.advance(2000);
    ASSERT_TRUE(spinUntil([&] { return logger.count(QStringLiteral("retry 1 in 1000 ms")) == 1; }));
    const QPointer<QNetworkAccessManager> livePool = client->get()->manager();
    ASSERT_NE(livePool, firstPool);

    // The request still queued in the retired pool runs out too.
    clock.advance(3000);
    ASSERT_TRUE(spinUntil([&] { return logger.count(QStringLiteral("retry 1 in 1000 ms")) == 2; }));
    EXPECT_EQ(client->get()->manager(), livePool);
    EXPECT_TRUE(livePool);
}
#endif
