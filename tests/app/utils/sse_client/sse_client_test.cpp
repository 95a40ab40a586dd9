// The event-stream client: the body cut into lines and events whatever the chunk borders, the
// request as the server receives it, the order of the client's own events, failures reported as
// events and never read as a stream, and one stream at a time.

#include "app/utils/sse_client/sse_client.h"
#include "app/utils/sse_client/sse_event_parser.h"
#include "common/utils/http/x_http_client.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/utils/sse_client/sse_test_support.h"
#include "tests/server/loopback_server.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sse_test;

namespace {

// All three fields are set, even when empty. An empty field differs from a missing one: parsed
// events carry empty strings, while "_done_" has neither id nor data.
SSEModel ev(const QString& id, const QString& event, const QString& data) {
    return SSEModel{id, event, data};
}

// Every event of `body` fed in the given pieces (their sizes add up to the body's).
std::vector<SSEModel> parseInPieces(const QByteArray& body, const std::vector<qsizetype>& pieces) {
    std::vector<SSEModel> out;
    // The parser calls back once for each finished event, possibly several times within one feed.
    SSEEventParser parser([&out](SSEModel e) { out.push_back(std::move(e)); });
    qsizetype at = 0;
    for (const qsizetype size : pieces) {
        // The slice must lie inside the body, which is why the sizes have to add up to no more
        // than its length.
        parser.feed(QByteArrayView(body).sliced(at, size));
        at += size;
    }
    // Nothing tells the parser that the input is over, so an event still waiting for its blank
    // line never reaches the list.
    return out;
}

// The ways a body is cut: whole, a byte at a time, and in two at every byte.
std::vector<std::pair<std::string, std::vector<qsizetype>>> cutsOf(qsizetype size) {
    // A body of 3 bytes gives four cuts: 3, then 1+1+1, 1+2 and 2+1. The cuts in two are what
    // place a border inside each CRLF, byte-order mark and multi-byte character.
    std::vector<std::pair<std::string, std::vector<qsizetype>>> cuts{{"whole", {size}},
                                                                     {"byte by byte", std::vector<qsizetype>(size, 1)}};
    for (qsizetype at = 1; at < size; ++at) {
        cuts.push_back({"cut at " + std::to_string(at), {at, size - at}});
    }
    return cuts;
}

}  // namespace

