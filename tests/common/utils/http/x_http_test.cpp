// The signed HTTP client's requests: common fields and signatures, multipart forms and uploads,
// identity headers, the client's chain of steps and its cookies.

#include "common/utils/http/device_token.h"
#include "common/utils/http/persistent_cookie_jar.h"
#include "common/utils/media/selected_file.h"
#include "tests/common/utils/http/x_http_fixture.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/pending_wait.h"
#include <QPointer>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A plain picture of the given size, encoded.
QByteArray pictureBytes(QSize size, const char* format) {
    // A new QImage has undefined pixels, so the fill gives the encoder the same input on each run.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    // The buffer writes straight into bytes. It is declared after bytes, so it is destroyed first
    // and never outlives the array it points to.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Turns recorded names into a QStringList, so one EXPECT_EQ checks both the names and their order.
QStringList stdToQ(const std::vector<std::string>& names) {
    QStringList out;
    for (const auto& n : names) {
        out << QString::fromStdString(n);
    }
    return out;
}

}  // namespace

TEST_F(XHttpTest, GetWithQueryAddsCommonFieldsAfterTheCallersKeysAndVerifies) {
    // The empty token stands for no registered DeviceToken. The second pass registers one and
    // expects exactly one more field, placed between deviceSequence and deviceType.
    for (const QString& token : {QString(), QStringLiteral("push-token-1")}) {
        SCOPED_TRACE(token.toStdString());
        server.clearRequests();
        // The optional lives inside the loop, so the registration covers one pass only and is
        // absent altogether in the first.
        std::optional<ScopedService<DeviceToken>> registered;
        if (!token.isEmpty()) {
            registered.emplace(std::make_shared<DeviceToken>(token));
        }
        server.script("/api/family/list", Reply::ok(Json{{"k", 1}}));
        // Values that a second encoding or a form decoder would change.
        Json query{{"zeta", "a+b c&d=e"}, {"alpha", "中文/?#"}, {"n", 5}, {"skip", nullptr}};
        // The query goes in by address, because the call writes the common fields into the
        // caller's map as well as into the request.
        const auto response = runTask(XHttp::get<Json>(QStringLiteral("/family/list"), &query));

        EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
        EXPECT_EQ(response.data(), (Json{{"k", 1}}));
        const RecordedRequest request = onlyRequest();
        EXPECT_TRUE(request.signatureValid) << request.target;
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.body.empty());
        // Order matters here: the caller's keys keep the order they were written in (zeta before
        // alpha), the null "skip" is dropped, and the common fields follow.
        QStringList expected{"zeta", "alpha", "n", "timestamp", "deviceSequence"};
        if (!token.isEmpty()) {
            expected << "deviceToken";
        }
        expected << "deviceType";
        EXPECT_EQ(stdToQ(request.queryNames()), expected);
        EXPECT_EQ(request.queryValue("zeta"), "a+b c&d=e");
        EXPECT_EQ(request.queryValue("alpha"), "中文/?#");
        EXPECT_EQ(request.queryValue("n"), "5");
        // In the first pass the name is missing and queryValue gives an empty text, which equals
        // the empty token, so the line holds for both passes.
        EXPECT_EQ(request.queryValue("deviceToken"), token.toStdString());
        // The decoded values above could match under more than one encoding, so the raw text is
        // checked too: "+" becomes %2B, a space %20 rather than "+", "&" %26 and "=" %3D.
        EXPECT_NE(request.rawQuery.find("a%2Bb%20c%26d%3De"), std::string::npos) << request.rawQuery;
        // The timestamp is in whole seconds. Five seconds of slack cover the time between building
        // the request and this check.
        const qint64 sent = std::stoll(request.queryValue("timestamp"));
        EXPECT_LE(std::abs(sent - QDateTime::currentSecsSinceEpoch()), 5);
        EXPECT_FALSE(request.queryValue("deviceSequence").empty());
        // The caller's map holds the common fields too.
        EXPECT_EQ(query["timestamp"], request.queryValue("timestamp"));
        EXPECT_TRUE(query.contains("deviceType"));
    }
    // The success notices are read only after pending events have run. There is one for each pass,
    // and it names the path as the caller gave it, without the "/api" prefix.
    flushEvents();
    EXPECT_EQ(successPaths, QStringList({"/family/list", "/family/list"}));
}

