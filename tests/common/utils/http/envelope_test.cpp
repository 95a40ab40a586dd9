// The response envelope, the payload readers, the classified failures and the retry rule, without
// a network.

#include "common/utils/convert/json_depth.h"
#include "common/utils/http/api_exception.h"
#include "common/utils/http/api_response.h"
#include "common/utils/http/error_interceptor.h"
#include "common/utils/http/http_failure.h"
#include "common/utils/http/retry_step.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/common/utils/http/http_test_support.h"
#include "tests/support/task_runner.h"

#include <QSize>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// Converts the data to plain JSON, so the envelope tests do not depend on any registered record
// serializer.
ApiResponse<Json> readEnvelope(const Json& envelope) {
    return ApiResponse<Json>::fromEnvelope(envelope, &bvConvert<Json>);
}

}  // namespace

TEST(ApiResponseTest, ReadsEnvelopesLeniently) {
    struct Case {
        const char* envelope;
        bool status;
        const char* code;
        const char* message;
        std::optional<ApiResponsePage> page;
    };
    // Each member is read by its own lenient rule. The status accepts true, the word in any case,
    // and 1; "yes" is false. The code becomes a whole number in text form, so 7.9 gives "7", while
    // a missing or unreadable one gives "-1". An empty page object yields a page of zeros, but a
    // page that is no object yields none.
    const std::vector<Case> cases = {
        {R"({"status": true, "code": 0, "data": null})", true, "0", "", std::nullopt},
        {R"({"status": "true", "code": "10005"})", true, "10005", "", std::nullopt},
        {R"({"status": "TRUE", "code": 7.9, "message": "m"})", true, "7", "m", std::nullopt},
        {R"({})", false, "-1", "", std::nullopt},
        {R"({"status": null, "code": null, "message": null})", false, "-1", "", std::nullopt},
        {R"({"status": 1, "code": "abc", "message": 5})", true, "-1", "5", std::nullopt},
        {R"({"status": "yes", "code": 3})", false, "3", "", std::nullopt},
        {R"([1, 2])", false, "-1", "", std::nullopt},
        {R"({"status": true, "code": 0, "page": {"pageNum": "2", "pageSize": 20, "total": 41.0}})", true, "0", "",
         ApiResponsePage{2, 20, 41, 0}},
        {R"({"status": true, "code": 0, "page": {}})", true, "0", "", ApiResponsePage{0, 0, 0, 0}},
        {R"({"status": true, "code": 0, "page": "1"})", true, "0", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.envelope);
        const auto response = readEnvelope(Json::parse(c.envelope));
        EXPECT_EQ(response.status(), c.status);
        // Success follows the status alone: the second case carries the code 10005 and still
        // counts as a success.
        EXPECT_EQ(response.isSuccess(), c.status);
        EXPECT_EQ(response.isError(), !c.status);
        EXPECT_EQ(response.code(), QString::fromLatin1(c.code));
        EXPECT_EQ(response.message(), QString::fromLatin1(c.message));
        EXPECT_EQ(response.page(), c.page);
    }
}

TEST(ApiResponseTest, KeepsRawDataAndConvertsData) {
    // The converted data and the raw value are kept side by side: the number 5 is offered as the
    // text "5", while rawData still holds the number.
    const auto response = ApiResponse<QString>::fromEnvelope(Json::parse(R"({"status": true, "code": 0, "data": 5})"),
                                                             &bvConvert<QString>);
    EXPECT_EQ(response.data(), QStringLiteral("5"));
    EXPECT_EQ(response.rawData(), Json(5));

    const auto empty = readEnvelope(Json::parse(R"({"status": true, "code": 0})"));
    // A missing data member is no error; the converted value is simply absent and the raw one is
    // JSON null.
    EXPECT_FALSE(empty.data().has_value());
    EXPECT_TRUE(empty.rawData().is_null());
}