TEST(SSEEventParserTest, FieldsCommentsAndBlankLinesWhateverTheChunkBorders) {
    // Chinese characters take three bytes and the emoji four in UTF-8, so many of the cuts fall
    // inside a character.
    const QString json = QStringLiteral(R"({"familyId":12,"text":"早餐 🍞"})");
    // Stands for what cannot be decoded. A valid start that is cut short counts once, so e4 b8
    // followed by a letter gives one mark, while the bytes of a surrogate count singly, so ed a0
    // 80 gives three.
    const QString bad = QString(QChar(0xFFFD));
    struct Case {
        const char* name;
        // Some bodies are written as two adjoining literals because a following letter such as b
        // or d is a hex digit and would be read into the escape before it. The body with a NUL is
        // put together from parts, since a plain literal would end there.
        QByteArray body;
        std::vector<SSEModel> events;
    };
    // Each data line adds all that follows its colon plus a line feed, so data:x, data: y and
    // data:  z give "x\n y\n  z\n", the last line feed included. For event and id one blank after
    // the colon is dropped. A blank line ends the event even when nothing was set, and the next
    // one starts with an empty id, name and data. A carriage return directly followed by a line
    // feed is one line end, also when the two arrive in different chunks; otherwise a blank line
    // would appear between them.
    const std::vector<Case> cases{
        {"named event with a JSON data line",
         "event: FAMILY_MESSAGE_NEW\ndata: " + json.toUtf8() + "\n\n",
         {ev("", "FAMILY_MESSAGE_NEW", " " + json + "\n")}},
        {"data keeps all after its colon; every other field drops one blank",
         "data:x\ndata: y\ndata:  z\nevent:  e\nid:  7\n\n",
         {ev(" 7", " e", "x\n y\n  z\n")}},
        {"a bare data line adds an empty value", "data\ndata:\n\n", {ev("", "", "\n\n")}},
        {"comment changes nothing; a blank line alone is an empty event", ": hello\n\n", {ev("", "", "")}},
        {"two blank lines give two empty events", "\n\n", {ev("", "", ""), ev("", "", "")}},
        {"id kept, retry and unknown fields ignored", "id: 42\nretry: 3000\nfoo: bar\n\n", {ev("42", "", "")}},
        {"last id and event of an event win", "id:1\nid:2\nevent:a\nevent:b\n\n", {ev("2", "b", "")}},
        {"each event has its own id; a bare id clears it",
         "id: 5\nevent: a\n\ndata: 1\n\nid: 6\nid\ndata: 2\n\n",
         {ev("5", "a", ""), ev("", "", " 1\n"), ev("", "", " 2\n")}},
        {"an id holding NUL is taken as it came", QByteArray("id: 1\nid: 2") + '\0' + "3\n\n",
         {ev(QStringLiteral("2") + QChar(0) + QStringLiteral("3"), "", "")}},
        {"field names are case-sensitive and end at the first colon",
         "Data: no\nEVENT: no\nevent:a:b\n\n",
         {ev("", "a:b", "")}},
        {"a line without a colon is a field without a value", "event\nid\n\n", {ev("", "", "")}},
        {"each event starts with no name and no data", "event: a\ndata: 1\n\ndata: 2\n\n",
         {ev("", "a", " 1\n"), ev("", "", " 2\n")}},
        {"carriage return and CRLF end lines too",
         "event: a\rdata: 1\r\n\r\nevent: b\r\rdata: 2\n\r\n",
         {ev("", "a", " 1\n"), ev("", "b", ""), ev("", "", " 2\n")}},
        {"an event not ended by a blank line is lost", "event: a\n\nevent: b\ndata: 2\n", {ev("", "a", "")}},
        {"multi-byte text split anywhere", "data: 中文 é 🍞\n\n", {ev("", "", " 中文 é 🍞\n")}},
        {"a byte-order mark opening the stream is skipped", "\xEF\xBB\xBF" "data: a\n\n", {ev("", "", " a\n")}},
        {"a line of only the opening byte-order mark is a blank line", "\xEF\xBB\xBF\ndata: a\n\n",
         {ev("", "", ""), ev("", "", " a\n")}},
        {"a second byte-order mark is part of the field name",
         "\xEF\xBB\xBF\xEF\xBB\xBF" "data: a\n\n",
         {ev("", "", "")}},
        {"a byte-order mark later in the stream is not skipped",
         "data: a\n\n\xEF\xBB\xBF" "data: b\n\xEF\xBB\xBF\ndata: c\n\ndata: \xEF\xBB\xBF" "d\n\n",
         {ev("", "", " a\n"), ev("", "", " c\n"), ev("", "", " " + QString(QChar(0xFEFF)) + "d\n")}},
        {"half a byte-order mark is not one", "\xEF\xBB" "data: a\n\n", {ev("", "", "")}},
        {"bytes that are not UTF-8 become U+FFFD and the reading goes on",
         "data: ok\n\ndata: \xff\xfe!\n\ndata: late\n\n",
         {ev("", "", " ok\n"), ev("", "", " " + bad + bad + "!\n"), ev("", "", " late\n")}},
        {"a cut sequence is one U+FFFD, also at the line end",
         "data: a\xe4\xb8" "b\xf0\x9f\x8d\ndata: \xe4\xb8\n\n",
         {ev("", "", " a" + bad + "b" + bad + "\n " + bad + "\n")}},
        {"surrogates, overlong forms and bytes past U+10FFFF are a U+FFFD per byte",
         "data: \xed\xa0\x80|\xc0\xaf|\xf4\x90\x80\x80\n\n",
         {ev("", "", " " + bad + bad + bad + "|" + bad + bad + "|" + bad + bad + bad + bad + "\n")}},
    };
    for (const Case& c : cases) {
        // A body of n bytes is parsed n + 1 times, and every run must give the same events.
        for (const auto& [cut, pieces] : cutsOf(c.body.size())) {
            SCOPED_TRACE(std::string(c.name) + ", " + cut);
            const std::vector<SSEModel> got = parseInPieces(c.body, pieces);
            // Has to stop the test on a mismatch, since the loop below uses the index of one list
            // for the other.
            ASSERT_EQ(got.size(), c.events.size());
            for (std::size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].id, c.events[i].id) << i;
                EXPECT_EQ(got[i].event, c.events[i].event) << i;
                EXPECT_EQ(got[i].data, c.events[i].data) << i;
            }
        }
    }
}

