#pragma once

// The loopback server that plays the application's server in tests and for the run command.
//
// It binds 127.0.0.1 only, on a free port unless one is asked for, and runs its own worker threads,
// so it can be driven from a test that runs the client on the UI thread. It records every request,
// checks every request's signature with the same constants the client signs with, and answers from a
// script per path (envelope, HTTP status, delay, dropped connection, Set-Cookie) or from a route
// handler. A reply may also be a stream that stays open and is written piece by piece (server-sent
// events). The server's own endpoints are routes installed by LoopbackServer.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qbtest {

using Json = nlohmann::ordered_json;
using NameValues = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart form as it arrived, in form order.
struct ReceivedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
    bool isFile() const { return !filename.empty(); }
};

struct RecordedRequest {
    std::string method;      // upper case, as sent ("GET", "POST")
    std::string target;      // the raw request-line target: path and encoded query
    std::string path;        // decoded path without the query
    std::string rawQuery;    // the encoded query after "?", empty when none
    NameValues query;        // decoded query entries in their order
    NameValues headers;      // header names in lower case
    std::string body;        // raw body; empty for a multipart request (see parts)
    std::vector<ReceivedPart> parts;
    NameValues cookies;      // from the Cookie header, in order
    bool signatureValid = false;
    std::string expectedSignature;  // what the server computed (empty when there was nothing to check)

    bool hasHeader(const std::string& name) const;
    std::string header(const std::string& name) const;  // first value, empty when absent
    bool hasQuery(const std::string& name) const;
    std::string queryValue(const std::string& name) const;
    std::vector<std::string> queryNames() const;
    std::string cookie(const std::string& name) const;
    // The body read as JSON; null when it is not JSON.
    Json json() const;
};

// The body of a reply that stays open and is written piece by piece (a server-sent-event stream).
// The server asks for the next piece from its worker thread until the stream ends, the client goes
// away or the server stops.
class ReplyStream {
public:
    virtual ~ReplyStream() = default;
    // The next piece, waiting at most `wait` for it: the text to write (empty when there is nothing
    // yet), or none when the stream has ended.
    virtual std::optional<std::string> next(std::chrono::milliseconds wait) = 0;
    // The connection has ended, whichever side ended it. Called once.
    virtual void finished() = 0;
};

// What the server answers.
struct Reply {
    int httpStatus = 200;
    // Sent as the body when set (compact JSON); otherwise `rawBody`.
    std::optional<Json> envelope;
    std::string rawBody;
    std::string contentType = "application/json;charset=utf-8";
    // Held back this long before answering (capped at maxDelay).
    std::chrono::milliseconds delay{0};
    // Sends the headers, then closes the connection before the promised body.
    bool dropConnection = false;
    // Closes the connection without a byte of answer (as a server closing an idle kept-alive
    // connection just as the request arrives).
    bool hangUp = false;
    std::vector<std::string> setCookies;  // one Set-Cookie header each
    // When set, the body is this stream, sent chunked with `contentType`.
    std::shared_ptr<ReplyStream> stream;

    // {"status": true, "code": 0, "message": "", "data": data}
    static Reply ok(Json data = nullptr);
    // {"status": false, "code": code, "message": message}
    static Reply fail(int code, std::string message);
    // A bare HTTP status without a body.
    static Reply status(int httpStatus);
    static Reply raw(int httpStatus, std::string body, std::string contentType = "text/plain");
    static Reply dropped();
    static Reply hungUp();
    static Reply streamed(std::shared_ptr<ReplyStream> stream, std::string contentType = "text/event-stream");

    Reply&& withDelay(std::chrono::milliseconds ms) &&;
    Reply&& withCookie(std::string setCookie) &&;
};

class TestServer {
public:
    using Handler = std::function<Reply(const RecordedRequest&)>;

    // Code of the failed envelope answered to a request whose signature does not verify.
    static constexpr int kBadSignatureCode = 10002;
    static constexpr const char* kBadSignatureMessage = "sign error";
    // Upper bound of a scripted delay, so a script can never hold a worker for long.
    static constexpr std::chrono::milliseconds maxDelay{10000};
    // Upper bound of the requests kept for assertions.
    static constexpr std::size_t maxRecorded = 100000;

    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Binds 127.0.0.1 (a free port when `port` is 0) and starts serving; false when it cannot bind.
    bool start(int port = 0);
    // Stops serving and joins the workers; safe to call twice.
    void stop();
    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:<port>", and the same followed by "/api" (the API root the client uses).
    std::string rootUrl() const;
    std::string apiBaseUrl() const;

    // Scripts by request path (the full path, e.g. "/api/user/profile/get"). A one-shot script is used
    // once, before the standing script of the same path.
    void script(const std::string& path, Reply reply);
    void scriptOnce(const std::string& path, Reply reply);
    // The same one-shot script `times` times.
    void scriptTimes(const std::string& path, const Reply& reply, int times);
    // Holds back the next `times` answers to `path` (every answer when `times` is negative) by
    // `delay`, capped at maxDelay; the answer itself is unchanged.
    void delayAnswers(const std::string& path, std::chrono::milliseconds delay, int times = -1);
    // The same, but each answer is made when its request comes and only its sending waits: what
    // changes on the server meanwhile is not in it.
    void holdMadeAnswers(const std::string& path, std::chrono::milliseconds delay, int times = -1);
    // The next `times` requests to `path` are handled as usual, then their connection closes without
    // a byte of the answer (what they did on the server stands).
    void hangUpAfterHandling(const std::string& path, int times);
    // Ends every delay now being held (scripted or of a reply): those answers go on at once. Later
    // delays hold as scripted. A test holds an answer for as long as the longest delay and lets it
    // go when it has seen what happens meanwhile, whatever the machine's speed.
    void releaseHeld();
    // Drops the scripts, delays and hang-ups.
    void clearScripts();

    // A handler for a method ("GET", "POST", ...) and a path; scripts take precedence over routes.
    void route(const std::string& method, const std::string& path, Handler handler);
    // A handler for every path that begins with `prefix` and has no route of its own.
    void routePrefix(const std::string& method, const std::string& prefix, Handler handler);
    // Requests to paths that begin with `prefix` are answered without a signature (the event stream
    // and the files the server hands out are fetched unsigned).
    void exemptFromSignature(const std::string& prefix);

    // When off, requests are answered without checking their signature (a server that plays a foreign
    // host). On by default.
    void setVerifySignatures(bool on);
    // Off by default: every answer closes its connection, so no idle connection can hold up stop().
    // When on, an idle connection lives 1 s, and stop() waits for it unless its client closes first.
    void setKeepAlive(bool on);

    // On by default; the standalone program turns it off so a long run keeps no bodies.
    void setRecording(bool on);
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    std::size_t requestCount() const;
    void clearRequests();

    // The server's own signature of an address and a signed text, with the build's signing constants.
    static std::string signatureOf(const std::string& address, const std::string& signedText);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace qbtest