// Copying or converting `data` recurses once per level: the reader itself refuses what nests too
// deep, whoever hands it the envelope.
TEST(ApiResponseTest, AnEnvelopeNestingTooDeepIsAFailureNotACrash) {
    // Puts the given number of nested arrays into an otherwise good envelope, so a refusal can
    // only come from the depth. The parser of the JSON library keeps its own stack, so even 100000
    // levels can be built here.
    auto envelopeWithDataOf = [](int depth) {
        Json envelope = Json::parse(R"({"status": true, "code": 0, "message": "ok"})");
        envelope["data"] = Json::parse(std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'));
        return envelope;
    };
    // The envelope is the first level.
    const auto atLimit = readEnvelope(envelopeWithDataOf(kMaxJsonDepth - 1));
    // With the limit of 256, the data has 255 levels and the envelope adds one, which is just
    // allowed.
    EXPECT_TRUE(atLimit.status());
    ASSERT_TRUE(atLimit.data().has_value());
    EXPECT_TRUE(atLimit.data()->is_array());
    // The first depth is one level too many, 257 with the envelope; the other two are deep enough
    // to exhaust the stack if something recursed before the check.
    for (const int depth : {kMaxJsonDepth, 10000, 100000}) {
        SCOPED_TRACE(depth);
        const auto refused = readEnvelope(envelopeWithDataOf(depth));
        EXPECT_FALSE(refused.status());
        // The refusal comes back as an ordinary failed response and not as an exception, so a
        // caller handles it like any other error. Neither form of the data is handed out.
        EXPECT_EQ(refused.code(), ApiErrorCode::otherError());
        EXPECT_EQ(refused.message(), QStringLiteral("FormatException: the answer nests deeper than 256 levels"));
        EXPECT_FALSE(refused.data().has_value());
        EXPECT_TRUE(refused.rawData().is_null());
    }
    // Any member counts, not only `data`.
    Json deepMessage = envelopeWithDataOf(1);
    // The data is a single empty array here, so only the message can break the limit.
    deepMessage["message"] = Json::parse(std::string(10000, '[') + std::string(10000, ']'));
    EXPECT_FALSE(readEnvelope(deepMessage).status());
}

TEST(ApiResponseTest, ErrorMessageAndFailed) {
    // The error text joins code and message as "[code]: message" and is empty for a successful
    // response, whatever message that carries.
    EXPECT_EQ(ApiResponse<Json>(false, QStringLiteral("-101"), QStringLiteral("HTTP Status Code 204")).errorMessage(),
              QStringLiteral("[-101]: HTTP Status Code 204"));
    EXPECT_EQ(ApiResponse<Json>(true, QStringLiteral("0"), QStringLiteral("ok")).errorMessage(), QString());

    // A response failed without details has the same code and message as an unreadable envelope:
    // "-1" and an empty text.
    const auto refused = ApiResponse<Json>::failed();
    EXPECT_FALSE(refused.status());
    EXPECT_EQ(refused.code(), QStringLiteral("-1"));
    EXPECT_EQ(refused.message(), QString());
}

TEST(ApiResponseTest, TestErrorCodeKnowsTheExpiredSignIn) {
    struct Case {
        bool status;
        const char* code;
        const char* message;
        bool expected;
    };
    // An expired sign-in is recognised by the code 10005 or by the full phrase anywhere in the
    // message, in any letter case. Part of the phrase is not enough, and a successful response
    // does not match even when code and phrase are both there.
    const std::vector<Case> cases = {
        {false, "10005", "anything", true},
        {false, "-1000", "JWT String Argument Cannot Be NULL or empty", true},
        {false, "500", "server: jwt string argument cannot be null or empty.", true},
        {false, "1", "jwt string argument", false},
        {false, "10006", "other", false},
        {true, "10005", "jwt String argument cannot be null or empty", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ApiResponse<Json> response(c.status, QString::fromLatin1(c.code), QString::fromLatin1(c.message));
        EXPECT_EQ(response.testErrorCode(ApiErrorCode::tokenExpired()), c.expected);
    }
}

TEST(ApiExceptionTest, CreateClassifiesByKindAndStatus) {
    // Names the exception class a case expects; api means the base class and neither of the two
    // subclasses.
    enum class Type { api, badRequest, unauthorised };
    struct Case {
        HttpFailureKind kind;
        std::optional<int> status;
        Type type;
        int code;
        QString message;
    };
    // Time-outs have fixed texts and the code -1. For a bad response the status picks the text; a
    // status without a text of its own, such as 418, falls back to the server's status text, and
    // no status at all gives the unknown error. The remaining kinds keep the failure's own
    // message.
    const std::vector<Case> cases = {
        {HttpFailureKind::connectionTimeout, {}, Type::badRequest, -1, QStringLiteral("连接超时")},
        {HttpFailureKind::sendTimeout, {}, Type::badRequest, -1, QStringLiteral("请求超时")},
        {HttpFailureKind::receiveTimeout, {}, Type::badRequest, -1, QStringLiteral("响应超时")},
        {HttpFailureKind::badResponse, 400, Type::badRequest, 400, QStringLiteral("请求语法错误")},
        {HttpFailureKind::badResponse, 401, Type::unauthorised, 401, QStringLiteral("没有权限")},
        {HttpFailureKind::badResponse, 403, Type::unauthorised, 403, QStringLiteral("服务器拒绝执行")},
        {HttpFailureKind::badResponse, 404, Type::unauthorised, 404, QStringLiteral("无法连接服务器")},
        {HttpFailureKind::badResponse, 405, Type::unauthorised, 405, QStringLiteral("请求方法被禁止")},
        {HttpFailureKind::badResponse, 500, Type::unauthorised, 500, QStringLiteral("服务器内部错误")},
        {HttpFailureKind::badResponse, 502, Type::unauthorised, 502, QStringLiteral("无效的请求")},
        {HttpFailureKind::badResponse, 503, Type::unauthorised, 503, QStringLiteral("服务器挂了")},
        {HttpFailureKind::badResponse, 505, Type::unauthorised, 505, QStringLiteral("不支持HTTP协议请求")},
        {HttpFailureKind::badResponse, 418, Type::api, 418, QStringLiteral("I'm a teapot")},
        {HttpFailureKind::badResponse, std::nullopt, Type::api, -1, QStringLiteral("未知错误")},
        {HttpFailureKind::badCertificate, {}, Type::api, -1, QStringLiteral("the message")},
        {HttpFailureKind::cancel, {}, Type::api, -1, QStringLiteral("the message")},
        {HttpFailureKind::connectionError, {}, Type::api, -1, QStringLiteral("the message")},
        {HttpFailureKind::unknown, {}, Type::api, -1, QStringLiteral("the message")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(httpFailureKindName(c.kind).toStdString() + " " + std::to_string(c.status.value_or(0)));
        HttpFailure failure;
        failure.kind = c.kind;
        // The message and the status text are both set in each case and differ, so the result
        // shows which of the two was used.
        failure.message = QStringLiteral("the message");
        failure.statusCode = c.status;
        failure.statusText = QStringLiteral("I'm a teapot");
        const auto exception = ApiException::create(failure);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(exception->code(), c.code);
        EXPECT_EQ(exception->message(), c.message);
        // The check goes both ways: the cast has to succeed for the expected class and fail for
        // the others, which also catches a base case that comes back as a subclass.
        EXPECT_EQ(dynamic_cast<BadRequestException*>(exception.get()) != nullptr, c.type == Type::badRequest);
        EXPECT_EQ(dynamic_cast<UnauthorisedException*>(exception.get()) != nullptr, c.type == Type::unauthorised);
        // Code and message are joined with nothing in between, so 404 reads "404无法连接服务器".
        EXPECT_EQ(exception->toString(), QString::number(c.code) + c.message);
    }
}

TEST(ApiExceptionTest, EmptyMessageStaysEmpty) {
    HttpFailure failure;
    failure.kind = HttpFailureKind::cancel;
    EXPECT_EQ(ApiException::create(failure)->toString(), QStringLiteral("-1"));
}

// Runs failures through the error interceptor under a connectivity chosen by the test, so the
// outcome does not depend on the network of the machine.
class ErrorInterceptorTest : public ::testing::Test {
protected:
    // The fake connectivity has to be registered before onError runs and stay until runTask
    // returns its result; it is taken back when this method ends, so one case cannot affect the
    // next.
    HttpFailure intercept(QList<ConnectivityKind> kinds, HttpFailure failure) {
        ScopedService<NetworkConnectivity> connectivity(std::make_shared<FakeConnectivity>(std::move(kinds)));
        ErrorInterceptor interceptor;
        return runTask(interceptor.onError(std::move(failure)));
    }

    // Builds the one kind the interceptor rewrites. The socket error is optional because its
    // presence decides, when offline, which field receives the new text.
    static HttpFailure unclassified(std::optional<QString> socketError) {
        HttpFailure failure;
        failure.kind = HttpFailureKind::unknown;
        failure.message = QStringLiteral("Connection reset by peer");
        failure.socketError = std::move(socketError);
        return failure;
    }
};

TEST_F(ErrorInterceptorTest, RewritesAnUnclassifiedFailureByConnectivity) {
    const QString reset = QStringLiteral("Connection reset by peer");
    struct Case {
        QList<ConnectivityKind> kinds;
        std::optional<QString> socketError;
        QString message;
        std::optional<QString> socketAfter;
    };
    const std::vector<Case> cases = {
        // Online: whatever the cause, the network is said to be unusable.
        {{ConnectivityKind::wifi}, QStringLiteral("os error"), QStringLiteral("当前网络不可用，请检查您的网络"),
         QStringLiteral("os error")},
        {{ConnectivityKind::none, ConnectivityKind::ethernet}, std::nullopt,
         QStringLiteral("当前网络不可用，请检查您的网络"), std::nullopt},
        // Offline with a socket-level cause: the cause says so, the message stays.
        {{ConnectivityKind::none}, QStringLiteral("os error"), reset, QStringLiteral("当前无网络，请连接网络")},
        {{}, QStringLiteral("os error"), reset, QStringLiteral("当前无网络，请连接网络")},
        // Offline without a socket-level cause: rewritten as online.
        {{ConnectivityKind::none}, std::nullopt, QStringLiteral("当前网络不可用，请检查您的网络"), std::nullopt},
    };
    for (const Case& c : cases) {
        const HttpFailure out = intercept(c.kinds, unclassified(c.socketError));
        // The kind changes in each of these cases, also where the message stays as it was.
        EXPECT_EQ(out.kind, HttpFailureKind::connectionError);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.socketError, c.socketAfter);
        ASSERT_NE(out.exception, nullptr);
        // The exception is made from the message as it stands after rewriting. For the offline
        // cases with a socket cause it therefore carries the original "Connection reset by peer",
        // while the hint to connect is found in the socket error only.
        EXPECT_EQ(out.exception->toString(), QStringLiteral("-1") + c.message);
        EXPECT_TRUE(out.toString().contains(QStringLiteral("connectionError")));
    }
}

TEST_F(ErrorInterceptorTest, ClassifiesOtherKindsWithoutRewriting) {
    HttpFailure failure;
    failure.kind = HttpFailureKind::badResponse;
    failure.message = QStringLiteral("HTTP status error 404");
    failure.statusCode = 404;
    // Offline on purpose: a failure that already has a kind must come out with the same kind and
    // message, whatever the connectivity says.
    const HttpFailure out = intercept({ConnectivityKind::none}, failure);
    EXPECT_EQ(out.kind, HttpFailureKind::badResponse);
    EXPECT_EQ(out.message, failure.message);
    EXPECT_EQ(out.exception->code(), 404);
    // The readable text for the status is found in the attached exception and shows up through
    // toString; the message itself is left alone.
    EXPECT_TRUE(out.toString().contains(QStringLiteral("404无法连接服务器")));
}

TEST_F(ErrorInterceptorTest, IsConnectedNeedsAKindOtherThanNone) {
    // An empty list counts as offline, just like a list with none only. One other kind is enough
    // to be online, even next to none.
    const std::vector<std::pair<QList<ConnectivityKind>, bool>> cases = {
        {{}, false},
        {{ConnectivityKind::none}, false},
        {{ConnectivityKind::mobile}, true},
        {{ConnectivityKind::none, ConnectivityKind::other}, true},
    };
    for (const auto& [kinds, expected] : cases) {
        ScopedService<NetworkConnectivity> connectivity(std::make_shared<FakeConnectivity>(kinds));
        EXPECT_EQ(runTask(ErrorInterceptor::isConnected()), expected);
    }
}

TEST(HttpFailureTest, SocketLevelErrorsComeUnclassifiedWithTheirCause) {
    struct Case {
        QNetworkReply::NetworkError error;
        HttpFailureKind kind;
        const char* cause;  // nullptr: no socket-level cause
        bool notSent;
    };
    // The cause is a fixed text for each error and not the text from Qt, except that a failed
    // lookup names the host. notSent is set where no connection came about. A host that closes the
    // connection may already have taken the request, so it stays false there. Cancelling and
    // certificate errors have kinds of their own and no socket cause.
    const std::vector<Case> cases = {
        {QNetworkReply::ConnectionRefusedError, HttpFailureKind::unknown, "Connection refused", true},
        {QNetworkReply::HostNotFoundError, HttpFailureKind::unknown, "Failed host lookup: 'api.example'", true},
        {QNetworkReply::RemoteHostClosedError, HttpFailureKind::unknown,
         "Connection closed before full response was received", false},
        {QNetworkReply::UnknownNetworkError, HttpFailureKind::unknown, "No route to host", false},
        {QNetworkReply::OperationCanceledError, HttpFailureKind::cancel, nullptr, false},
        {QNetworkReply::SslHandshakeFailedError, HttpFailureKind::badCertificate, nullptr, false},
        {QNetworkReply::ProtocolFailure, HttpFailureKind::unknown, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.error));
        const HttpFailure failure = HttpFailure::fromNetworkError(c.error, QStringLiteral("qt text"),
                                                                  QStringLiteral("api.example"));
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.socketError, c.cause ? std::optional<QString>(QString::fromUtf8(c.cause)) : std::nullopt);
        EXPECT_EQ(failure.requestNotSent, c.notSent);
    }
    // Without a connection nothing was sent, whereas a missing answer says nothing about whether
    // the server acted. The retry rule for POST rests on this difference.
    EXPECT_TRUE(HttpFailure::connectTimedOut(5000).requestNotSent);
    EXPECT_FALSE(HttpFailure::receiveTimedOut(60000).requestNotSent);
    // A redirect that arrives here counts as a bad status like any other, and its number is named
    // in the message.
    EXPECT_TRUE(HttpFailure::badStatus(302, QStringLiteral("Found")).message.contains(QStringLiteral("302")));
}

