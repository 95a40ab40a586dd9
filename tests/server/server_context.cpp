/*
 * Wraps every endpoint in one sequence: lock, parse, identify the user, apply planned failures,
 * run, save, then push. The mutex is held from start to end, so endpoints see the state alone and
 * must not call methods that lock again. Events are only queued while a change is being made and
 * go out after the state file is written. Upload bytes live in separate files beside that file and
 * are joined to their records again on loading.
 */
#include "tests/server/server_context.h"

#include "common/utils/convert/json_exact_number.h"
#include "tests/server/charge_overview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace qbtest {

namespace {

// QSaveFile writes to a temporary file and renames it over the target in commit, so a failure
// leaves the old content in place. The result of write needs no check, because commit returns
// false after a write error.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(bytes);
    return file.commit();
}

QString uploadFolderOf(const std::string& stateFile) {
    return QString::fromStdString(stateFile) + QStringLiteral(".uploads");
}

// Upload keys are made by the server from digits, letters, "-" and "."; anything else never
// becomes a file name.
bool isSafeKey(const std::string& key) {
    // With no slash in the set and no leading dot, a key can name neither another folder nor "..".
    return !key.empty() && key.size() < 100 && key.front() != '.' &&
           key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
               std::string::npos;
}

}  // namespace

// ---- Call ----

LedgerRecord* Call::myLedger(const std::string& name) {
    // A missing or unreadable parameter, an unknown ledger and one the caller does not belong to
    // all give null, so the caller cannot tell them apart.
    const auto familyId = params.integer(name);
    LedgerRecord* ledger = familyId ? state.ledger(*familyId) : nullptr;
    return ledger != nullptr && ledger->hasUser(userId) ? ledger : nullptr;
}

MemberRecord* Call::myMember(LedgerRecord& ledger, qint64 memId) {
    MemberRecord* member = ledger.member(memId);
    // The test for a positive userId stops a call without sign-in, whose userId is 0, from
    // matching a member whose userId is 0 too.
    return member != nullptr && !member->deleted && member->userId == userId && userId > 0 ? member : nullptr;
}

std::string Call::address(const std::string& pathOrUrl) const {
    return !pathOrUrl.empty() && pathOrUrl.front() == '/' ? root + pathOrUrl : pathOrUrl;
}

// ---- ServerContext ----

ServerContext::ServerContext(TestServer& http, EventHub& events)
    : _http(http), _events(events), _clock([] { return QDateTime::currentDateTimeUtc(); }) {}

QDateTime ServerContext::now() const {
    return _clock();
}

std::vector<std::string> ServerContext::refusedWithoutToken() const {
    std::lock_guard lock(_mutex);
    return _refusedWithoutToken;
}

void ServerContext::setClock(std::function<QDateTime()> nowUtc) {
    std::lock_guard lock(_mutex);
    // An empty function brings back the system clock, so _clock can always be called.
    _clock = nowUtc ? std::move(nowUtc) : [] {
        return QDateTime::currentDateTimeUtc();
    };
}