// The common fields travel in the query map, so a call without one sends the bare address. The
// request is still signed, and the server's check has to pass without those fields.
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
    // Line breaks, quotes and a non-ASCII letter have to be escaped or encoded in JSON. Any
    // difference between the text that was signed and the text that was sent would show up in
    // them.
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
    // The map keeps its key order, so parsing the body and dumping it again gives the same bytes
    // only if the body was compact and in that order.
    EXPECT_EQ(request.body, sent.dump());
    EXPECT_EQ(body.size(), 3u);
    QStringList keys;
    for (const auto& [key, value] : sent.items()) {
        keys << QString::fromStdString(key);
    }
    // There is no deviceToken in this list because this test registers none.
    EXPECT_EQ(keys, QStringList({"uid", "note", "amount", "timestamp", "deviceSequence", "deviceType"}));
    EXPECT_EQ(sent["note"], "line\r\nbreak \"quoted\" 中");
}

TEST_F(XHttpTest, PostOfATemporaryMapAndAFieldKeepsItsPlace) {
    server.script("/api/x", Reply::ok());
    const auto response = runTask(XHttp::post<Json>(QStringLiteral("/x"), Json{{"timestamp", "old"}, {"a", 1}}));
    EXPECT_TRUE(response.isSuccess());
    const Json sent = onlyRequest().json();
    // A common field that the caller already set is overwritten where it stands, not moved to the
    // end: "timestamp" stays first, before "a", with a new value. The signature has to cover that
    // new value.
    EXPECT_EQ(sent.begin().key(), "timestamp");
    EXPECT_NE(sent["timestamp"], "old");
    EXPECT_TRUE(onlyRequest().signatureValid);
}

// The file sits between two text fields on purpose. The signature has to skip it and still take
// "note", which comes after it, along with the appended common fields.
TEST_F(XHttpTest, MultipartSignsItsTextFieldsOnly) {
    server.script("/api/image/upload", Reply::ok(Json{{"imageUrl", "http://img/1.png"}}));
    FormData form;
    form.addField(QStringLiteral("title"), QStringLiteral("票据 1+1"));
    // The length is given explicitly here and in the check below, so both sides hold the same 13
    // bytes and the binary content is compared by count.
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
    // Text and file parts share one sequence in the order they were added, and the common fields
    // come last.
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

    // A list of pairs keeps the order of the parts, which the indexes below rely on. Each entry
    // holds a different type: a number and a bool become text, while bytes, an UploadFilePart and
    // a SelectedFile become file parts.
    QList<QPair<QString, QVariant>> fields{
        {QStringLiteral("familyId"), 12},
        {QStringLiteral("raw"), QByteArray("abc")},
        {QStringLiteral("file"), QVariant::fromValue(UploadFilePart{QStringLiteral("v.mp4"), "xyz", QStringLiteral("video/mp4")})},
        {QStringLiteral("cover"), QVariant::fromValue(selected)},
        {QStringLiteral("flag"), true},
    };
    // The last argument limits the width of selected pictures, so the 400 by 200 cover has to
    // arrive no wider than 100.
    const auto response = runTask(XHttp::postMultiPartForm2<Json>(QStringLiteral("/video/upload"), fields, 100));
    EXPECT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
    const RecordedRequest request = onlyRequest();
    EXPECT_TRUE(request.signatureValid);
    // At least five, not exactly five, because common fields may follow the caller's. The
    // assertion also keeps the indexes below in range.
    ASSERT_GE(request.parts.size(), 5u);
    EXPECT_EQ(request.parts[0].content, "12");
    EXPECT_FALSE(request.parts[0].isFile());
    EXPECT_TRUE(request.parts[1].isFile());
    EXPECT_EQ(request.parts[1].content, "abc");
    EXPECT_EQ(request.parts[2].filename, "v.mp4");
    EXPECT_EQ(request.parts[2].contentType, "video/mp4");
    EXPECT_EQ(request.parts[3].name, "cover");
    EXPECT_EQ(request.parts[3].filename, "cover.png");
    // The part is decoded again because only the picture's real width shows that it was resized
    // before sending.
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
    // The second and third profiles have the same id and token and differ only in the signed-in
    // flag, so that flag alone decides whether the headers are sent.
    const std::vector<Case> cases = {
        {nullptr, false},
        {std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), false), false},
        {std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), true), true},
    };
    server.script("/api/p", Reply::ok());
    for (const Case& c : cases) {
        server.clearRequests();
        // The first case registers a null profile, which the client has to treat as nobody being
        // signed in.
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
        // These headers do not depend on the user and are expected in each of the three cases. The
        // locale is a two-character code.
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
    // The client does not sign requests to another host, as checked below, so this server must not
    // demand a signature.
    foreign.setVerifySignatures(false);
    foreign.script("/elsewhere", Reply::ok(Json("there")));
    ScopedService<UserProfileBase> signedIn(std::make_shared<FakeProfile>(42, QStringLiteral("tok-42"), true));

    // A full address is used as it stands: the script is registered under "/elsewhere", with no
    // "/api" in front.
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
    // The refusal comes back as an ordinary failed response with the client's own code. The caller
    // has to handle it, since no toast is shown.
    EXPECT_EQ(response.code(), QStringLiteral("-1000"));
    EXPECT_TRUE(toasts->shown.empty());
}