TEST(RetryStepTest, GetRetriesAllButCancelAndUncurableStatuses) {
    // Sets only kind and status; the flags about sending keep their defaults, as a GET is judged
    // without them here.
    auto failure = [](HttpFailureKind kind, std::optional<int> status = std::nullopt) {
        HttpFailure f;
        f.kind = kind;
        f.statusCode = status;
        return f;
    };
    EXPECT_FALSE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::cancel)));
    EXPECT_TRUE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::connectionError)));
    EXPECT_TRUE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::connectionTimeout)));
    EXPECT_TRUE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::receiveTimeout)));
    EXPECT_TRUE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::unknown)));
    // A bad response without a status is not sent again, since nothing shows that another try
    // could help.
    EXPECT_FALSE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::badResponse)));
    // These statuses may pass with time, such as an overloaded server or a gateway without an
    // answer. The list below holds answers that would be the same again; 501, 505 and 526 show
    // that not each 5xx is worth a retry.
    for (int status : {408, 429, 440, 460, 499, 500, 502, 503, 504, 520, 521, 522, 523, 524, 525, 527, 598, 599}) {
        EXPECT_TRUE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::badResponse, status))) << status;
    }
    for (int status : {301, 302, 307, 308, 400, 401, 403, 404, 405, 418, 501, 505, 526}) {
        EXPECT_FALSE(RetryStep::shouldRetry("GET", failure(HttpFailureKind::badResponse, status))) << status;
    }
    // The wait grows by one second per attempt, and attempts are counted from 1.
    EXPECT_EQ(RetryStep::delayMs(1), 1000);
    EXPECT_EQ(RetryStep::delayMs(2), 2000);
    EXPECT_EQ(RetryStep::delayMs(3), 3000);
}

