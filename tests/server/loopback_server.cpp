/*
 * Joins the HTTP transport, the event hub and the shared context into one test server, and offers
 * tests a single place to drive it. Construction installs the endpoints on the context; afterwards
 * requests arrive through the transport and are answered by those handlers. State is read and
 * edited through the context, which locks it for the duration of the callback. Failure switches
 * first complete the path with requestPath, then go to the transport when they concern a path
 * alone, or to the context when they concern one user; stream switches go to the hub.
 */
#include "tests/server/loopback_server.h"

#include "tests/server/category_endpoints.h"
#include "tests/server/chat_endpoints.h"
#include "tests/server/common_endpoints.h"
#include "tests/server/demo_data.h"
#include "tests/server/family_endpoints.h"
#include "tests/server/overview_endpoints.h"
#include "tests/server/user_endpoints.h"
#include "tests/server/zone_time.h"

#include <QUuid>

namespace qbtest {

// The context is built from _http and _events, so the class must keep declaring those two before
// _context. Members are destroyed in reverse order, so the context goes first.
LoopbackServer::LoopbackServer() : _context(std::make_unique<ServerContext>(_http, _events)) {
    installUserEndpoints(*_context);
    installFamilyEndpoints(*_context);
    installChatEndpoints(*_context);
    installCategoryEndpoints(*_context);
    installOverviewEndpoints(*_context);
    installCommonEndpoints(*_context);
}

LoopbackServer::~LoopbackServer() {
    // The transport has to stop before the members are destroyed, since the handlers work on the
    // context and that is the first to go.
    stop();
}

bool LoopbackServer::start(int port) {
    return _http.start(port);
}

void LoopbackServer::stop() {
    // Streams are closed first: this wakes the ones waiting for events and lets them end, while an
    // idle stream would otherwise go on sending keep-alives.
    _events.closeAll();
    _http.stop();
}

bool LoopbackServer::isRunning() const {
    return _http.isRunning();
}

int LoopbackServer::port() const {
    return _http.port();
}

std::string LoopbackServer::rootUrl() const {
    return _http.rootUrl();
}

std::string LoopbackServer::apiBaseUrl() const {
    return _http.apiBaseUrl();
}

bool LoopbackServer::useStateFile(const std::string& path) {
    return _context->useStateFile(path);
}

bool LoopbackServer::seedDemo() {
    const QDateTime now = _context->now();
    // The check and the seeding happen under one lock, so two calls cannot both seed; the second
    // finds the demo and returns false.
    return _context->editState([&](ServerState& state) {
        if (DemoData::isSeeded(state)) {
            return false;
        }
        DemoData::seed(state, now);
        return true;
    });
}

void LoopbackServer::setClock(std::function<QDateTime()> nowUtc) {
    _context->setClock(std::move(nowUtc));
}

void LoopbackServer::onPush(std::function<void(qint64, const std::string&)> observer) {
    _context->setPushObserver(std::move(observer));
}

QDateTime LoopbackServer::now() const {
    return _context->now();
}

std::size_t LoopbackServer::openStreamCount(qint64 userId) const {
    return _events.openCount(userId);
}

std::size_t LoopbackServer::openStreamCount() const {
    return _events.openCount();
}

std::vector<std::string> LoopbackServer::refusedWithoutToken() const {
    return _context->refusedWithoutToken();
}

std::vector<Json> LoopbackServer::messagesOf(qint64 familyId) const {
    // Copies the messages out while the state is locked, so the caller may keep the result. An
    // unknown ledger gives an empty list.
    return read([&](ServerState& state) {
        std::vector<Json> out;
        if (const LedgerRecord* ledger = state.ledger(familyId)) {
            for (const auto& m : ledger->messages) {
                out.push_back(m.send);
            }
        }
        return out;
    });
}

std::string LoopbackServer::requestPath(const std::string& path) {
    // A root counts only at the very start of the path. "/api/user" stays as it is, while
    // "/chat/message/send" and "chat/message/send" both become "/api/chat/message/send".
    for (const char* root : {"/api/", "/sse/", "/files/", "/static/", "/staticimage"}) {
        if (path.rfind(root, 0) == 0) {
            return path;
        }
    }
    return "/api" + (path.rfind('/', 0) == 0 ? path : "/" + path);
}

namespace {

void scriptFor(TestServer& http, const std::string& path, const Reply& reply, int times) {
    // Any negative count, such as kAlways, installs a script without a limit; zero or more is
    // passed on as the number of answers.
    if (times < 0) {
        http.script(path, reply);
    } else {
        http.scriptTimes(path, reply, times);
    }
}

}  // namespace

void LoopbackServer::failWith503(const std::string& path, int times) {
    _http.scriptTimes(requestPath(path), Reply::status(503), times);
}

void LoopbackServer::failWithStatus(const std::string& path, int httpStatus, const std::string& text, int times) {
    scriptFor(_http, requestPath(path), Reply::raw(httpStatus, text, "text/plain;charset=utf-8"), times);
}

void LoopbackServer::failForUser(const std::string& path, qint64 userId, int httpStatus, const std::string& text,
                                 int times) {
    // Kept in the context rather than scripted on the transport, whose scripts are chosen by path
    // and not by user.
    _context->failForUser(requestPath(path), userId, httpStatus, text, times);
}

void LoopbackServer::failWithEnvelope(const std::string& path, int code, const std::string& message, int times) {
    scriptFor(_http, requestPath(path), Reply::fail(code, message), times);
}

void LoopbackServer::answerWithoutData(const std::string& path, int times) {
    scriptFor(_http, requestPath(path), Reply::ok(), times);
}

void LoopbackServer::delayAnswers(const std::string& path, std::chrono::milliseconds delay, int times) {
    _http.delayAnswers(requestPath(path), delay, times);
}

void LoopbackServer::holdMadeAnswers(const std::string& path, std::chrono::milliseconds delay, int times) {
    _http.holdMadeAnswers(requestPath(path), delay, times);
}

void LoopbackServer::dropConnections(const std::string& path, int times) {
    scriptFor(_http, requestPath(path), Reply::dropped(), times);
}

void LoopbackServer::hangUp(const std::string& path, int times) {
    scriptFor(_http, requestPath(path), Reply::hungUp(), times);
}

void LoopbackServer::setStreamSilence(bool on) {
    _events.setSilent(on);
}

void LoopbackServer::closeStreamsAfter(int events) {
    _events.setCloseAfter(events);
}

void LoopbackServer::setPingFailure(int code) {
    _context->pingFailureCode = code;
}

void LoopbackServer::setTextCoordinates(bool on) {
    _context->textCoordinates = on;
}

void LoopbackServer::setReplayOnConnect(bool on) {
    _context->replayOnConnect = on;
}

qint64 LoopbackServer::postText(qint64 familyId, qint64 memId, const std::string& text) {
    // The return type is spelled out because the plain 0 below and msgId() would otherwise be
    // deduced as different types.
    return _context->editState([&](ServerState& state) -> qint64 {
        LedgerRecord* ledger = state.ledger(familyId);
        const MemberRecord* member = ledger != nullptr ? ledger->member(memId) : nullptr;
        if (member == nullptr) {
            return 0;
        }
        // Read once, so the message's time and its text form describe the same moment.
        const QDateTime now = _context->now();
        const std::string guid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        MessageRecord& message = state.appendMessage(*ledger, memId, member->userId, guid, load_type::text,
                                                     Json{{"text", text}}, now, zone_time::zone8Text(now),
                                                     zone_time::kServerOffsetMinutes);
        // Pushed within the same edit, after the append, so the reference to the stored message is
        // used while the state is still locked.
        _context->pushMessage(state, *ledger, message, "FAMILY_MESSAGE_NEW");
        return message.msgId();
    });
}

void LoopbackServer::clearFailures() {
    // Switches outside the transport are reset one by one, so a new one needs its own line here.
    // Streams opened while a close-after count was set keep that count; the 0 applies to those
    // opened later.
    _http.clearScripts();
    _events.setSilent(false);
    _events.setCloseAfter(0);
    _context->pingFailureCode = 0;
    _context->textCoordinates = false;
    _context->clearUserFailures();
}

}  // namespace qbtest