// The route keeps a pointer to this context, which must therefore outlive the requests served by
// the TestServer. Answers follow the order of the checks: a malformed body is refused as a bad
// request even when the token is missing as well.
void ServerContext::api(const std::string& method, const std::string& path, Access access, Endpoint endpoint) {
    _http.route(method, "/api" + path, [this, access, endpoint = std::move(endpoint)](const RecordedRequest& request) {
        std::lock_guard lock(_mutex);
        Call call{request, RequestParams(request), _state, 0, {}, _clock(), false};
        if (!call.params.wellFormed()) {
            return Refusal::badRequest("请求体不是JSON对象");
        }
        const std::string host = request.header("host");
        call.root = "http://" + (host.empty() ? "127.0.0.1:" + std::to_string(_http.port()) : host);

        const std::string token = request.header("token");
        // An open endpoint goes on with userId 0 when the token is missing or unknown. Only a
        // missing token is recorded in _refusedWithoutToken, not an unknown one.
        if (const auto user = _state.userOfToken(token)) {
            call.userId = *user;
        } else if (access == Access::signedIn) {
            if (token.empty()) {
                _refusedWithoutToken.push_back(request.path);
                return Reply::fail(server_code::tokenExpired, "jwt String argument cannot be null or empty");
            }
            return Reply::fail(server_code::tokenExpired, "登录已过期，请重新登录");
        }
        if (call.userId > 0) {
            const std::string uid = request.header("uid");
            // Compared as text, so "07" does not pass for user 7.
            if (!uid.empty() && uid != std::to_string(call.userId)) {
                return Refusal::forbidden("用户不匹配");
            }
            for (const char* name : {"uid", "userId"}) {
                // integer gives an empty optional for a value that does not read, and that never
                // equals a user id, so "abc" is refused too. Absent and null parameters are
                // skipped.
                if (call.params.hasValue(name) && call.params.integer(name) != call.userId) {
                    return Refusal::forbidden("用户不匹配");
                }
            }
        }
        // Runs after the identity checks and before the endpoint, so a planned failure leaves the
        // state untouched. The first entry with calls left is used up before a later one for the
        // same user and path.
        for (UserFailure& failure : _userFailures) {
            if (failure.times > 0 && failure.userId == call.userId && failure.path == request.path) {
                --failure.times;
                return Reply::raw(failure.httpStatus, failure.text, "text/plain;charset=utf-8");
            }
        }
        // The order is the rule here: the change reaches the state file before its events reach a
        // stream. Pushes go out even when the endpoint did not set changed, and before the reply
        // is returned.
        Reply reply = endpoint(call);
        if (call.changed) {
            saveLocked();
        }
        sendPushesLocked();
        return reply;
    });
}

void ServerContext::failForUser(const std::string& path, qint64 userId, int httpStatus, const std::string& text,
                                int times) {
    std::lock_guard lock(_mutex);
    _userFailures.push_back({path, userId, httpStatus, text, times});
}

void ServerContext::clearUserFailures() {
    std::lock_guard lock(_mutex);
    _userFailures.clear();
}

// A missing file is no error: the present state is kept and written there at once. When loading
// fails, _state and _stateFile both keep their former values.
bool ServerContext::useStateFile(const std::string& path) {
    std::lock_guard lock(_mutex);
    QFile file(QString::fromStdString(path));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray bytes = file.readAll();
        const Json json = parseJsonExact(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        auto loaded = json.is_discarded() ? std::nullopt : ServerState::fromJson(json);
        if (!loaded) {
            return false;
        }
        const QDir folder(uploadFolderOf(path));
        for (auto& [key, upload] : loaded->uploads) {
            QFile stored(folder.filePath(QString::fromStdString(key)));
            // An upload whose file is missing keeps its record, only without bytes read from disk.
            if (isSafeKey(key) && stored.open(QIODevice::ReadOnly)) {
                upload.bytes = stored.readAll().toStdString();
            }
        }
        _state = std::move(*loaded);
    }
    _stateFile = path;
    saveLocked();
    return true;
}

bool ServerContext::hasStateFile() const {
    std::lock_guard lock(_mutex);
    return !_stateFile.empty();
}

void ServerContext::saveUpload(const UploadRecord& upload) {
    // Called with the state locked, like every change.
    if (_stateFile.empty() || !isSafeKey(upload.key)) {
        return;
    }
    // The folder is created with the first upload; for a state file "state.json" it is
    // "state.json.uploads".
    const QDir folder(uploadFolderOf(_stateFile));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        return;
    }
    writeAtomically(folder.filePath(QString::fromStdString(upload.key)), QByteArray::fromStdString(upload.bytes));
}