TEST(SSEModelTest, TextFormAndStatusTests) {
    EXPECT_EQ(ev("7", "FAMILY_MESSAGE_READ", " {}\n").toString(),
              QStringLiteral("SSE:\r\n id=7, event=FAMILY_MESSAGE_READ, \r\n {}\n"));
    // A missing id or data is written as null, whereas an empty one would leave its place blank.
    const SSEModel done{std::nullopt, SSEModel::doneEvent, std::nullopt};
    EXPECT_EQ(done.toString(), QStringLiteral("SSE:\r\n id=null, event=_done_, \r\nnull"));
    EXPECT_TRUE(done.isStatusDone());
    EXPECT_FALSE(done.isStatusError());
    EXPECT_TRUE((SSEModel{std::nullopt, QStringLiteral("_error_"), QStringLiteral("x")}.isStatusError()));
    // A model without any event name is not a failure either.
    EXPECT_FALSE(SSEModel{}.isStatusError());
}

namespace {

// A test server answering the stream path from a route of the test, and the HTTP client of the run.
struct StreamWorld {
    qbtest::TestServer server;
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    // Declared before logScope, which is initialised from it.
    std::shared_ptr<RecordingLogger> log = std::make_shared<RecordingLogger>();
    ScopedService<AbstractLogger> logScope{log};
    // The last member is destroyed first, so the transport goes while the logger, the client and
    // the server still exist.
    HttpSSETransport transport;

    StreamWorld() {
        server.exemptFromSignature("/sse/");
        EXPECT_TRUE(server.start());
    }
    QString url() const { return QString::fromStdString(server.rootUrl()) + QStringLiteral("/sse/client/connect"); }

    std::shared_ptr<SSEStream> subscribe(EventLog& events) {
        // The ordered type keeps the keys as written, so the body can be compared as plain text on
        // the server side. The extra braces make familyList an array with one object in it.
        nlohmann::ordered_json body{{"familyList", {{{"familyId", 12}, {"memId", 7}, {"msgId", 0}, {"direction", 3}}}}};
        // The token is an easily found text: the tests look for it in the request, where it must
        // be, and in the log, where it must not be.
        SSEHeaders headers{{QStringLiteral("token"), QStringLiteral("secret-token-77")},
                           {QStringLiteral("Accept"), QStringLiteral("text/event-stream")},
                           {QStringLiteral("Cache-Control"), QStringLiteral("no-cache")}};
        auto stream = transport.subscribe(std::move(body), std::move(headers), url());
        // The listener is attached only after subscribe has returned, so the tests depend on early
        // events waiting for it.
        events.attach(stream);
        return stream;
    }
};

}  // namespace