// The calls run on the registered client and its chain: another registration has its own steps and
// state, and every step sees the call start, each attempt, and the call's end.
TEST_F(XHttpTest, CallsRunOnTheRegisteredClientsChain) {
    // Writes one line for each hook, so the order of the hooks and the number of attempts can be
    // compared as a list.
    struct Recorder : XHttpInterceptor {
        // Not owned: the list has to outlive the client that holds this step.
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
    // Declared before the client, so it is destroyed after the client and its Recorder.
    QStringList seen;
    auto own = std::make_shared<XHttpClient>();
    own->addInterceptor(std::make_unique<Recorder>(&seen));
    server.script("/api/chain", Reply::fail(10001, "no"));
    {
        // The registration ends with this block, and later calls find the earlier client again.
        ScopedService<XHttpClient> registered(own);
        EXPECT_EQ(XHttp::httpClient(), own);
        Json body = Json::object();
        runTask(XHttp::post<Json>(QStringLiteral("/chain"), body));
    }
    // The server answers with HTTP status 200 although the envelope carries the failure code
    // 10001, so the call ends as "envelope". A single request line shows that such a failure is
    // not retried.
    EXPECT_EQ(seen, QStringList({"started /chain", "request POST", "response 200",
                                 QStringLiteral("finished %1 10001").arg(int(XHttpCallEnd::envelope))}));
    // The failure shows no toast on a client whose only added step is the Recorder.
    EXPECT_TRUE(toasts->shown.empty());

    runTask(XHttp::get<Json>(QStringLiteral("/chain")));
    // The second call ran on the other client, so the list still holds the four lines from before.
    EXPECT_EQ(seen.size(), 4);
    EXPECT_NE(XHttp::httpClient(), own);
}

TEST_F(XHttpTest, CookiesSurviveRecreatingTheClient) {
    // Cookies left by an earlier run would make the first request carry some, so the folder is
    // emptied before init.
    QDir(PersistentCookieJar::defaultFolder()).removeRecursively();
    XHttp::init();
    // Max-Age makes this a lasting cookie. Without it or an expiry date it would be a session
    // cookie, which is not meant to outlive the client.
    server.script("/api/login", Reply::ok().withCookie("sid=abc123; Path=/; Max-Age=3600; HttpOnly"));
    server.script("/api/after", Reply::ok());
    ASSERT_TRUE(runTask(XHttp::get<Json>(QStringLiteral("/login"))).isSuccess());
    EXPECT_TRUE(server.requests().front().cookies.empty());

    // The new client shares no memory with the old one, so the cookie in the next request can only
    // come from what was stored on disk.
    client.emplace(std::make_shared<XHttpClient>());
    XHttp::init();
    ASSERT_TRUE(runTask(XHttp::get<Json>(QStringLiteral("/after"))).isSuccess());
    const auto requests = server.requestsTo("/api/after");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().cookie("sid"), "abc123");

    // The mask joins the six permission bits of group and others. A result of zero means that none
    // of them is set, on the file or on the folder.
    const auto othersMayTouch = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileInfo file(QDir(PersistentCookieJar::defaultFolder()).filePath(QStringLiteral("cookies.json")));
    ASSERT_TRUE(file.exists());
    EXPECT_TRUE(file.permissions().testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(file.permissions() & othersMayTouch);
    EXPECT_FALSE(QFileInfo(PersistentCookieJar::defaultFolder()).permissions() & othersMayTouch);
    // The sign-in cookie is not left in a file anyone else could read, and the folder is per user.
    EXPECT_TRUE(PersistentCookieJar::defaultFolder().endsWith(QStringLiteral("/.cookies/")));
    // The client is dropped before its cookie folder is removed, so neither is left for the next
    // test.
    client.reset();
    QDir(PersistentCookieJar::defaultFolder()).removeRecursively();
}

// The upload is sized by width alone: a tall photo keeps its full width.
TEST_F(XHttpTest, AnUploadedPhotoIsResizedByWidthOnly) {
    server.script("/api/image/upload", Reply::ok());
    const SelectedFile selected(QStringLiteral("photo.jpg"),
                                SelectedFileInit{{}, {}, pictureBytes(QSize(3024, 4032), "JPEG"), {}, {}});

    QList<QPair<QString, QVariant>> fields{{QStringLiteral("file"), QVariant::fromValue(selected)}};
    // With no width argument the default of 1200 applies.
    const auto response = runTask(XHttp::postMultiPartForm2<Json>(QStringLiteral("/image/upload"), fields));
    ASSERT_TRUE(response.isSuccess()) << response.errorMessage().toStdString();
    const RecordedRequest request = onlyRequest();
    ASSERT_FALSE(request.parts.empty());
    const QImage sent = QImage::fromData(QByteArray::fromStdString(request.parts[0].content));
    // 3024 shrinks to 1200, and 4032 × 1200 / 3024 gives 1600. Limiting the longer side to 1200
    // instead would give 900 by 1200.
    EXPECT_EQ(sent.size(), QSize(1200, 1600));
}

// At quit a call whose answer is held ends quietly, its frame goes, and so does the manager that
// carried it, while the application still stands: left to go with the application's children, its
// network thread ended after the application and kept the thread's part of the aborted request (the
// sanitizer build's walk found it leaked). A request made after the quit gets a manager of its own.
TEST_F(XHttpTest, AtQuitAHeldCallEndsAndItsManagerGoesWhileTheApplicationStands) {
    server.script("/api/family/myfamily", Reply::ok(Json::array({})));
    // Twenty seconds is far longer than the test needs, so the call is still waiting for its
    // answer when endAll runs.
    server.delayAnswers("/api/family/myfamily", std::chrono::milliseconds(20000));
    auto inFrame = std::make_shared<int>(0);
    // Once the pointer is moved into the call, the coroutine frame is the number's only owner.
    // This weak pointer therefore expires exactly when the frame is destroyed.
    const std::weak_ptr<int> frame = inFrame;
    // The lambda captures nothing and takes the pointer as a parameter: parameters are moved into
    // the coroutine frame, while captures would stay in the lambda object.
    auto call = [](std::shared_ptr<int> held) -> QCoro::Task<void> {
        co_await XHttp::getList<Json>(QStringLiteral("/family/myfamily"));
        ++*held;
    };
    startGuarded(call(std::move(inFrame)), QStringLiteral("held"));
    // Ending the waits before the request has reached the server would not test a call in flight.
    ASSERT_TRUE(spinUntil([this] { return !server.requests().empty(); }));
    const QPointer<QNetworkAccessManager> manager = client->get()->manager();
    ASSERT_TRUE(manager);

    // Reopens the waits however the test ends, since later tests in the same process need them.
    struct Reopen {
        ~Reopen() { PendingWait::reopenAfterEndAll(); }
    } reopen;
    PendingWait::endAll();
    // Objects passed to deleteLater go only when this event is delivered. No event loop runs at
    // this point, so it is sent by hand, with nullptr meaning any receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.expired()) << "the call's frame goes at quit";
    EXPECT_EQ(PendingWait::suspendedCount(), 0);
    EXPECT_TRUE(manager.isNull()) << "the manager goes at quit, before the application";
    // Lets go of the delayed answer, so the server does not keep it for the rest of the twenty
    // seconds.
    server.releaseHeld();

    PendingWait::reopenAfterEndAll();
    // Removes the earlier scripts before the final call, which goes through the same client object
    // and so needs a new manager.
    server.clearScripts();
    server.script("/api/allIcons", Reply::ok(Json::array({1, 2})));
    EXPECT_TRUE(runTask(XHttp::get<Json>(QStringLiteral("/allIcons"))).isSuccess());
}
