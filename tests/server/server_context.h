#pragma once

// What every endpoint of the loopback server works with: the state behind one lock, the caller
// checked from the token, the clock, the event streams, the switches that change answers, and the
// file the state is kept in. Endpoints are installed through `api`, which does the checks every call
// shares before the endpoint sees the request:
//   - a call that needs a signed-in user without a token answers code 10005 with the token message,
//     and with an unknown token code 10005;
//   - a "uid" header, or a "uid"/"userId" parameter, naming another user than the token's is
//     refused (code 40003): one user never acts for another.

#include "tests/server/event_hub.h"
#include "tests/server/request_params.h"
#include "tests/server/server_state.h"
#include "tests/server/test_server.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

namespace qbtest {

// Codes and texts of the server's refusals.
namespace server_code {
constexpr int tokenExpired = 10005;
constexpr int badRequest = 40000;
constexpr int reconnect = 40001;
constexpr int forbidden = 40003;
constexpr int notFound = 40004;
constexpr int wrongCode = 10010;
constexpr int wrongPassword = 10011;
constexpr int inviteByLink = 22222;
}  // namespace server_code

// One call as an endpoint sees it. The state is locked for the whole call.
struct Call {
    const RecordedRequest& request;
    RequestParams params;
    ServerState& state;
    qint64 userId = 0;     // the token's user; 0 for a call without sign-in
    std::string root;      // "http://host:port" as the client addressed the server
    QDateTime now;         // UTC
    bool changed = false;  // set when the endpoint changed the state

    UserRecord& me() {
        return *state.user(userId);
    }
    // The caller's ledger with the id of parameter `name`; none when it is gone or not theirs.
    LedgerRecord* myLedger(const std::string& name = "familyId");
    // The caller's own active member in the ledger with id `memId`; none when it is not theirs.
    MemberRecord* myMember(LedgerRecord& ledger, qint64 memId);
    // An address of the server for a "/..." path; other texts unchanged.
    std::string address(const std::string& pathOrUrl) const;
};

class ServerContext {
public:
    enum class Access { open, signedIn };
    using Endpoint = std::function<Reply(Call&)>;

    ServerContext(TestServer& http, EventHub& events);

    // An endpoint under the API root ("/api" + path).
    void api(const std::string& method, const std::string& path, Access access, Endpoint endpoint);
    TestServer& http() {
        return _http;
    }
    EventHub& events() {
        return _events;
    }

    // Runs `f` with the state locked.
    template <typename F>
    auto withState(F&& f) {
        std::lock_guard lock(_mutex);
        return f(_state);
    }
    // Runs `f` with the state locked and keeps the state file up to date afterwards.
    template <typename F>
    auto editState(F&& f) {
        std::lock_guard lock(_mutex);
        if constexpr (std::is_void_v<decltype(f(_state))>) {
            f(_state);
            saveLocked();
            sendPushesLocked();
        } else {
            auto result = f(_state);
            saveLocked();
            sendPushesLocked();
            return result;
        }
    }

    QDateTime now() const;
    void setClock(std::function<QDateTime()> nowUtc);

    // The file the state is written to after every change (atomically: a new file renamed over the
    // old one), with the uploads in a folder beside it. Loads it when it exists; false when it
    // exists but cannot be read (the state is then left as it was and nothing is written).
    bool useStateFile(const std::string& path);
    bool hasStateFile() const;
    // Writes an upload's bytes beside the state file (nothing without one).
    void saveUpload(const UploadRecord& upload);

    // The paths of the requests refused because they came without a token to a call that needs one
    // (a client that goes on calling after its user signed out), in the order they came.
    std::vector<std::string> refusedWithoutToken() const;

    // ---- switches ----
    std::atomic<bool> textCoordinates{false};
    std::atomic<int> pingFailureCode{0};
    // A stream's connect first sends what came after each ledger's position in its body.
    std::atomic<bool> replayOnConnect{true};
    // The next `times` calls of user `userId` to API path `path` (e.g. "/api/chat/message/list")
    // answer this HTTP status with a text body; the other users' calls are answered as usual.
    void failForUser(const std::string& path, qint64 userId, int httpStatus, const std::string& text, int times);
    void clearUserFailures();

    // ---- pushes (with the state locked) ----
    // The message to every member user of the ledger, each seeing their own "read" flag, as event
    // `name` with the usual payload around it.
    void pushMessage(const ServerState& state, const LedgerRecord& ledger, const MessageRecord& message,
                     const std::string& name, const std::string& deviceSequence = "");
    // The event of `message` as user `userId` receives it: `name` with the usual payload around it.
    Json messageEvent(const ServerState& state, const LedgerRecord& ledger, const MessageRecord& message,
                      const std::string& name, qint64 userId, const std::string& deviceSequence = "") const;
    // The ledger's current statistics to every member user.
    void pushStatistics(const ServerState& state, const LedgerRecord& ledger, const QDateTime& nowUtc);
    // A status message that is not part of any ledger's list (an invitation to a user not yet in it).
    void pushToUser(qint64 userId, const std::string& name, const Json& payload);
    // Called with the state locked right before each push reaches the user's streams (tests look
    // at what the state file holds then).
    void setPushObserver(std::function<void(qint64 userId, const std::string& name)> observer);

private:
    struct PendingPush {
        qint64 userId;
        std::string name;
        Json payload;
    };
    void saveLocked();
    // Pushes wait until the change that made them is in the state file: a server ended in between
    // must not lose a message its clients saw, nor give its msgId to the next one.
    void queuePush(qint64 userId, std::string name, Json payload);
    void sendPushesLocked();

    TestServer& _http;
    EventHub& _events;
    mutable std::mutex _mutex;
    ServerState _state;
    std::function<QDateTime()> _clock;
    std::string _stateFile;
    std::vector<PendingPush> _pendingPushes;
    std::function<void(qint64, const std::string&)> _pushObserver;
    std::vector<std::string> _refusedWithoutToken;
    struct UserFailure {
        std::string path;
        qint64 userId = 0;
        int httpStatus = 500;
        std::string text;
        int times = 0;
    };
    std::vector<UserFailure> _userFailures;
};

// Failed envelopes the endpoints answer.
struct Refusal {
    static Reply badRequest(const std::string& what = "参数错误") {
        return Reply::fail(server_code::badRequest, what);
    }
    static Reply forbidden(const std::string& what = "无权操作") {
        return Reply::fail(server_code::forbidden, what);
    }
    static Reply notFound(const std::string& what = "数据不存在") {
        return Reply::fail(server_code::notFound, what);
    }
    // A ledger that is gone or not the caller's; the client reloads its list on this text.
    static Reply ledger() {
        return Reply::fail(server_code::notFound, "familyId不正确");
    }
    static Reply member() {
        return Reply::fail(server_code::forbidden, "memId不正确");
    }
};

}  // namespace qbtest
