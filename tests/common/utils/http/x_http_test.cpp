// The signed HTTP client against the in-process loopback server.

#include "common/ui/toast/error_report.h"
#include "common/utils/config/app_env.h"
#include "common/utils/convert/json_depth.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/api_exception.h"
#include "common/utils/http/device_token.h"
#include "common/utils/http/http_failure.h"
#include "common/utils/http/persistent_cookie_jar.h"
#include "common/utils/http/session_expiry.h"
#include "common/utils/http/x_http.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/runtime/loading_indicator.h"
#include "tests/common/utils/http/http_test_support.h"
#include "tests/server/test_server.h"
#include "tests/support/env_scope.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using Json = nlohmann::ordered_json;
using qbtest::RecordedRequest;
using qbtest::Reply;
using qbtest::TestServer;

namespace {

bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

void spinFor(int ms) {
    spinUntil([] { return false; }, ms);
}

// A task started now and driven by the test's event loop (for tests that move a fake clock).
template <typename T>
class Started {
public:
    explicit Started(QCoro::Task<T> task) { testing_support::driveTask<T>(std::move(task), &_result, &_done, &_error); }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool done() const { return _done; }
    T take(int timeoutMs = 5000) {
        spinUntil([this] { return _done; }, timeoutMs);
        if (_error) {
            std::rethrow_exception(_error);
        }
        if (!_done) {
            throw std::runtime_error("task did not complete in time");
        }
        return std::move(*_result);
    }

private:
    std::optional<T> _result;
    bool _done = false;
    std::exception_ptr _error;
};

class TestGlobalVars : public AppGlobalVarsBase {};

// A plain picture of the given size, encoded.
QByteArray pictureBytes(QSize size, const char* format) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

QStringList stdToQ(const std::vector<std::string>& names) {
    QStringList out;
    for (const auto& n : names) {
        out << QString::fromStdString(n);
    }
    return out;
}

}  // namespace

class XHttpTest : public ::testing::Test {
protected:
    void SetUp() override {
        installProbeSerializers();
        ASSERT_TRUE(server.start());
        const QString root = QString::fromStdString(server.rootUrl());
        env.emplace(QStringLiteral("test"), root);
        _localeConfig = LocaleUtil::localeConfig();
        LocaleUtil::storeLocaleConfig(QStringLiteral("en"));
        LocaleMessages::setup(QStringLiteral("en"));
        toasts = RecordingToast::install();
        client.emplace(std::make_shared<XHttpClient>());
        overlayScope.emplace(overlay);
        connectivityScope.emplace(connectivity);
        eventBus().onMessage<QString>(XEvent::httpErrorCode, &eventContext,
                                      [this](const EventMessage<QString>& m) { errorCodes << m.data; });
        eventBus().onMessage<QString>(XEvent::httpSuccess, &eventContext,
                                      [this](const EventMessage<QString>& m) { successPaths << m.data; });
        loggerScope.emplace(&logger);
    }

    void TearDown() override {
        loggerScope.reset();
        // The client's connections go first, so the server never waits on one.
        client.reset();
        server.stop();
        connectivityScope.reset();
        overlayScope.reset();
        ServiceRegistry::instance().remove<ToastPresenter>(true);
        env.reset();
        LocaleUtil::storeLocaleConfig(_localeConfig);
    }

    // Lets the event bus deliver what the call fired.
    void flushEvents() { spinFor(20); }

    RecordedRequest onlyRequest() const {
        const auto all = server.requests();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? RecordedRequest() : all.front();
    }

    // A port on which nothing listens.
    static int closedPort() {
        TestServer probe;
        probe.start();
        const int port = probe.port();
        probe.stop();
        return port;
    }