// A POST may have created something on the server; it goes again only when it cannot have, or when
// the server takes it twice as once (resend-safe: then as a GET would).
TEST(RetryStepTest, PostGoesAgainOnlyWhenTheServerCannotHaveTakenIt) {
    // Two answers per failure: the first for an ordinary write, the second for one the caller has
    // marked as safe to send twice.
    struct Case {
        const char* name;
        HttpFailure failure;
        bool retried;
        bool resendSafeRetried;
    };
    auto network = [](QNetworkReply::NetworkError error) {
        return HttpFailure::fromNetworkError(error, QStringLiteral("qt text"), QStringLiteral("api.example"));
    };
    // An ordinary write goes again after a failure before sending and after a 503. With 500, 502
    // or 504 the server may have done the work already, so a second POST could create a second
    // record. A cancelled request is not repeated even when marked as safe.
    const std::vector<Case> cases = {
        {"refused", network(QNetworkReply::ConnectionRefusedError), true, true},
        {"host lookup", network(QNetworkReply::HostNotFoundError), true, true},
        {"connect time-out", HttpFailure::connectTimedOut(5000), true, true},
        {"503", HttpFailure::badStatus(503, QStringLiteral("Service Unavailable")), true, true},
        {"500", HttpFailure::badStatus(500, QStringLiteral("Internal Server Error")), false, true},
        {"502", HttpFailure::badStatus(502, QStringLiteral("Bad Gateway")), false, true},
        {"504", HttpFailure::badStatus(504, QStringLiteral("Gateway Timeout")), false, true},
        {"429", HttpFailure::badStatus(429, QStringLiteral("Too Many Requests")), false, true},
        {"dropped after sending", network(QNetworkReply::RemoteHostClosedError), false, true},
        {"network failure", network(QNetworkReply::UnknownNetworkError), false, true},
        {"receive time-out", HttpFailure::receiveTimedOut(60000), false, true},
        {"Qt time-out", network(QNetworkReply::TimeoutError), false, true},
        {"cancelled", network(QNetworkReply::OperationCanceledError), false, false},
    };
    // The retry step sees each failure after the error interceptor, which rewrites unclassified ones.
    ScopedService<NetworkConnectivity> online(std::make_shared<FakeConnectivity>(QList<ConnectivityKind>{ConnectivityKind::wifi}));
    ErrorInterceptor interceptor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mark that nothing was sent must survive the interceptor: a refused connection
        // arrives here as a connectionError, the same kind as a dropped one, and only that mark
        // tells the two apart.
        const HttpFailure seen = runTask(interceptor.onError(c.failure));
        EXPECT_EQ(RetryStep::shouldRetry("POST", seen), c.retried);
        // PATCH follows the same rule as POST, without the resend-safe mark.
        EXPECT_EQ(RetryStep::shouldRetry("PATCH", seen), c.retried);
        EXPECT_EQ(RetryStep::shouldRetry("POST", seen, true), c.resendSafeRetried);
    }
    HttpFailure resent = HttpFailure::fromNetworkError(QNetworkReply::RemoteHostClosedError, QStringLiteral("qt text"),
                                                       QStringLiteral("api.example"));
    // The same failure is retried in the table above when marked as safe; this flag alone turns
    // the answer to no, so the request does not go out once more.
    resent.resentByNetworkLayer = true;
    EXPECT_FALSE(RetryStep::shouldRetry("POST", resent, true)) << "Qt's own resend was its one more try";
}

