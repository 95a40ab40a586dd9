// How the signed HTTP client answers a failure: typed results the caller shows once, every failed
// envelope posted on the bus, unreadable payloads, the loading overlay and the words of a failure.

#include "common/ui/toast/error_report.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/json_depth.h"
#include "common/utils/http/api_exception.h"
#include "common/utils/http/http_failure.h"
#include "tests/common/utils/http/x_http_fixture.h"
#include "tests/support/language_scope.h"

#include <gtest/gtest.h>

namespace {

class TestGlobalVars : public AppGlobalVarsBase {};

}  // namespace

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
    EXPECT_TRUE(successPaths.isEmpty());
}

// The call only answers; the caller that started it shows the failure once (the failed code goes on
// the bus, below).
TEST_F(XHttpTest, AFailedEnvelopeIsShownOnlyByTheCaller) {
    server.script("/api/pay", Reply::fail(10005, "token expired"));
    Json body = Json::object();
    const auto failed = runTask(XHttp::post<Json>(QStringLiteral("/pay"), body));
    EXPECT_EQ(failed.errorMessage(), QStringLiteral("[10005]: token expired"));
    EXPECT_FALSE(failed.isLocal());
    flushEvents();
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(successPaths.isEmpty());

    EXPECT_TRUE(ErrorReport::show(failed));
    flushEvents();
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].text, QStringLiteral("[10005]: token expired"));
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
}

// Whoever made a call and whether or not anyone shows its failure, every failed envelope posts its
// code on the bus, with its message and the token the call went with (where the owner of the sign-in
// hears of an expired one); a success, a failure without an envelope and a call of nobody signed in
// post no token.
TEST_F(XHttpTest, EveryFailedEnvelopePostsItsCodeOnTheBus) {
    QList<HttpErrorCode> posted;
    eventBus().onMessage<XEvent::httpErrorCode>(&eventContext,
                                                [&](const EventMessage<HttpErrorCode>& m) { posted << m.data; });
    struct Case {
        const char* name;
        Reply reply;
        bool signedIn;
        QList<HttpErrorCode> posted;
    };
    const QString expiredText = QStringLiteral("JWT String argument cannot be null or empty");
    const Case cases[] = {
        {"the expired code", Reply::fail(10005, "token expired"), true, {{"10005", "token expired", "tok-42"}}},
        {"the expired-token text", Reply::fail(500, expiredText.toStdString()), true, {{"500", expiredText, "tok-42"}}},
        {"signed out", Reply::fail(10005, "token expired"), false, {{"10005", "token expired", ""}}},
        {"another code", Reply::fail(40001, "no"), true, {{"40001", "no", "tok-42"}}},
        {"a success", Reply::ok(), true, {}},
        {"no envelope", Reply::status(500), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        posted.clear();
        ScopedService<UserProfileBase> profile(std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), c.signedIn));
        server.script("/api/quiet", c.reply);
        Json body = Json::object();
        runTask(XHttp::post<Json>(QStringLiteral("/quiet"), body));
        flushEvents();
        EXPECT_EQ(posted, c.posted);
    }
    EXPECT_TRUE(toasts->shown.empty());
    // The bus logs the code, never the token.
    EXPECT_EQ(logger.count(QStringLiteral("tok-42")), 0);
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