    TestServer server;
    std::shared_ptr<RecordingToast> toasts;
    std::optional<ScopedService<XHttpClient>> client;
    std::shared_ptr<CountingOverlay> overlay = std::make_shared<CountingOverlay>();
    std::optional<ScopedService<LoadingIndicator>> overlayScope;
    std::shared_ptr<FakeConnectivity> connectivity =
        std::make_shared<FakeConnectivity>(QList<ConnectivityKind>{ConnectivityKind::ethernet});
    std::optional<ScopedService<NetworkConnectivity>> connectivityScope;
    QObject eventContext;
    QStringList errorCodes;
    QStringList successPaths;
    RecordingLogger logger;
    std::optional<ScopedService<AbstractLogger>> loggerScope;
    std::optional<EnvScope> env;

private:
    QString _localeConfig;
};

TEST_F(XHttpTest, GetWithQueryAddsCommonFieldsAfterTheCallersKeysAndVerifies) {
    for (const QString& token : {QString(), QStringLiteral("push-token-1")}) {
        SCOPED_TRACE(token.toStdString());
        server.clearRequests();
        std::optional<ScopedService<DeviceToken>> registered;
        if (!token.isEmpty()) {
            registered.emplace(std::make_shared<DeviceToken>(token));
        }
        server.script("/api/family/list", Reply::ok(Json{{"k", 1}}));
        // Values that a second encoding or a form decoder would change.
        Json query{{"zeta", "a+b c&d=e"}, {"alpha", "中文/?#"}, {"n", 5}, {"skip", nullptr}};
        const auto response = runTask(XHttp::get<Json>(QStringLiteral("/family/list"), &query));

        EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
        EXPECT_EQ(response.data(), (Json{{"k", 1}}));
        const RecordedRequest request = onlyRequest();
        EXPECT_TRUE(request.signatureValid) << request.target;
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.body.empty());
        QStringList expected{"zeta", "alpha", "n", "timestamp", "deviceSequence"};
        if (!token.isEmpty()) {
            expected << "deviceToken";
        }
        expected << "deviceType";
        EXPECT_EQ(stdToQ(request.queryNames()), expected);
        EXPECT_EQ(request.queryValue("zeta"), "a+b c&d=e");
        EXPECT_EQ(request.queryValue("alpha"), "中文/?#");
        EXPECT_EQ(request.queryValue("n"), "5");
        EXPECT_EQ(request.queryValue("deviceToken"), token.toStdString());
        EXPECT_NE(request.rawQuery.find("a%2Bb%20c%26d%3De"), std::string::npos) << request.rawQuery;
        const qint64 sent = std::stoll(request.queryValue("timestamp"));
        EXPECT_LE(std::abs(sent - QDateTime::currentSecsSinceEpoch()), 5);
        EXPECT_FALSE(request.queryValue("deviceSequence").empty());
        // The caller's map holds the common fields too.
        EXPECT_EQ(query["timestamp"], request.queryValue("timestamp"));
        EXPECT_TRUE(query.contains("deviceType"));
    }
    flushEvents();
    EXPECT_EQ(successPaths, QStringList({"/family/list", "/family/list"}));
    EXPECT_TRUE(errorCodes.isEmpty());
}

TEST_F(XHttpTest, GetWithoutQuerySendsNoCommonFields) {
    server.script("/api/allIcons", Reply::ok(Json::array({1, 2})));
    const auto response = runTask(XHttp::get<Json>(QStringLiteral("/allIcons")));
    EXPECT_TRUE(response.isSuccess());
    const RecordedRequest request = onlyRequest();
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(request.target, "/api/allIcons");
    EXPECT_TRUE(request.query.empty());
}