class SerializerUtilTest : public ::testing::Test {
protected:
    // The holder is shared by the whole process and the first one stays, so running this before
    // each test does not swap the serializers of an earlier one.
    void SetUp() override { installProbeSerializers(); }
};

TEST_F(SerializerUtilTest, TheFirstHolderStays) {
    const SerializerUtil* first = SerializerUtil::instance();
    ASSERT_NE(first, nullptr);
    // Built with an empty registry on purpose: had it replaced the first holder, the probe record
    // would be missing from the types checked below.
    auto other = std::make_shared<SerializerUtil>(std::make_shared<SerializerRegistry>(), QList<std::type_index>{});
    EXPECT_FALSE(SerializerUtil::install(other));
    EXPECT_EQ(SerializerUtil::instance(), first);
    EXPECT_TRUE(SerializerUtil::instance()->types().contains(typeid(ProbeItem)));
}

TEST_F(SerializerUtilTest, BvConvertCases) {
    // JSON null converts to an absent value for a text as well as for a record; it does not throw.
    EXPECT_FALSE(bvConvert<QString>(Json()).has_value());
    EXPECT_FALSE(bvConvert<ProbeItem>(Json()).has_value());
    EXPECT_EQ(bvConvert<QString>(Json(5)), QStringLiteral("5"));
    EXPECT_EQ(bvConvert<QString>(Json("x")), QStringLiteral("x"));
    EXPECT_EQ(bvConvert<QString>(Json(true)), QStringLiteral("true"));
    EXPECT_EQ(bvConvert<Json>(Json::parse(R"({"a": [1]})")), Json::parse(R"({"a": [1]})"));
    EXPECT_EQ(bvConvert<QVariant>(Json(3))->toLongLong(), 3);
    EXPECT_EQ(bvConvert<qint64>(Json(5)), 5);
    EXPECT_EQ(bvConvert<bool>(Json(false)), false);
    EXPECT_EQ(bvConvert<double>(Json(2.5)), 2.5);

    const auto list = bvConvert<ImmutableList<ProbeItem>>(Json::parse(R"([{"id": 2, "name": "b"}, {"id": 1}])"));
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0).id(), 2);
    EXPECT_EQ(list->at(0).name(), QStringLiteral("b"));
    EXPECT_EQ(list->at(1).id(), 1);
    // A field missing from the JSON stays absent and does not become an empty text.
    EXPECT_FALSE(list->at(1).name().has_value());

    EXPECT_EQ(bvConvert<ProbeItem>(Json::parse(R"({"id": 7})"))->id(), 7);
    // A record sent as JSON text is read from its text.
    EXPECT_EQ(bvConvert<ProbeItem>(Json(R"({"id": 8, "name": "t"})"))->name(), QStringLiteral("t"));

    // A value of the wrong type throws and is not bent into shape. The bool is stricter than the
    // status of an envelope, which accepts 1, and a list needs an array even if the object could
    // be read as one element.
    EXPECT_THROW(bvConvert<ProbeItem>(Json::parse(R"({"id": "x"})")), std::exception);
    EXPECT_THROW(bvConvert<ProbeItem>(Json(5)), std::exception);
    EXPECT_THROW(bvConvert<qint64>(Json("x")), std::exception);
    EXPECT_THROW(bvConvert<bool>(Json(1)), std::exception);
    EXPECT_THROW(bvConvert<ImmutableList<ProbeItem>>(Json::parse(R"({"id": 1})")), std::exception);
}

