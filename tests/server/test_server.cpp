/*
 * Runs an HTTP server on the loopback address and answers requests from scripts and route
 * handlers. Catch-all httplib handlers gather the body or form parts and pass them to
 * Impl::handle, which parses the request, records it, compares signatures, picks a reply and
 * either writes it or shuts the socket. Test threads change the scripts while worker threads read
 * them, so that state sits behind one mutex, with a few switches kept as atomics. Waits for delays
 * share one condition variable, which stop() and releaseHeld() signal. stop() must have joined the
 * listener before the Impl goes away.
 */
#include "tests/server/test_server.h"

#include "common/utils/convert/json_exact_number.h"
#include "tests/server/server_signature.h"

// The packaged library is built with these; the header must see the same switches so its types
// match the library's.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qbtest {

namespace {

// Shuts the server's end of the connection between `localPort` (the server's) and `remotePort`
// down, so the client reads the end of the connection before any answer.
void hangUpConnection(int localPort, int remotePort) {
    // httplib does not hand its socket to a handler, so the socket is looked up among the
    // process's open descriptors, which Linux lists as numbered entries in this folder.
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) {
        return;
    }
    const auto portOf = [](const sockaddr_storage& address) {
        return address.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port) : -1;
    };
    // The entries "." and ".." become 0 through atoi, so the check for fd <= 2 below skips them
    // together with the standard streams.
    while (const dirent* entry = readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Descriptors that are not sockets fail getsockname, and listening sockets have no peer,
        // so both are passed over.
        if (fd <= 2 || getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
            continue;
        }
        // Both ports must match in this order. A client in the same process owns the other end
        // with the ports swapped: for server port 5000 and client port 41000, its local port is
        // 41000, so its descriptor is left alone.
        if (portOf(local) == localPort && portOf(peer) == remotePort) {
            // shutdown ends the connection but leaves the descriptor open. Closing it here would
            // let the number be reused while httplib still holds it and closes it later.
            shutdown(fd, SHUT_RDWR);
        }
    }
    closedir(folder);
}

std::string lower(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 may be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Form decoding of one query component: "%XX" escapes and "+" as a blank.
std::string decodeComponent(const std::string& text) {
    // Malformed escapes are kept as they stand: "100%" and "%zz" come out unchanged.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text. In "%41" the last index is 2, and 0 + 2 < 3 holds;
        // in "%4" it does not, so the percent sign is copied.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%2B" gives 2 * 16 + 11 = 43, a plus sign. It is pushed directly, so it is not
                // turned into a blank as a bare "+" is below.
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(c == '+' ? ' ' : c);
    }
    return out;
}