TEST_F(XHttpTest, PostSendsTheSignedMapWithTheFieldsAppended) {
    server.script("/api/user/profile/get", Reply::ok(Json{{"id", 9}, {"name", "Ann"}}));
    Json body{{"uid", 9}, {"note", "line\r\nbreak \"quoted\" 中"}, {"amount", "12.50"}};
    const auto response = runTask(XHttp::post<ProbeItem>(QStringLiteral("/user/profile/get"), body));

    ASSERT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
    EXPECT_EQ(response.data()->id(), 9);
    EXPECT_EQ(response.data()->name(), QStringLiteral("Ann"));
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_TRUE(request.signatureValid);
    EXPECT_EQ(request.header("content-type"), "application/json;charset=utf-8");
    // Sent exactly as signed: the compact text of the call's own copy of the map, with the fields
    // appended; the caller's map is left as it was.
    const Json sent = request.json();
    EXPECT_EQ(request.body, sent.dump());
    EXPECT_EQ(body.size(), 3u);
    QStringList keys;
    for (const auto& [key, value] : sent.items()) {
        keys << QString::fromStdString(key);
    }
    EXPECT_EQ(keys, QStringList({"uid", "note", "amount", "timestamp", "deviceSequence", "deviceType"}));
    EXPECT_EQ(sent["note"], "line\r\nbreak \"quoted\" 中");
}

TEST_F(XHttpTest, PostOfATemporaryMapAndAFieldKeepsItsPlace) {
    server.script("/api/x", Reply::ok());
    const auto response = runTask(XHttp::post<Json>(QStringLiteral("/x"), Json{{"timestamp", "old"}, {"a", 1}}));
    EXPECT_TRUE(response.isSuccess());
    const Json sent = onlyRequest().json();
    EXPECT_EQ(sent.begin().key(), "timestamp");
    EXPECT_NE(sent["timestamp"], "old");
    EXPECT_TRUE(onlyRequest().signatureValid);
}

TEST_F(XHttpTest, MultipartSignsItsTextFieldsOnly) {
    server.script("/api/image/upload", Reply::ok(Json{{"imageUrl", "http://img/1.png"}}));
    FormData form;
    form.addField(QStringLiteral("title"), QStringLiteral("票据 1+1"));
    form.addFile(QStringLiteral("file"), UploadFilePart{QStringLiteral("a.png"), QByteArray("\x89PNG\r\n\x1a\n-bytes", 13),
                                                        QStringLiteral("image/png")});
    form.addField(QStringLiteral("note"), QStringLiteral("n"));
    const auto response = runTask(XHttp::postMultiPartForm<Json>(QStringLiteral("/image/upload"), form));

    EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
    const RecordedRequest request = onlyRequest();
    EXPECT_TRUE(request.signatureValid);
    EXPECT_NE(request.header("content-type").find("multipart/form-data"), std::string::npos);
    QStringList names;
    for (const auto& part : request.parts) {
        names << QString::fromStdString(part.name);
    }
    EXPECT_EQ(names, QStringList({"title", "file", "note", "timestamp", "deviceSequence", "deviceType"}));
    EXPECT_EQ(request.parts[0].content, "票据 1+1");
    EXPECT_EQ(request.parts[1].filename, "a.png");
    EXPECT_EQ(request.parts[1].content, std::string("\x89PNG\r\n\x1a\n-bytes", 13));
    // The caller's form holds the fields too.
    EXPECT_EQ(form.fields().size(), 6);
}