TEST_F(SerializerUtilTest, DeserializeListAndMap) {
    EXPECT_EQ(bvDeserialize<ProbeItem>(Json::parse(R"({"id": 3})")).id(), 3);
    // QSize has no serializer here. Reading it throws, while writing it further down gives an
    // empty object, so a failed write shows only in the missing members.
    EXPECT_THROW(bvDeserialize<QSize>(Json::parse("{}")), std::exception);

    const auto items = bvListFromCollection<ProbeItem>(Json::parse(R"([{"id": 1}, {"id": 2}])"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).id(), 2);

    const ProbeItem item(
        [](ProbeItemBuilder& b) {
            b.id() = 4;
            b.name() = QStringLiteral("n");
        });
    EXPECT_EQ(bvToMap(item), Json::parse(R"({"id": 4, "name": "n"})"));
    EXPECT_EQ(bvToMap(std::optional<ProbeItem>()), Json::object());
    EXPECT_EQ(bvToMap(QSize(1, 2)), Json::object());
}

TEST_F(SerializerUtilTest, ListFromJsonSwallowsFailures) {
    // Declared before its registration and handed over as a plain pointer, so the registration
    // ends first and cannot point to a destroyed logger.
    RecordingLogger logger;
    ScopedService<AbstractLogger> registered(static_cast<AbstractLogger*>(&logger));

    // No text at all is an ordinary empty list and leaves no line in the log, unlike the failures
    // below.
    EXPECT_TRUE(bvListFromJson<ProbeItem>(QString()).isEmpty());
    EXPECT_EQ(logger.lines.size(), 0);

    const auto items = bvListFromJson<ProbeItem>(QStringLiteral(R"([{"id": 1}, {"id": 2, "name": "b"}])"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).name(), QStringLiteral("b"));

    EXPECT_TRUE(bvListFromJson<ProbeItem>(QStringLiteral("not json")).isEmpty());
    // One unreadable element loses the whole list, not just that element; a null element is
    // treated differently, as the next test shows.
    EXPECT_TRUE(bvListFromJson<ProbeItem>(QStringLiteral(R"([{"id": "x"}])")).isEmpty());
    EXPECT_TRUE(bvListFromJson<ProbeItem>(QStringLiteral(R"({"id": 1})")).isEmpty());
    // One line for each of the three failures: text that is no JSON, an element with a bad field,
    // and an object in place of the array.
    EXPECT_EQ(logger.count(QStringLiteral("e: bvListFromJson")), 3);
}