TEST(SSEStreamTest, ErrorsKeepTheirPlaceAndWithoutAHandlerReachTheUncaughtErrors) {
    // Collects the errors that no listener took. The handler is in place before either stream
    // exists, so both halves of the test report to the same list.
    QStringList uncaught;
    ScopedService<GuardedZone::Handler> zone{std::make_shared<GuardedZone::Handler>(GuardedZone::Handler{
        [&uncaught](std::exception_ptr error, const QString&) { uncaught << GuardedZone::describe(error); }})};
    // The same order a failed request produces: the error of the stream first, then the "_error_"
    // event. The event before them shows whether the error keeps its place in the queue.
    const auto add = [](SSEStream& stream) {
        stream.add(SSEModel{std::nullopt, QStringLiteral("a"), QString()});
        stream.addError(QStringLiteral("dropped"));
        stream.add(SSEModel{std::nullopt, SSEModel::errorEvent, QStringLiteral("dropped")});
    };
    auto handled = std::make_shared<SSEStream>();
    EventLog log;
    log.attach(handled);
    add(*handled);
    ASSERT_TRUE(waitFor([&] { return log.sequence.size() == 3; }));
    // The log notes errors and events in one list, which is what makes their order visible.
    EXPECT_EQ(log.sequence, (QStringList{QStringLiteral("a"), QStringLiteral("error"), QStringLiteral("_error_")}));
    EXPECT_EQ(log.errors, QStringList{QStringLiteral("dropped")});
    // An error that a handler took must not be reported a second time.
    EXPECT_TRUE(uncaught.isEmpty());

    auto bare = std::make_shared<SSEStream>();
    std::vector<SSEModel> seen;
    // Listens to the events only, with no handler for errors.
    bare->listen([&seen](const SSEModel& e) { seen.push_back(e); });
    add(*bare);
    // Two events must still come, so an error without a handler does not end the stream. As it was
    // added before the second event, it has been delivered by the time that event is seen.
    ASSERT_TRUE(waitFor([&] { return seen.size() == 2; }));
    ASSERT_EQ(uncaught.size(), 1);
    EXPECT_TRUE(uncaught.front().contains(QStringLiteral("dropped"))) << uncaught.front().toStdString();
}

TEST(SSEClientTest, DoneAsSoonAsTheHeadArrivesThenTheEventsOfTheBody) {
    StreamWorld world;
    // The body starts without any chunk and stays open, so the server can send the head alone.
    auto body = std::make_shared<ScriptedBody>(std::vector<std::string>{});
    world.server.route("POST", "/sse/client/connect",
                       [body](const qbtest::RecordedRequest&) { return qbtest::Reply::streamed(body); });
    EventLog events;
    world.subscribe(events);

    // Nothing of the body yet: the head alone gives "_done_".
    ASSERT_TRUE(waitFor([&] { return !events.events.empty(); }));
    EXPECT_EQ(events.names(), QStringList{QStringLiteral("_done_")});
    // Id and data are missing here, not empty, which tells this event of the client from one
    // parsed out of the body.
    EXPECT_EQ(events.events[0].id, std::nullopt);
    EXPECT_EQ(events.events[0].data, std::nullopt);

    // The chunk ends inside the field name: "da" has to wait for "ta:" in the next one.
    body->push("event: FAMILY_MESSAGE_READ\nda");
    body->push("ta: {\"familyId\":12,\"msgId\":121}\n\n");
    // The event before was already ended by its own blank line, so this line feed is one more
    // blank line and gives an empty event.
    body->push("\n");
    ASSERT_TRUE(waitFor([&] { return events.events.size() == 3; }));
    EXPECT_EQ(events.events[1], ev("", "FAMILY_MESSAGE_READ", QStringLiteral(" {\"familyId\":12,\"msgId\":121}\n")));
    EXPECT_EQ(events.events[2], ev("", "", ""));

    // Exactly one request was sent, and it is read as the server received it.
    const auto requests = world.server.requestsTo("/sse/client/connect");
    ASSERT_EQ(requests.size(), 1u);
    const qbtest::RecordedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("token"), "secret-token-77");
    EXPECT_EQ(request.header("accept"), "text/event-stream");
    EXPECT_EQ(request.header("cache-control"), "no-cache");
    // The body is JSON but goes out as plain text.
    EXPECT_EQ(request.header("content-type"), "text/plain; charset=utf-8");
    // Compares the text itself, so the order of the keys and the lack of blanks count as well.
    EXPECT_EQ(request.body, R"({"familyList":[{"familyId":12,"memId":7,"msgId":0,"direction":3}]})");
    EXPECT_TRUE(mentions(*world.log, QStringLiteral("--SUBSCRIBING TO SSE---")));
    EXPECT_FALSE(mentions(*world.log, QStringLiteral("secret-token-77")));

    // The server closes the stream: the end itself is not reported.
    body->close();
    ASSERT_TRUE(waitFor([&] { return body->ended.load(); }));
    // Gives an unwanted closing event the time to arrive before the count is checked.
    settle();
    EXPECT_EQ(events.events.size(), 3u);
    world.transport.unsubscribe();
}