TEST_F(XHttpTest, MultipartFromAFieldMapTurnsFilesAndBytesIntoFileParts) {
    server.script("/api/video/upload", Reply::ok());
    const SelectedFile selected(QStringLiteral("cover.png"), SelectedFileInit{{}, {}, pictureBytes(QSize(400, 200), "PNG"), {}, {}});

    QList<QPair<QString, QVariant>> fields{
        {QStringLiteral("familyId"), 12},
        {QStringLiteral("raw"), QByteArray("abc")},
        {QStringLiteral("file"), QVariant::fromValue(UploadFilePart{QStringLiteral("v.mp4"), "xyz", QStringLiteral("video/mp4")})},
        {QStringLiteral("cover"), QVariant::fromValue(selected)},
        {QStringLiteral("flag"), true},
    };
    const auto response = runTask(XHttp::postMultiPartForm2<Json>(QStringLiteral("/video/upload"), fields, 100));
    EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
    const RecordedRequest request = onlyRequest();
    EXPECT_TRUE(request.signatureValid);
    ASSERT_GE(request.parts.size(), 5u);
    EXPECT_EQ(request.parts[0].content, "12");
    EXPECT_FALSE(request.parts[0].isFile());
    EXPECT_TRUE(request.parts[1].isFile());
    EXPECT_EQ(request.parts[1].content, "abc");
    EXPECT_EQ(request.parts[2].filename, "v.mp4");
    EXPECT_EQ(request.parts[2].contentType, "video/mp4");
    EXPECT_EQ(request.parts[3].name, "cover");
    EXPECT_EQ(request.parts[3].filename, "cover.png");
    const QImage sent = QImage::fromData(QByteArray::fromStdString(request.parts[3].content));
    EXPECT_FALSE(sent.isNull());
    EXPECT_LE(sent.width(), 100);
    EXPECT_EQ(request.parts[4].content, "true");
}

TEST_F(XHttpTest, IdentityHeadersOnlyForASignedInUser) {
    struct Case {
        std::shared_ptr<UserProfileBase> profile;
        bool identity;
    };
    const std::vector<Case> cases = {
        {nullptr, false},
        {std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), false), false},
        {std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), true), true},
    };
    server.script("/api/p", Reply::ok());
    for (const Case& c : cases) {
        server.clearRequests();
        ScopedService<UserProfileBase> signedIn(c.profile);
        Json body = Json::object();
        ASSERT_TRUE(runTask(XHttp::post<Json>(QStringLiteral("/p"), body)).isSuccess());
        const RecordedRequest request = onlyRequest();
        EXPECT_EQ(request.hasHeader("token"), c.identity);
        EXPECT_EQ(request.hasHeader("uid"), c.identity);
        if (c.identity) {
            EXPECT_EQ(request.header("token"), "tok-42");
            EXPECT_EQ(request.header("uid"), "42");
        }
        EXPECT_TRUE(request.hasHeader("sign"));
        EXPECT_TRUE(request.hasHeader("locale"));
        EXPECT_TRUE(request.hasHeader("os"));
        EXPECT_TRUE(request.hasHeader("osver"));
        EXPECT_EQ(request.header("locale").size(), 2u);
    }
}

TEST_F(XHttpTest, AFullAddressToAnotherHostGetsNoIdentityHeaders) {
    TestServer foreign;
    ASSERT_TRUE(foreign.start());
    foreign.setVerifySignatures(false);
    foreign.script("/elsewhere", Reply::ok(Json("there")));
    ScopedService<UserProfileBase> signedIn(std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), true));

    const QString address = QString::fromStdString(foreign.rootUrl()) + QStringLiteral("/elsewhere");
    const auto response = runTask(XHttp::get<QString>(address));
    EXPECT_EQ(response.data(), QStringLiteral("there"));
    ASSERT_EQ(foreign.requestCount(), 1u);
    const RecordedRequest request = foreign.requests().front();
    EXPECT_FALSE(request.hasHeader("token"));
    EXPECT_FALSE(request.hasHeader("uid"));
    EXPECT_FALSE(request.hasHeader("sign"));
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(XHttpTest, PlainHttpToAHostThatIsNotLoopbackIsRefusedBeforeSending) {
    const auto response = runTask(XHttp::get<Json>(QStringLiteral("http://example.com/api/x")));
    EXPECT_FALSE(response.status());
    EXPECT_EQ(response.code(), QStringLiteral("-1000"));
    EXPECT_TRUE(toasts->shown.empty());
}