TEST_F(SerializerUtilTest, ListFromJsonLeavesOutANullElementOnly) {
    RecordingLogger logger;
    ScopedService<AbstractLogger> registered(static_cast<AbstractLogger*>(&logger));

    const auto items = bvListFromJson<ProbeItem>(QStringLiteral(R"([{"id": 1}, null, {"id": 3}])"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).id(), 1);
    EXPECT_EQ(items.at(1).id(), 3);
    // Elements are counted from zero, so the null between the two records is element 1.
    EXPECT_EQ(logger.count(QStringLiteral("element 1 is null")), 1);

    const auto texts = bvListFromJson<QString>(QStringLiteral(R"([null, "a", 5])"));
    EXPECT_EQ(QStringList(texts.begin(), texts.end()), QStringList({"a", "5"}));
}

namespace {
// A depth of 3 gives "[[[]]]". The depth must not be negative, since the cast would turn it into a
// huge length.
std::string nestedArrays(int depth) {
    return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']');
}
}  // namespace

TEST_F(SerializerUtilTest, DeepJsonIsRefusedOrWrittenWithoutRecursion) {
    RecordingLogger logger;
    ScopedService<AbstractLogger> registered(static_cast<AbstractLogger*>(&logger));

    // Text from outside: the limit itself is read, one level more is refused with a clear failure.
    const QString atLimit = QString::fromStdString("[" + nestedArrays(kMaxJsonDepth - 1) + "]");
    // The outer array is the first level and holds 255 more, 256 in all. The result has one
    // element, the inner arrays as text.
    EXPECT_EQ(bvListFromJson<QString>(atLimit).size(), 1);
    EXPECT_TRUE(bvListFromJson<QString>(QString::fromStdString("[" + nestedArrays(kMaxJsonDepth) + "]")).isEmpty());
    EXPECT_TRUE(bvListFromJson<QString>(QString::fromStdString(nestedArrays(3000))).isEmpty());
    // Only the two texts beyond the limit are logged; the one at the limit must not add a line.
    EXPECT_EQ(logger.count(QStringLiteral("nests deeper than 256 levels")), 2);
    // A record sent as JSON text is read from that text, under the same limit.
    EXPECT_THROW(bvConvert<ProbeItem>(Json(nestedArrays(3000))), std::invalid_argument);

    // The text form of a value already in memory does not recurse, whatever its depth.
    for (int depth : {kMaxJsonDepth, 3000, 100000}) {
        SCOPED_TRACE(depth);
        // Parsed directly by the JSON library, so the limit for outside text does not apply and
        // the conversion itself has to cope with the depth.
        const Json deep = Json::parse(nestedArrays(depth));
        EXPECT_EQ(bvConvert<QString>(deep), QString::fromStdString(nestedArrays(depth)));
    }
}

TEST_F(SerializerUtilTest, TextFormOfNestedValues) {
    const Json value = Json::parse(R"({"z": [1, 2.5, "x", null, true], "a": {"k": -3, "j": 18446744073709551615}})");
    // Keys are sorted at each level although the JSON type keeps their original order, so "a"
    // comes before "z" and "j" before "k". Texts stand without quotes, and the largest unsigned
    // 64-bit number keeps all its digits, which a detour through double would lose.
    EXPECT_EQ(bvConvert<QString>(value), QStringLiteral("{a: {j: 18446744073709551615, k: -3}, z: [1, 2.5, x, null, true]}"));
    EXPECT_EQ(bvConvert<QString>(Json::array()), QStringLiteral("[]"));
    EXPECT_EQ(bvConvert<QString>(Json::object()), QStringLiteral("{}"));
}