// Writes the whole state each time and expects the mutex to be held; locking here would deadlock.
// Without a state file the state lives in memory only.
void ServerContext::saveLocked() {
    if (_stateFile.empty()) {
        return;
    }
    const std::string text = dumpJson(_state.toJson());
    writeAtomically(QString::fromStdString(_stateFile), QByteArray::fromStdString(text));
}

// The event differs per recipient: "read" is true just for the user who sent the message, and
// viewOf gets the same userId. When the sender is no longer found in the ledger, icon and name are
// empty.
Json ServerContext::messageEvent(const ServerState& state, const LedgerRecord& ledger, const MessageRecord& message,
                                const std::string& name, qint64 userId, const std::string& deviceSequence) const {
    const MemberRecord* sender = ledger.member(message.memId());
    const UserRecord* senderUser = sender != nullptr ? state.user(sender->userId) : nullptr;
    return Json{{"businessType", name},
                {"familyId", ledger.familyId},
                {"senderId", message.memId()},
                {"msgId", message.msgId()},
                {"senderIcon", sender != nullptr ? sender->icon : std::string()},
                {"senderName", sender != nullptr ? sender->name
                                                 : (senderUser != nullptr ? senderUser->nickName : std::string())},
                {"getsenderDeviceSequence", deviceSequence},
                {"read", message.senderUserId == userId},
                {"data", state.viewOf(message, ledger.familyId, userId, textCoordinates)}};
}

void ServerContext::pushMessage(const ServerState& state, const LedgerRecord& ledger, const MessageRecord& message,
                                const std::string& name, const std::string& deviceSequence) {
    for (qint64 userId : ledger.userIds()) {
        // Users without an open stream are skipped before their event is built, so the push
        // observer does not hear of them either. pushStatistics makes no such check.
        if (_events.openCount(userId) == 0) {
            continue;
        }
        queuePush(userId, name, messageEvent(state, ledger, message, name, userId, deviceSequence));
    }
}

void ServerContext::pushStatistics(const ServerState&, const LedgerRecord& ledger, const QDateTime& nowUtc) {
    const Json statistics = ChargeOverview::ledgerStatistics(ledger, nowUtc);
    const Json map = ChargeOverview::ledgerStatisticsMap(ledger, nowUtc);
    // Nothing in it depends on the recipient, so it is built once and copied for each user.
    Json payload{{"businessType", "FAMILY_STATISTICS"},
                 {"familyId", ledger.familyId},
                 {"msgId", ledger.lastMsgId},
                 {"data",
                  {{"familyId", ledger.familyId},
                   {"loadDataType", load_type::statusStatistics},
                   {"loadData", {{"familyStatistics", statistics}, {"familyStatisticsMap", map}}}}}};
    for (qint64 userId : ledger.userIds()) {
        queuePush(userId, "FAMILY_STATISTICS", payload);
    }
}

void ServerContext::pushToUser(qint64 userId, const std::string& name, const Json& payload) {
    queuePush(userId, name, payload);
}

void ServerContext::setPushObserver(std::function<void(qint64, const std::string&)> observer) {
    std::lock_guard lock(_mutex);
    _pushObserver = std::move(observer);
}

// Needs the mutex held. The queue is emptied at the end of an api call or of editState; what is
// queued inside withState waits for the next of these.
void ServerContext::queuePush(qint64 userId, std::string name, Json payload) {
    _pendingPushes.push_back({userId, std::move(name), std::move(payload)});
}

void ServerContext::sendPushesLocked() {
    std::vector<PendingPush> pushes;
    // Taking the queue out first empties it and keeps the loop on a list of its own. The observer
    // runs with the mutex held and must not call a locking method of this context.
    pushes.swap(_pendingPushes);
    for (const PendingPush& push : pushes) {
        if (_pushObserver) {
            _pushObserver(push.userId, push.name);
        }
        _events.push(push.userId, push.name, push.payload);
    }
}

}  // namespace qbtest