// The calls run on the registered client and its chain: another registration has its own steps and
// state, and every step sees the call start, each attempt, and the call's end.
TEST_F(XHttpTest, CallsRunOnTheRegisteredClientsChain) {
    struct Recorder : XHttpInterceptor {
        QStringList* seen;
        explicit Recorder(QStringList* seen) : seen(seen) {}
        void onCallStarted(XHttpCall& call) override { *seen << QStringLiteral("started ") + call.path; }
        void onRequest(XHttpRequest& request) override { *seen << QStringLiteral("request ") + request.method; }
        void onResponse(XHttpResponse& response) override {
            *seen << QStringLiteral("response %1").arg(response.statusCode);
        }
        void onCallFinished(XHttpCall& call, const ApiResponseBase& result) override {
            *seen << QStringLiteral("finished %1 %2").arg(int(call.end)).arg(result.code());
        }
    };
    QStringList seen;
    auto own = std::make_shared<XHttpClient>();
    own->addInterceptor(std::make_unique<Recorder>(&seen));
    server.script("/api/chain", Reply::fail(10001, "no"));
    {
        ScopedService<XHttpClient> registered(own);
        EXPECT_EQ(XHttp::httpClient(), own);
        Json body = Json::object();
        runTask(XHttp::post<Json>(QStringLiteral("/chain"), body));
    }
    EXPECT_EQ(seen, QStringList({"started /chain", "request POST", "response 200",
                                 QStringLiteral("finished %1 10001").arg(int(XHttpCallEnd::envelope))}));
    EXPECT_TRUE(toasts->shown.empty());

    runTask(XHttp::get<Json>(QStringLiteral("/chain")));
    EXPECT_EQ(seen.size(), 4);
    EXPECT_NE(XHttp::httpClient(), own);
}

TEST_F(XHttpTest, NonOkSuccessStatusAndEmptyBodyAreHttpStatusFailures) {
    struct Case {
        Reply reply;
        QString message;
    };
    const std::vector<Case> cases = {
        {Reply::status(204), QStringLiteral("HTTP Status Code 204")},
        {Reply::raw(202, "{\"status\":true}", "application/json"), QStringLiteral("HTTP Status Code 202")},
        {Reply::raw(200, ""), QStringLiteral("HTTP Status Code 200")},
    };
    for (const Case& c : cases) {
        server.script("/api/s", c.reply);
        const auto response = runTask(XHttp::get<Json>(QStringLiteral("/s")));
        EXPECT_FALSE(response.status());
        EXPECT_EQ(response.code(), QStringLiteral("-101"));
        EXPECT_EQ(response.message(), c.message);
        // Not worth a toast, at the caller either.
        EXPECT_TRUE(ErrorReport::show(response));
    }
    flushEvents();
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(errorCodes.isEmpty());
    EXPECT_TRUE(successPaths.isEmpty());
}

// The call only answers; the caller that started it shows the failure once, and only then is its code
// posted (an expired sign-in is told to its owner by the call itself, below).
TEST_F(XHttpTest, AFailedEnvelopeIsShownAndPostedOnlyByTheCaller) {
    server.script("/api/pay", Reply::fail(10005, "token expired"));
    Json body = Json::object();
    const auto failed = runTask(XHttp::post<Json>(QStringLiteral("/pay"), body));
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("[10005]: token expired"));
    EXPECT_FALSE(failed.isLocal());
    flushEvents();
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(errorCodes.isEmpty());
    EXPECT_TRUE(successPaths.isEmpty());

    EXPECT_TRUE(ErrorReport::show(failed));
    flushEvents();
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, QStringLiteral("[10005]: token expired"));
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
    EXPECT_EQ(errorCodes, QStringList({"10005"}));
}