NameValues parseQuery(const std::string& rawQuery) {
    NameValues out;
    std::size_t start = 0;
    // Trailing "&" leaves start equal to the size, which gives one last empty pair and then ends
    // the loop. The cap of 10000 entries bounds the work for one request.
    while (start <= rawQuery.size() && !rawQuery.empty() && out.size() < 10000) {
        auto end = rawQuery.find('&', start);
        if (end == std::string::npos) {
            end = rawQuery.size();
        }
        // Splitting comes before decoding, so an encoded "%26" or "%3D" inside a value does not
        // cut it.
        const std::string pair = rawQuery.substr(start, end - start);
        if (!pair.empty()) {
            // The first "=" divides name from value: "a=1&b&c=x=y" gives ("a", "1"), ("b", "") and
            // ("c", "x=y").
            const auto eq = pair.find('=');
            if (eq == std::string::npos) {
                out.emplace_back(decodeComponent(pair), std::string());
            } else {
                out.emplace_back(decodeComponent(pair.substr(0, eq)), decodeComponent(pair.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return out;
}

NameValues parseCookies(const std::string& header) {
    NameValues out;
    std::size_t start = 0;
    while (start < header.size() && out.size() < 1000) {
        auto end = header.find(';', start);
        if (end == std::string::npos) {
            end = header.size();
        }
        // Browsers and clients separate cookies with "; ", so the blank after the semicolon has to
        // go: "a=1; b=2" yields the names "a" and "b", not " b".
        const std::string item = trim(header.substr(start, end - start));
        const auto eq = item.find('=');
        // Items without "=" are dropped, and values stay as sent, with no percent decoding.
        if (eq != std::string::npos) {
            out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
        }
        start = end + 1;
    }
    return out;
}

// The text the client signs for a request: empty for a GET, the raw body for a JSON body, and the
// compact JSON of the text fields in form order for a multipart form.
std::string signedTextOf(const RecordedRequest& request) {
    if (request.method == "GET") {
        return {};
    }
    if (!request.parts.empty()) {
        // Json is the ordered variant, so the fields are dumped in the order they were first
        // inserted. A sorted object would give another text and so another signature.
        Json fields = Json::object();
        for (const auto& part : request.parts) {
            if (!part.isFile()) {
                // A repeated field name overwrites the earlier value but keeps its place. File
                // parts are left out of the signed text.
                fields[part.name] = part.content;
            }
        }
        return fields.dump();
    }
    return request.body;
}

// Returns the first match as a reference into `values`, or to a shared empty string, so `values`
// must outlive the result. The accessors below copy it at once.
const std::string& findValue(const NameValues& values, const std::string& name) {
    static const std::string empty;
    for (const auto& [key, value] : values) {
        if (key == name) {
            return value;
        }
    }
    return empty;
}

bool containsName(const NameValues& values, const std::string& name) {
    return std::any_of(values.begin(), values.end(), [&](const auto& kv) { return kv.first == name; });
}

}  // namespace

// ---- RecordedRequest ----

bool RecordedRequest::hasHeader(const std::string& name) const {
    // Stored header names are in lower case, so the name asked for is lowered too. Query and
    // cookie names are compared with their case as it is.
    return containsName(headers, lower(name));
}

std::string RecordedRequest::header(const std::string& name) const {
    return findValue(headers, lower(name));
}

bool RecordedRequest::hasQuery(const std::string& name) const {
    return containsName(query, name);
}

std::string RecordedRequest::queryValue(const std::string& name) const {
    return findValue(query, name);
}

std::vector<std::string> RecordedRequest::queryNames() const {
    std::vector<std::string> names;
    for (const auto& kv : query) {
        names.push_back(kv.first);
    }
    return names;
}

std::string RecordedRequest::cookie(const std::string& name) const {
    return findValue(cookies, name);
}

Json RecordedRequest::json() const {
    Json parsed = parseJsonExact(body);
    // A failed parse becomes null, so a body that is the JSON text "null" looks the same as one
    // that is not JSON.
    return parsed.is_discarded() ? Json() : parsed;
}

// ---- TestServer ----

struct TestServer::Impl {
    httplib::Server server;
    std::thread listener;
    // The atomics from here on are read by worker threads without the mutex, so a switch changed
    // in mid-run applies from the next time a request reads it.
    std::atomic<int> port{0};
    std::atomic<bool> running{false};
    std::atomic<bool> verifySignatures{true};
    std::atomic<bool> keepAlive{false};
    std::atomic<bool> recording{true};

    // Guards the plain members declared below it. It is not recursive, so the helpers that lock it
    // (isUnsigned, takeDelayOf, holdBack and others) must be called without it held. It is mutable
    // because const methods lock it too.
    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    bool stopping = false;
    // Counts the releases of held delays: a delay ends when it changes.
    std::uint64_t releases = 0;
    std::vector<RecordedRequest> recorded;
    std::map<std::string, Reply> scripts;
    // One queue per path, used from the front, so one-shot replies come out in the order they were
    // scripted.
    std::map<std::string, std::deque<Reply>> onceScripts;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    // A vector rather than a map, because the order of registration decides which prefix wins.
    std::vector<std::pair<std::pair<std::string, std::string>, Handler>> prefixRoutes;
    std::vector<std::string> unsignedPrefixes;
    struct Delay {
        std::chrono::milliseconds delay{0};
        int remaining = -1;  // negative: every answer
    };
    std::map<std::string, Delay> delays;
    // Waits that come after the reply is made, while `delays` holds those that come before it.
    std::map<std::string, Delay> madeDelays;
    std::map<std::string, int> hangUpsAfterHandling;

    bool isUnsigned(const std::string& path) const;
    std::chrono::milliseconds takeDelay(const std::string& path) { return takeDelayOf(delays, path); }
    std::chrono::milliseconds takeDelayOf(std::map<std::string, Delay>& from, const std::string& path);
    bool takeHangUpAfterHandling(const std::string& path);

    void handle(const httplib::Request& req, httplib::Response& res, std::vector<ReceivedPart> parts,
                std::string body);
    Reply answer(const RecordedRequest& request);
    void send(const Reply& reply, httplib::Response& res);
    // Sleeps for a scripted delay, waking at once when the server stops or the held delays of
    // requests seen before release `release` are released.
    void holdBack(std::chrono::milliseconds delay, std::uint64_t release);
    bool isStopping() const {
        std::lock_guard lock(mutex);
        return stopping;
    }
};

TestServer::TestServer() : _impl(std::make_unique<Impl>()) {
    // The handlers capture the Impl, which lives on the heap and owns the httplib server that
    // stores them.
    auto* impl = _impl.get();
    // Kept-alive connections (only when asked for) stay open for 1 s of idleness.
    impl->server.set_keep_alive_timeout(1);
    impl->server.set_keep_alive_max_count(1000);
    // Headers and body go out in separate writes; without this the body waits for a delayed ACK.
    impl->server.set_tcp_nodelay(true);
    impl->server.set_read_timeout(2, 0);
    // Without an idle interval the accept loop polls without pause and burns a core.
    impl->server.set_idle_interval(0, 50000);
    impl->server.set_write_timeout(2, 0);
    impl->server.set_payload_max_length(64 * 1024 * 1024);
    // An open event stream holds a worker for its whole life, so keep plenty of them.
    impl->server.new_task_queue = [] { return new httplib::ThreadPool(48); };

    auto plain = [impl](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res, {}, req.body);
    };
    auto withContent = [impl](const httplib::Request& req, httplib::Response& res,
                              const httplib::ContentReader& reader) {
        // Parts are collected in arrival order, because the signed text of a form depends on the
        // order of its fields.
        std::vector<ReceivedPart> parts;
        std::string body;
        if (req.is_multipart_form_data()) {
            reader(
                [&parts](const httplib::MultipartFormData& file) {
                    // Returning false stops the reader, so a form with a 1001st part is not read
                    // further.
                    if (parts.size() >= 1000) {
                        return false;
                    }
                    parts.push_back({file.name, file.filename, file.content_type, {}});
                    return true;
                },
                [&parts](const char* data, std::size_t length) {
                    // A part's content may come in several pieces. Each belongs to the part whose
                    // header was seen last.
                    if (!parts.empty()) {
                        parts.back().content.append(data, length);
                    }
                    return true;
                });
        } else {
            reader([&body](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
        }
        impl->handle(req, res, std::move(parts), std::move(body));
    };
    const std::string any = ".*";
    impl->server.Get(any, plain);
    impl->server.Delete(any, plain);
    impl->server.Options(any, plain);
    impl->server.Post(any, plain);
    impl->server.Put(any, plain);
    impl->server.Patch(any, plain);
    impl->server.Post(any, httplib::Server::HandlerWithContentReader(withContent));
    impl->server.Put(any, httplib::Server::HandlerWithContentReader(withContent));
    impl->server.Patch(any, httplib::Server::HandlerWithContentReader(withContent));
    impl->server.Delete(any, httplib::Server::HandlerWithContentReader(withContent));
}

TestServer::~TestServer() {
    // Destroying a std::thread that is still joinable ends the process, so the listener is joined
    // first.
    stop();
}

bool TestServer::start(int port) {
    // A running server keeps its port; the `port` argument is then ignored.
    if (_impl->running) {
        return true;
    }
    // A client that goes away while a stream is being written would otherwise end the process with
    // SIGPIPE on the next write; the write failing is how the stream notices.
    struct sigaction current {};
    // Replaces just the default action, so a handler the program has set itself stays. The change
    // is for the whole process and is not undone by stop().
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }
    {
        std::lock_guard lock(_impl->mutex);
        // Cleared for a start after a stop; left set, it would end every hold and stream at once.
        _impl->stopping = false;
    }
    int bound = 0;
    if (port > 0) {
        bound = _impl->server.bind_to_port("127.0.0.1", port) ? port : -1;
    } else {
        bound = _impl->server.bind_to_any_port("127.0.0.1");
    }
    if (bound <= 0) {
        return false;
    }
    _impl->port = bound;
    _impl->running = true;
    // The socket already listens, so requests made before the thread runs wait in the backlog.
    _impl->listener = std::thread([impl = _impl.get()] { impl->server.listen_after_bind(); });
    // stop() only reaches a server whose accept loop runs, so wait (briefly) until it does.
    for (int waited = 0; waited < 2000 && !_impl->server.is_running(); ++waited) {
        // 2000 waits of 500 microseconds bound this at about one second, or somewhat more with
        // scheduling.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

void TestServer::stop() {
    if (!_impl->running) {
        return;
    }
    {
        // Setting the flag under the mutex keeps a worker in holdBack from checking it, finding it
        // false and then missing the notification.
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
    }
    // Held workers are woken before the join below, which would otherwise last until their delays
    // ran out.
    _impl->stopSignal.notify_all();
    _impl->server.stop();
    if (_impl->listener.joinable()) {
        _impl->listener.join();
    }
    _impl->running = false;
}

bool TestServer::isRunning() const {
    return _impl->running;
}

int TestServer::port() const {
    return _impl->port;
}

std::string TestServer::rootUrl() const {
    return "http://127.0.0.1:" + std::to_string(_impl->port.load());
}

std::string TestServer::apiBaseUrl() const {
    return rootUrl() + "/api";
}

void TestServer::script(const std::string& path, Reply reply) {
    std::lock_guard lock(_impl->mutex);
    _impl->scripts[path] = std::move(reply);
}

void TestServer::scriptOnce(const std::string& path, Reply reply) {
    std::lock_guard lock(_impl->mutex);
    _impl->onceScripts[path].push_back(std::move(reply));
}

void TestServer::scriptTimes(const std::string& path, const Reply& reply, int times) {
    // The lock spans the whole loop, so a request cannot find the queue half filled.
    std::lock_guard lock(_impl->mutex);
    for (int i = 0; i < times && i < 100000; ++i) {
        _impl->onceScripts[path].push_back(reply);
    }
}

void TestServer::delayAnswers(const std::string& path, std::chrono::milliseconds delay, int times) {
    std::lock_guard lock(_impl->mutex);
    // A second call for the same path replaces the earlier delay and its count. Negative counts
    // are stored as -1, which takeDelayOf does not count down.
    _impl->delays[path] = Impl::Delay{delay, times < 0 ? -1 : times};
}

void TestServer::holdMadeAnswers(const std::string& path, std::chrono::milliseconds delay, int times) {
    std::lock_guard lock(_impl->mutex);
    _impl->madeDelays[path] = Impl::Delay{delay, times < 0 ? -1 : times};
}

void TestServer::hangUpAfterHandling(const std::string& path, int times) {
    std::lock_guard lock(_impl->mutex);
    _impl->hangUpsAfterHandling[path] = times;
}

void TestServer::releaseHeld() {
    {
        std::lock_guard lock(_impl->mutex);
        // A counter needs no resetting, unlike a flag. Requests that saw 4 go on once it is 5,
        // while a request that arrives later reads 5 and holds as scripted.
        ++_impl->releases;
    }
    _impl->stopSignal.notify_all();
}

void TestServer::clearScripts() {
    // Routes, signature exemptions and recorded requests stay. Requests already waiting have taken
    // their delay and go on waiting; releaseHeld() frees those.
    std::lock_guard lock(_impl->mutex);
    _impl->scripts.clear();
    _impl->onceScripts.clear();
    _impl->delays.clear();
    _impl->madeDelays.clear();
    _impl->hangUpsAfterHandling.clear();
}

void TestServer::route(const std::string& method, const std::string& path, Handler handler) {
    std::lock_guard lock(_impl->mutex);
    _impl->routes[{method, path}] = std::move(handler);
}

void TestServer::routePrefix(const std::string& method, const std::string& prefix, Handler handler) {
    std::lock_guard lock(_impl->mutex);
    // Adds to the list without replacing, so registering a prefix twice for one method leaves the
    // first handler in use, whereas route() replaces.
    _impl->prefixRoutes.push_back({{method, prefix}, std::move(handler)});
}

void TestServer::exemptFromSignature(const std::string& prefix) {
    std::lock_guard lock(_impl->mutex);
    _impl->unsignedPrefixes.push_back(prefix);
}

void TestServer::setRecording(bool on) {
    _impl->recording = on;
}

void TestServer::setVerifySignatures(bool on) {
    _impl->verifySignatures = on;
}

void TestServer::setKeepAlive(bool on) {
    _impl->keepAlive = on;
}

std::vector<RecordedRequest> TestServer::requests() const {
    std::lock_guard lock(_impl->mutex);
    // Returns a copy made under the lock, so the caller can walk it while workers record more.
    return _impl->recorded;
}

std::vector<RecordedRequest> TestServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(_impl->mutex);
    std::vector<RecordedRequest> out;
    std::copy_if(_impl->recorded.begin(), _impl->recorded.end(), std::back_inserter(out),
                 [&](const RecordedRequest& r) { return r.path == path; });
    return out;
}

std::size_t TestServer::requestCount() const {
    std::lock_guard lock(_impl->mutex);
    return _impl->recorded.size();
}

void TestServer::clearRequests() {
    std::lock_guard lock(_impl->mutex);
    _impl->recorded.clear();
}

std::string TestServer::signatureOf(const std::string& address, const std::string& signedText) {
    return serverSignature(address, signedText);
}

void TestServer::Impl::handle(const httplib::Request& req, httplib::Response& res, std::vector<ReceivedPart> parts,
                              std::string body) {
    RecordedRequest request;
    request.method = req.method;
    request.target = req.target;
    const auto mark = req.target.find('?');
    // Taken from the raw target, so "/api/x?a=%20" gives "a=%20". The decoding is left to
    // parseQuery.
    request.rawQuery = mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
    request.path = req.path;
    request.query = parseQuery(request.rawQuery);
    for (const auto& [name, value] : req.headers) {
        request.headers.emplace_back(lower(name), value);
    }
    request.parts = std::move(parts);
    request.body = std::move(body);
    request.cookies = parseCookies(req.get_header_value("Cookie"));

    // The client signs the address it sends: scheme, the Host header and the raw target.
    const std::string address = "http://" + req.get_header_value("Host") + req.target;
    // Computed even when checking is off, so a test can still compare signatures. It needs the
    // parts and body already moved into `request`.
    request.expectedSignature = serverSignature(address, signedTextOf(request));
    // The has_header check keeps a missing header from matching by way of an empty value.
    request.signatureValid = req.has_header("sign") && req.get_header_value("sign") == request.expectedSignature;

    // A release from the moment the request is seen (recorded) on ends its holds.
    std::uint64_t release = 0;
    {
        // The release count is read under the same lock that records the request. A test that sees
        // the request in requests() and then calls releaseHeld() is therefore sure to free it.
        std::lock_guard lock(mutex);
        release = releases;
        // At the cap the oldest requests are kept and new ones go unrecorded, though they are
        // still answered.
        if (recording && recorded.size() < maxRecorded) {
            recorded.push_back(request);
        }
    }

    Reply reply;
    // A refused request uses up no one-shot script, delay or hang-up and reaches no route.
    if (verifySignatures && !request.signatureValid && !isUnsigned(request.path)) {
        reply = Reply::fail(kBadSignatureCode, kBadSignatureMessage);
    } else {
        // This hold comes before the reply is made, so changes on the server during the wait show
        // in it. All holds share one `release`, so a release during the first also ends the later
        // ones at once.
        holdBack(takeDelay(request.path), release);
        reply = answer(request);
        // The || stops early, so a reply that already hangs up does not use up one of the path's
        // counted hang-ups.
        reply.hangUp = reply.hangUp || takeHangUpAfterHandling(request.path);
        // The reply already exists here, so this wait delays the sending without changing the
        // content.
        holdBack(takeDelayOf(madeDelays, request.path), release);
    }
    holdBack(reply.delay, release);
    if (reply.hangUp) {
        // What httplib writes next goes nowhere.
        hangUpConnection(req.local_port, req.remote_port);
        res.set_header("Connection", "close");
        return;
    }
    send(reply, res);
}

bool TestServer::Impl::isUnsigned(const std::string& path) const {
    std::lock_guard lock(mutex);
    // rfind from position 0 can match only at the start. The comparison is plain text, so the
    // prefix "/files" also covers "/files2".
    return std::any_of(unsignedPrefixes.begin(), unsignedPrefixes.end(),
                       [&](const std::string& prefix) { return path.rfind(prefix, 0) == 0; });
}

std::chrono::milliseconds TestServer::Impl::takeDelayOf(std::map<std::string, Delay>& from, const std::string& path) {
    std::lock_guard lock(mutex);
    auto found = from.find(path);
    if (found == from.end()) {
        return std::chrono::milliseconds(0);
    }
    const auto delay = found->second.delay;
    // With a count of 2, the first request leaves 1, and the second brings it to 0 and erases the
    // entry, yet still gets its delay, which was copied beforehand.
    if (found->second.remaining > 0 && --found->second.remaining == 0) {
        from.erase(found);
    }
    return delay;
}

bool TestServer::Impl::takeHangUpAfterHandling(const std::string& path) {
    std::lock_guard lock(mutex);
    auto found = hangUpsAfterHandling.find(path);
    if (found == hangUpsAfterHandling.end() || found->second <= 0) {
        return false;
    }
    --found->second;
    return true;
}

Reply TestServer::Impl::answer(const RecordedRequest& request) {
    // The handler is copied out and run after the lock is released, so it may call this server's
    // own methods without deadlock. Handlers can run on several workers at once and must guard
    // their own state.
    Handler handler;
    {
        std::lock_guard lock(mutex);
        // Taking and removing the reply under one lock gives each queued reply to a single
        // request, even when several arrive together. A queue that has run empty falls through to
        // the standing script.
        if (auto once = onceScripts.find(request.path); once != onceScripts.end() && !once->second.empty()) {
            Reply reply = std::move(once->second.front());
            once->second.pop_front();
            return reply;
        }
        if (auto standing = scripts.find(request.path); standing != scripts.end()) {
            return standing->second;
        }
        if (auto found = routes.find({request.method, request.path}); found != routes.end()) {
            handler = found->second;
        } else {
            // The first registered match wins, not the longest: with "/api/" added before
            // "/api/files/", the former takes both.
            for (const auto& [key, prefixHandler] : prefixRoutes) {
                if (key.first == request.method && request.path.rfind(key.second, 0) == 0) {
                    handler = prefixHandler;
                    break;
                }
            }
        }
    }
    if (handler) {
        try {
            return handler(request);
        } catch (const std::exception& error) {
            return Reply::raw(500, error.what());
        }
    }
    return Reply::raw(404, "no script or route for " + request.method + " " + request.path);
}

void TestServer::Impl::holdBack(std::chrono::milliseconds delay, std::uint64_t release) {
    if (delay.count() <= 0) {
        return;
    }
    std::unique_lock lock(mutex);
    // The cap counts for each hold, not for the request as a whole. A wake-up meant for other
    // requests leaves the condition false, and the wait goes on until its original end.
    stopSignal.wait_for(lock, std::min(delay, maxDelay), [this, release] { return stopping || releases != release; });
}

void TestServer::Impl::send(const Reply& reply, httplib::Response& res) {
    res.status = reply.httpStatus;
    if (!keepAlive) {
        res.set_header("Connection", "close");
    }
    for (const auto& cookie : reply.setCookies) {
        // The header collection is a multimap, so several cookies go out as separate Set-Cookie
        // lines.
        res.headers.emplace("Set-Cookie", cookie);
    }
    // The order of these cases sets precedence: a stream first, then a dropped connection, then
    // the envelope, then the raw body.
    if (reply.stream) {
        // httplib calls the provider after this method has returned and the reply is gone, so the
        // lambdas hold their own share of the stream.
        auto stream = reply.stream;
        res.set_chunked_content_provider(
            reply.contentType,
            [this, stream](std::size_t, httplib::DataSink& sink) {
                if (isStopping()) {
                    return false;
                }
                // The short wait brings the worker back about every 50 ms to look at the stop
                // flag, provided the stream keeps to the limit it is given.
                const std::optional<std::string> piece = stream->next(std::chrono::milliseconds(50));
                if (!piece) {
                    // done() ends the chunked body properly, so the client sees a complete answer,
                    // unlike the false returned above when stopping.
                    sink.done();
                    return true;
                }
                // An empty write would end the body, so nothing is written while there is nothing.
                return piece->empty() || sink.write(piece->data(), piece->size());
            },
            [stream](bool) { stream->finished(); });
        return;
    }
    if (reply.dropConnection) {
        // Promise a body and end the connection without it.
        res.set_content_provider(64, "application/octet-stream",
                                 [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return;
    }
    // With neither an envelope nor a raw body, as from Reply::status, no content is set and just
    // the status and headers are sent.
    if (reply.envelope) {
        // Text that came in as bytes (a form field) may not be UTF-8; it is replaced rather than refused.
        res.set_content(dumpJson(*reply.envelope), reply.contentType);
    } else if (!reply.rawBody.empty()) {
        res.set_content(reply.rawBody, reply.contentType);
    }
}

}  // namespace qbtest
