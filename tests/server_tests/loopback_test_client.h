#pragma once

// Clients of the loopback server for its own tests: signed calls made by the application's HTTP
// client (so they are signed exactly as the application signs), plain requests for what the
// application never sends (a wrong signature, a switch's raw answer), and a reader of the event
// stream.

#include "common/utils/http/api_response.h"
#include "common/utils/http/x_http_client.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/user_profile/user_profile_base.h"
#include "tests/server/loopback_server.h"
#include "tests/support/recording_toast.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

// A signed-in user of a test: id and token.
struct TestUser {
    qint64 userId = 0;
    std::string token;
};

class LoopbackTestClient {
public:
    // Points the run environment at the server and registers a fresh HTTP client, both for the
    // client's lifetime.
    explicit LoopbackTestClient(qbtest::LoopbackServer& server);
    ~LoopbackTestClient();
    LoopbackTestClient(const LoopbackTestClient&) = delete;
    LoopbackTestClient& operator=(const LoopbackTestClient&) = delete;

    // The user whose token (and id, as "uid") the next calls carry; `userId` may differ from the
    // token's user to play a client that names someone else.
    void as(const TestUser& user);
    void as(qint64 userId, const std::string& token);
    void signOut();

    // `path` below the API root, as the application names it ("/chat/message/list").
    ApiResponse<Json> post(const QString& path, Json body);
    ApiResponse<Json> get(const QString& path, std::optional<Json> query = std::nullopt);
    // A multipart form: text fields as texts, byte arrays as file parts.
    ApiResponse<Json> postForm(const QString& path, QList<QPair<QString, QVariant>> fields);

    struct Raw {
        int status = 0;
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        Json json() const;
    };
    // A plain request to `target` (path and encoded query); `sign` false leaves the signature out,
    // a `signature` text replaces it.
    Raw raw(const QByteArray& method, const std::string& target, const std::string& body = {},
            const std::string& token = {}, std::optional<std::string> signature = std::nullopt);

    const std::shared_ptr<RecordingToast>& toasts() const {
        return _toasts;
    }

private:
    qbtest::LoopbackServer& _server;
    std::shared_ptr<RecordingToast> _toasts;
    ScopedService<XHttpClient> _client;
    std::optional<ScopedService<UserProfileBase>> _profile;
    QNetworkAccessManager _manager;
};

// One stream of "/sse/client/connect" read as the application reads it: lines, events at blank lines.
class EventStreamReader {
public:
    struct Event {
        std::string name;
        std::string data;  // the "data:" values joined by line breaks, the blank after the colon removed
        Json json() const;
    };

    EventStreamReader(const qbtest::LoopbackServer& server, const std::string& token);
    ~EventStreamReader();
    EventStreamReader(const EventStreamReader&) = delete;
    EventStreamReader& operator=(const EventStreamReader&) = delete;

    // Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 2000);
    bool waitForEvent(const std::string& name, int timeoutMs = 2000);
    std::vector<Event> named(const std::string& name) const;
    const std::vector<Event>& events() const {
        return _events;
    }
    int status() const;
    bool ended() const {
        return _ended;
    }
    // Ends the request from the client's side.
    void close();

private:
    void consume();

    QNetworkAccessManager _manager;
    QObject _receiver;  // owns the connections to the reply, so closing can drop just those
    QNetworkReply* _reply = nullptr;
    QByteArray _buffer;
    Event _current;
    std::vector<Event> _events;
    bool _ended = false;
};

// Runs the event loop for about `ms` (to see that nothing arrives).
void spinFor(int ms);