// Whoever made a call and whether or not anyone shows its failure, a refusal for an expired sign-in
// is told to the owner of the sign-in with the token the call went with; a call without a token and
// any other refusal tell nobody.
TEST_F(XHttpTest, AnExpiredSignInIsToldWhicheverCallMetIt) {
    struct Owner : SessionExpiry {
        void sessionExpired(const QString& token) override { tokens.append(token); }
        QStringList tokens;
    } owner;
    ScopedService<SessionExpiry> registered(&owner);
    struct Case {
        const char* name;
        Reply reply;
        bool signedIn;
        QStringList told;
    };
    const Case cases[] = {
        {"the expired code", Reply::fail(10005, "token expired"), true, {"tok-42"}},
        {"the expired-token text", Reply::fail(500, "JWT String argument cannot be null or empty"), true, {"tok-42"}},
        {"signed out", Reply::fail(10005, "token expired"), false, {}},
        {"another code", Reply::fail(40001, "no"), true, {}},
        {"a success", Reply::ok(), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner.tokens.clear();
        ScopedService<UserProfileBase> profile(std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), c.signedIn));
        server.script("/api/quiet", c.reply);
        Json body = Json::object();
        runTask(XHttp::post<Json>(QStringLiteral("/quiet"), body));
        flushEvents();
        EXPECT_EQ(owner.tokens, c.told);
    }
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(XHttpTest, AnExpiredTokenMessageIsTranslated) {
    server.script("/api/me", Reply::fail(500, "JWT String argument cannot be null or empty"));
    const auto response = runTask(XHttp::get<Json>(QStringLiteral("/me")));
    EXPECT_TRUE(response.testErrorCode(ApiErrorCode::tokenExpired()));
    EXPECT_TRUE(toasts->shown.empty());
    ErrorReport::show(response);
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, QStringLiteral("Token expired. Relogin please."));
}

TEST_F(XHttpTest, UnreadablePayloadsAreOtherErrorsWithoutToastOrEvent) {
    server.script("/api/bad", Reply::ok(Json{{"id", "not a number"}}));
    const auto misfit = runTask(XHttp::get<ProbeItem>(QStringLiteral("/bad")));
    EXPECT_EQ(misfit.code(), QStringLiteral("-1000"));
    EXPECT_TRUE(misfit.message().contains(QStringLiteral("Deserializing to 'ProbeItem' failed")))
        << misfit.message().toStdString();

    server.script("/api/text", Reply::raw(200, "<html>oops</html>", "text/html"));
    EXPECT_EQ(runTask(XHttp::get<Json>(QStringLiteral("/text"))).code(), QStringLiteral("-1000"));
    flushEvents();
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(errorCodes.isEmpty());
}

TEST_F(XHttpTest, ListCallsReadEveryElement) {
    server.script("/api/family/invitedRecord", Reply::ok(Json::parse(R"([{"id": 1}, {"id": 2, "name": "b"}])")));
    server.script("/api/chat/message/list", Reply::ok(Json::parse(R"([{"id": 3}])")));
    auto list = runTask(XHttp::getList<ProbeItem>(QStringLiteral("/family/invitedRecord")));
    ASSERT_TRUE(list.data().has_value());
    ASSERT_EQ(list.data()->size(), 2);
    EXPECT_EQ(list.data()->at(1).name(), QStringLiteral("b"));

    TestGlobalVars vars;
    vars.changeAppLifeStage(AppLifeStage::homeShowed);
    Json body = Json::object();
    auto posted = runTask(XHttp::postList<ProbeItem>(QStringLiteral("/chat/message/list"), body));
    ASSERT_TRUE(posted.data().has_value());
    EXPECT_EQ(posted.data()->at(0).id(), 3);
    // The list post never shows the loading overlay, even on the home screen.
    EXPECT_EQ(overlay->shown, 0);
}

