#pragma once

// The application's server, played in memory on 127.0.0.1 for tests and for the run command.
//
//   qbtest::LoopbackServer server;
//   server.start();                                   // a free port; stop() or the destructor ends it
//   const qint64 alice = server.edit([](qbtest::ServerState& s) { return s.addUser("13800000001", "pw", "Alice"); });
//   const std::string token = server.edit([&](qbtest::ServerState& s) { return s.signIn(alice); });
//   server.failWith503("/chat/message/send", 2);      // the next two sends answer 503
//   server.http().requestsTo("/api/chat/message/send"); // what the client sent
//
// Every request is checked as the real server would: the signature (not for the event stream and
// the files it hands out), the token, and that ids naming a user or a member belong to the token's
// user. Endpoints answer from the state (users, ledgers, members, categories, messages, invitations,
// uploads) and push what changes to the open event streams. Failure switches change the answers of
// chosen paths; a path is the request path ("/api/chat/message/send", "/sse/client/connect"), and a
// path without a known root ("/chat/message/send") is taken as an API path.

#include "tests/server/event_hub.h"
#include "tests/server/loopback_constants.h"
#include "tests/server/server_context.h"
#include "tests/server/server_state.h"
#include "tests/server/test_server.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qbtest {

class LoopbackServer {
public:
    static constexpr int kAlways = -1;
    static constexpr const char* kEventStreamPath = "/sse/client/connect";

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Binds 127.0.0.1 (a free port when `port` is 0); false when it cannot bind.
    bool start(int port = 0);
    // Closes the event streams and stops; safe to call twice.
    void stop();
    bool isRunning() const;
    int port() const;
    std::string rootUrl() const;     // "http://127.0.0.1:<port>", the event stream's base
    std::string apiBaseUrl() const;  // rootUrl() + "/api"

    // The transport: recorded requests, and scripts or routes of a test's own.
    TestServer& http() {
        return _http;
    }

    // ---- state ----
    // Runs `f(ServerState&)` with the state locked and returns its result.
    template <typename F>
    auto read(F&& f) const {
        return _context->withState(std::forward<F>(f));
    }
    // The same, and the state file (when one is used) is written afterwards.
    template <typename F>
    auto edit(F&& f) {
        return _context->editState(std::forward<F>(f));
    }
    // Keeps the state in `path` (see ServerContext::useStateFile).
    bool useStateFile(const std::string& path);
    // Seeds the demo when the state does not hold it yet; true when it seeded.
    bool seedDemo();
    // The server's clock (UTC); the system clock when unset. Set it before requests are made.
    void setClock(std::function<QDateTime()> nowUtc);
    QDateTime now() const;
    // Called with the state locked right before each push goes out to a user's streams.
    void onPush(std::function<void(qint64 userId, const std::string& name)> observer);

    // Open event streams of a user, and of everybody.
    std::size_t openStreamCount(qint64 userId) const;
    std::size_t openStreamCount() const;
    // Requests that needed a token and came without one (request paths, in order of arrival).
    std::vector<std::string> refusedWithoutToken() const;
    // The stored messages of a ledger (current versions), oldest first.
    std::vector<Json> messagesOf(qint64 familyId) const;

    // ---- failure switches ----
    // The next `times` requests to `path` answer HTTP 503.
    void failWith503(const std::string& path, int times);
    // Requests to `path` answer this HTTP status with a text body (`times` of them, or all).
    void failWithStatus(const std::string& path, int httpStatus, const std::string& text, int times = kAlways);
    // The next `times` requests of user `userId` to `path` answer this HTTP status with a text body
    // (a server busy for one user while it answers the others).
    void failForUser(const std::string& path, qint64 userId, int httpStatus, const std::string& text, int times);
    // Requests to `path` answer an envelope with status false and this code.
    void failWithEnvelope(const std::string& path, int code, const std::string& message, int times = kAlways);
    // Requests to `path` answer an envelope with status true and no data.
    void answerWithoutData(const std::string& path, int times = kAlways);
    // Answers to `path` are held back this long first (at most TestServer::maxDelay), then given.
    void delayAnswers(const std::string& path, std::chrono::milliseconds delay, int times = kAlways);
    // Answers to `path` are made at once and sent this much later: a change meanwhile is not in them.
    void holdMadeAnswers(const std::string& path, std::chrono::milliseconds delay, int times = kAlways);
    // Requests to `path` get the headers and then a closed connection.
    void dropConnections(const std::string& path, int times = kAlways);
    // Requests to `path` are not handled: the connection closes without a byte of answer.
    void hangUp(const std::string& path, int times = kAlways);
    // Streams write nothing the client counts (no events, no pong, no blank lines) while on.
    void setStreamSilence(bool on);
    // Streams opened from now on are closed by the server after their k-th event (0: never).
    void closeStreamsAfter(int events);
    // Pings answer status false with this code ("40001" reconnect, "10005" signed out); 0 turns it off.
    void setPingFailure(int code);
    // Charges are answered with their coordinates as texts.
    void setTextCoordinates(bool on);
    // Turns every switch off (the replay below stays as set).
    void clearFailures();
    // Whether a stream's connect sends first what came after each ledger's position in its body
    // (on by default); off, a client has only its own loads to fill what the stream missed.
    void setReplayOnConnect(bool on);

    // ---- as a member would ----
    // A text of member `memId` in the ledger, taken as the send call takes one (a guid of its own) and
    // pushed to the open streams; its msgId, 0 when the ledger or member is unknown.
    qint64 postText(qint64 familyId, qint64 memId, const std::string& text);

    // The request path a switch means: known roots stay, anything else is under "/api".
    static std::string requestPath(const std::string& path);

private:
    TestServer _http;
    EventHub _events;
    std::unique_ptr<ServerContext> _context;
};

}  // namespace qbtest
