// The answers a test scripts for the loopback server: an envelope, a status, a raw body, a dropped or
// hung-up connection, a stream, each with its delay and cookie.
#include "tests/server/test_server.h"

namespace qbtest {

// ---- Reply ----

Reply Reply::ok(Json data) {
    Reply reply;
    reply.envelope = Json{{"status", true}, {"code", 0}, {"message", ""}, {"data", std::move(data)}};
    return reply;
}

Reply Reply::fail(int code, std::string message) {
    Reply reply;
    reply.envelope = Json{{"status", false}, {"code", code}, {"message", std::move(message)}};
    return reply;
}

Reply Reply::status(int httpStatus) {
    Reply reply;
    reply.httpStatus = httpStatus;
    reply.contentType.clear();
    return reply;
}

Reply Reply::raw(int httpStatus, std::string body, std::string contentType) {
    Reply reply;
    reply.httpStatus = httpStatus;
    reply.rawBody = std::move(body);
    reply.contentType = std::move(contentType);
    return reply;
}

Reply Reply::dropped() {
    Reply reply;
    reply.dropConnection = true;
    return reply;
}

Reply Reply::hungUp() {
    Reply reply;
    reply.hangUp = true;
    return reply;
}

Reply Reply::streamed(std::shared_ptr<ReplyStream> stream, std::string contentType) {
    Reply reply;
    reply.stream = std::move(stream);
    reply.contentType = std::move(contentType);
    return reply;
}

Reply&& Reply::withDelay(std::chrono::milliseconds ms) && {
    delay = ms;
    return std::move(*this);
}

Reply&& Reply::withCookie(std::string setCookie) && {
    setCookies.push_back(std::move(setCookie));
    return std::move(*this);
}

}  // namespace qbtest