// A call shows the loading overlay only when the screen that started it asks, whatever the stage of
// start-up; a screen's whole operation asks once (`during`), with its calls inside.
TEST_F(XHttpTest, LoadingOverlayOnlyWhenAsked) {
    server.script("/api/l", Reply::ok());
    auto call = [](XHttpOptions options = {}) { return XHttp::get<Json>(QStringLiteral("/l"), nullptr, options); };

    TestGlobalVars vars;
    for (AppLifeStage stage : {AppLifeStage::showSplash, AppLifeStage::dataLoading, AppLifeStage::gotoHome}) {
        vars.changeAppLifeStage(stage);
        runTask(call());
    }
    EXPECT_EQ(overlay->shown, 0);
    runTask(call(XHttpOptions{true}));
    EXPECT_EQ(overlay->shown, 1);
    EXPECT_EQ(overlay->hidden, 1);

    // Hidden on failure as well.
    server.script("/api/l", Reply::status(404));
    runTask(call(XHttpOptions{true}));
    EXPECT_EQ(overlay->shown, 2);
    EXPECT_EQ(overlay->hidden, 2);

    // An operation of two calls, one of them asking on its own: one overlay, up until the operation ends.
    auto operation = [&]() -> QCoro::Task<int> {
        co_await call(XHttpOptions{true});
        EXPECT_EQ(overlay->hidden, 2);
        co_await call();
        co_return 7;
    };
    EXPECT_EQ(runTask(LoadingIndicator::during(operation())), 7);
    EXPECT_EQ(overlay->shown, 3);
    EXPECT_EQ(overlay->hidden, 3);
}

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
    EXPECT_TRUE(errorCodes.isEmpty());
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