TEST(SSEClientTest, FailuresComeAsErrorEventsAndAnErrorPageIsNotReadAsAStream) {
    struct Case {
        const char* name;
        // Prepares the world of its own case; it runs before the subscription, so the scripted
        // answer or the stopped server is already there when the request goes out.
        std::function<void(StreamWorld&)> arrange;
        // An empty list means that the order of the two events is left open.
        QStringList names;
        QString errorPart;
    };
    auto body = std::make_shared<ScriptedBody>(std::vector<std::string>{"\n\n"});
    const std::vector<Case> cases{
        // The blank lines of the page would otherwise count as a healthy stream.
        {"401 with a body",
         [](StreamWorld& w) {
             // Read as a stream this page would give three events, two empty ones and one named x,
             // and the list of names would not match.
             w.server.script("/sse/client/connect", qbtest::Reply::raw(401, "\n\nevent: x\n\n"));
         },
         {QStringLiteral("_error_"), QStringLiteral("_done_")},
         QStringLiteral("401")},
        {"404", [](StreamWorld& w) { w.server.script("/sse/client/connect", qbtest::Reply::raw(404, "\n\n")); },
         {QStringLiteral("_error_"), QStringLiteral("_done_")},
         QStringLiteral("404")},
        {"connection refused",
         [](StreamWorld& w) { w.server.stop(); },
         {QStringLiteral("_error_"), QStringLiteral("_done_")},
         QStringLiteral("Connection refused")},
        {"dropped after the head",
         [](StreamWorld& w) { w.server.script("/sse/client/connect", qbtest::Reply::dropped()); },
         // Whether the head counts as arrived before the drop is the network layer's affair.
         {},
         QStringLiteral("Connection closed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, since one of them stops its server and each checks the log
        // for itself.
        StreamWorld world;
        c.arrange(world);
        EventLog events;
        world.subscribe(events);
        ASSERT_TRUE(waitFor([&] { return events.events.size() >= 2; }, 8000)) << events.names().join(',').toStdString();
        // The wait above ends with the second event; this pause lets a surplus one show up in the
        // checks below.
        settle();
        if (c.names.isEmpty()) {
            EXPECT_EQ(events.names().size(), 2);
            EXPECT_TRUE(events.names().contains(QStringLiteral("_error_")));
            EXPECT_TRUE(events.names().contains(QStringLiteral("_done_")));
        } else {
            EXPECT_EQ(events.names(), c.names);
        }
        for (const SSEModel& e : events.events) {
            // Only the "_error_" event is looked into, because "_done_" has no data to
            // dereference.
            if (e.isStatusError()) {
                EXPECT_TRUE(e.data->contains(c.errorPart)) << e.data->toStdString();
            }
        }
        // The failure comes first as an error of the stream, naming the request, then as "_error_".
        ASSERT_EQ(events.errors.size(), 1) << events.sequence.join(',').toStdString();
        EXPECT_TRUE(events.errors.front().contains(c.errorPart)) << events.errors.front().toStdString();
        EXPECT_TRUE(events.errors.front().contains(QStringLiteral("/sse/client/connect")))
            << events.errors.front().toStdString();
        // In the sequence "error" marks the error of the stream and "_error_" the event. They must
        // be direct neighbours; value gives an empty string when nothing follows, so a missing
        // event fails the check without reading past the end.
        const qsizetype error = events.sequence.indexOf(QStringLiteral("error"));
        EXPECT_EQ(events.sequence.value(error + 1), QStringLiteral("_error_")) << events.sequence.join(',').toStdString();
        EXPECT_FALSE(mentions(*world.log, QStringLiteral("secret-token-77")));
        world.transport.unsubscribe();
    }
}

TEST(SSEClientTest, AFourth503IsAnErrorAfterTheRetries) {
    // Declared before the world and therefore outlives it. The waits between the attempts pass by
    // advancing this clock, not by real time.
    FakeClock clock;
    StreamWorld world;
    world.server.script("/sse/client/connect", qbtest::Reply::raw(503, "\n\n"));
    EventLog events;
    world.subscribe(events);
    ASSERT_TRUE(waitFor([&] { return world.server.requestsTo("/sse/client/connect").size() == 1; }));
    // Each wait is one and a half times the one before: 500, 750, 1125.
    for (const int wait : {500, 750, 1125}) {
        // Counted before the clock moves, so the check below asks for exactly one request more.
        const std::size_t sent = world.server.requestsTo("/sse/client/connect").size();
        // The answer is read, and the wait for the next attempt begins.
        settle(200);
        // Moves on by just the expected wait. If the client waited longer, the request would not
        // come and the check below would time out.
        clock.advance(wait);
        ASSERT_TRUE(waitFor([&] { return world.server.requestsTo("/sse/client/connect").size() == sent + 1; }));
    }
    ASSERT_TRUE(waitFor([&] { return events.events.size() >= 2; }))
        << events.names().join(',').toStdString() << " " << world.server.requestsTo("/sse/client/connect").size();
    // Two events in all: the first three answers were retried without a word to the listener.
    EXPECT_EQ(events.names(), (QStringList{QStringLiteral("_error_"), QStringLiteral("_done_")}));
    EXPECT_TRUE(events.events[0].data->contains(QStringLiteral("503")));
    // The first attempt and three retries.
    EXPECT_EQ(world.server.requestsTo("/sse/client/connect").size(), 4u);
}

TEST(SSEClientTest, AnAddressThatCannotBeUsedIsAnErrorEventNotAThrow) {
    StreamWorld world;
    EventLog events;
    // A path without scheme or host cannot be requested. The listener is attached afterwards and
    // must still get the failure.
    auto stream = world.transport.subscribe({}, {}, QStringLiteral("/sse/client/connect"));
    events.attach(stream);
    ASSERT_TRUE(waitFor([&] { return !events.events.empty(); }));
    EXPECT_TRUE(events.events[0].isStatusError());
    // The address was refused before anything went out to the server.
    EXPECT_TRUE(world.server.requests().empty());
}

// This server knows users and counts the open streams of each, which shows from its side whether
// the first connection was really closed.
TEST(SSEClientTest, ASecondSubscriptionClosesTheFirstAndOnlyItsEventsArrive) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const qint64 alice = server.edit([](qbtest::ServerState& s) { return s.addUser("13800000001", "pw", "Alice"); });
    // The token ties each stream to this user, so the counts below cover both subscriptions.
    const std::string token = server.edit([&](qbtest::ServerState& s) { return s.signIn(alice); });
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    // SSEClient is called through static functions here, so the transport is supplied as a
    // registered service.
    ScopedService<SSETransport> transport{std::make_shared<HttpSSETransport>()};
    const QString url = QString::fromStdString(server.rootUrl()) + QStringLiteral("/sse/client/connect");
    const SSEHeaders headers{{QStringLiteral("token"), QString::fromStdString(token)},
                             {QStringLiteral("Accept"), QStringLiteral("text/event-stream")}};

    EventLog first;
    first.attach(SSEClient::subscribeToSSE({{"familyList", nlohmann::ordered_json::array()}}, headers, url));
    // The first stream must be open and delivering before the second begins, or there would be
    // nothing to close.
    ASSERT_TRUE(waitFor([&] { return server.openStreamCount(alice) == 1 && first.events.size() >= 2; }));

    EventLog second;
    second.attach(SSEClient::subscribeToSSE({{"familyList", nlohmann::ordered_json::array()}}, headers, url));
    ASSERT_TRUE(waitFor([&] { return second.events.size() >= 2; }));
    // Taken once the second stream delivers; from here on the first list must not grow.
    const std::size_t firstSeen = first.events.size();
    // The server notices the closed connection at its next write.
    ASSERT_TRUE(waitFor([&] { return server.openStreamCount(alice) == 1; }));
    // The count is checked again after a pause, so that passing through 1 for a moment is not
    // enough.
    settle(300);
    EXPECT_EQ(server.openStreamCount(alice), 1u);
    EXPECT_EQ(first.events.size(), firstSeen);
    for (const SSEModel& e : first.events) {
        EXPECT_FALSE(e.isStatusError()) << "closing on purpose is not a failure";
    }

    // Takes no stream as argument: it ends the current subscription, here the second, and the
    // count must fall to zero.
    SSEClient::unsubscribeFromSSE();
    EXPECT_TRUE(waitFor([&] { return server.openStreamCount(alice) == 0; }));
}