TEST_F(XHttpTest, CookiesSurviveRecreatingTheClient) {
    QDir(PersistentCookieJar::defaultFolder()).removeRecursively();
    XHttp::init();
    server.script("/api/login", Reply::ok().withCookie("sid=abc123; Path=/; Max-Age=3600; HttpOnly"));
    server.script("/api/after", Reply::ok());
    ASSERT_TRUE(runTask(XHttp::get<Json>(QStringLiteral("/login"))).isSuccess());
    EXPECT_TRUE(server.requests().front().cookies.empty());

    client.emplace(std::make_shared<XHttpClient>());
    XHttp::init();
    ASSERT_TRUE(runTask(XHttp::get<Json>(QStringLiteral("/after"))).isSuccess());
    const auto requests = server.requestsTo("/api/after");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().cookie("sid"), "abc123");

    const auto othersMayTouch = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileInfo file(QDir(PersistentCookieJar::defaultFolder()).filePath(QStringLiteral("cookies.json")));
    ASSERT_TRUE(file.exists());
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(file.permissions() & othersMayTouch);
    EXPECT_FALSE(QFileInfo(PersistentCookieJar::defaultFolder()).permissions() & othersMayTouch);
    // The sign-in cookie is not left in a file anyone else could read, and the folder is per user.
    EXPECT_TRUE(PersistentCookieJar::defaultFolder().endsWith(QStringLiteral("/.cookies/")));
    client.reset();
    QDir(PersistentCookieJar::defaultFolder()).removeRecursively();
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
    auto sent = [&](qsizetype count) {
        // The request is complete at the server, and the client has started waiting for the answer.
        return spinUntil([&] { return silent.requests.size() == count && clock.activeTimers() == 1; });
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
    ASSERT_TRUE(spinUntil([&] { return silent.requests.size() >= 4 && clock.activeTimers() == 1; }));
    EXPECT_EQ(silent.requests.size(), 4);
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
    ASSERT_TRUE(spinUntil([&] { return silent.requests.size() == 5; }));
    spinFor(30);
    clock.advance(10 * 60 * 1000);
    spinFor(30);
    EXPECT_FALSE(stream.done());
    silent.dropConnections();
    EXPECT_TRUE(stream.take().message().contains(QStringLiteral("Connection closed")));
    EXPECT_EQ(silent.requests.size(), 5);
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

// The upload is sized by width alone: a tall photo keeps its full width.
TEST_F(XHttpTest, AnUploadedPhotoIsResizedByWidthOnly) {
    server.script("/api/image/upload", Reply::ok());
    const SelectedFile selected(QStringLiteral("photo.jpg"),
                                SelectedFileInit{{}, {}, pictureBytes(QSize(3024, 4032), "JPEG"), {}, {}});

    QList<QPair<QString, QVariant>> fields{{QStringLiteral("file"), QVariant::fromValue(selected)}};
    const auto response = runTask(XHttp::postMultiPartForm2<Json>(QStringLiteral("/image/upload"), fields));
    ASSERT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
    const RecordedRequest request = onlyRequest();
    ASSERT_FALSE(request.parts.empty());
    const QImage sent = QImage::fromData(QByteArray::fromStdString(request.parts[0].content));
    EXPECT_EQ(sent.size(), QSize(1200, 1600));
}

// Server text nesting deeper than the limit is refused before it is parsed; up to the limit it is read,
// its text form included.
TEST_F(XHttpTest, AnEnvelopeNestedPastTheLimitIsRefused) {
    auto envelopeWithData = [](int dataDepth) {
        return "{\"status\":true,\"code\":0,\"data\":" + std::string(std::size_t(dataDepth), '[') +
               std::string(std::size_t(dataDepth), ']') + "}";
    };
    // The envelope itself is one level.
    server.script("/api/deep", Reply::raw(200, envelopeWithData(kMaxJsonDepth - 1), "application/json"));
    const auto atLimit = runTask(XHttp::get<QString>(QStringLiteral("/deep")));
    ASSERT_TRUE(atLimit.isSuccess()) << atLimit.errorMessage().toStdString();
    EXPECT_EQ(atLimit.data()->size(), 2 * (kMaxJsonDepth - 1));

    for (int dataDepth : {kMaxJsonDepth, 3000}) {
        SCOPED_TRACE(dataDepth);
        server.script("/api/deep", Reply::raw(200, envelopeWithData(dataDepth), "application/json"));
        const auto refused = runTask(XHttp::get<QString>(QStringLiteral("/deep")));
        EXPECT_FALSE(refused.status());
        EXPECT_EQ(refused.code(), QStringLiteral("-1000"));
        EXPECT_EQ(refused.message(), QStringLiteral("FormatException: the answer nests deeper than 256 levels"));
    }
    flushEvents();
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(errorCodes.isEmpty());
}

// What the client makes of a failure is the same Chinese text whatever the interface's language.
TEST(ApiExceptionTest, FailuresAreWordedInChineseInBothLanguages) {
    struct Case {
        HttpFailureKind kind;
        std::optional<int> status;
        const char* text;
    };
    const std::vector<Case> cases = {
        {HttpFailureKind::badResponse, 400, "400请求语法错误"},
        {HttpFailureKind::badResponse, 401, "401没有权限"},
        {HttpFailureKind::badResponse, 404, "404无法连接服务器"},
        {HttpFailureKind::badResponse, 503, "503服务器挂了"},
        {HttpFailureKind::badResponse, std::nullopt, "-1未知错误"},
        {HttpFailureKind::connectionTimeout, std::nullopt, "-1连接超时"},
        {HttpFailureKind::receiveTimeout, std::nullopt, "-1响应超时"},
    };
    for (const Case& c : cases) {
        HttpFailure failure;
        failure.kind = c.kind;
        failure.statusCode = c.status;
        SCOPED_TRACE(c.text);
        for (const char* language : {"zh", "en"}) {
            LanguageScope scope(QString::fromLatin1(language));
            EXPECT_EQ(ApiException::create(failure)->toString(), QString::fromUtf8(c.text)) << language;
        }
    }
}

#ifdef Q_OS_LINUX
// A listener whose accept queue is full: further connection attempts hang in the SYN stage.
class StalledListener {
public:
    StalledListener() {
        _listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(_listener, 0);
        socklen_t length = sizeof address;
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            _fillers.push_back(fd);
        }
    }
    ~StalledListener() {
        for (int fd : _fillers) {
            ::close(fd);
        }
        ::close(_listener);
    }
    int port = 0;

private:
    int _listener = -1;
    std::vector<int> _fillers;
};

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
        EXPECT_TRUE(toasts->shown.empty());
    }
}
#endif
