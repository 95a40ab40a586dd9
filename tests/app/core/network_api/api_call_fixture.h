#pragma once

// The API classes against the loopback server: a small world on a server of its own, the
// application's HTTP client pointed at it with Alice signed in, and a runner for tables of calls that
// checks what the server received (keys in order, explicit nulls, left-out keys, encoding, form
// parts), that the typed answer reads back, that a refused call comes back as the envelope's failure
// without a throw, and that no log line carries a code, a password, a phone number or a token.

#include "app/core/serialization/serializers.h"
#include "common/utils/config/app_env.h"
#include "common/utils/http/api_response.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/http/x_http_client.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/user_profile/user_profile_base.h"
#include "tests/server/loopback_constants.h"
#include "tests/server/loopback_server.h"
#include "tests/support/recording_toast.h"
#include "tests/support/test_profile.h"
#include "tests/support/task_runner.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace api_test {

using Json = nlohmann::ordered_json;
using qbtest::ReceivedPart;
using qbtest::RecordedRequest;

inline const std::string kSmsCode = qbtest::kSmsCode;
inline const std::string kAlicePhone = "+8613800000001";  // a "+" must reach the server as itself
inline const std::string kBobPhone = "13800000002";
inline const std::string kCarolPhone = "13800000003";
inline const std::string kAlicePassword = "123456";

inline std::string md5Hex(const std::string& text) {
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5).toHex().toStdString();
}

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A PNG picture of the given size.
inline QByteArray pngBytes(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline SelectedFile pickedFile(const QString& name, const QByteArray& bytes) {
    return SelectedFile(name, SelectedFileInit{.bytes = bytes});
}

// Every log line, at every level, while it lives.
class CapturedLog {
public:
    QStringList linesWith(const std::string& part) const {
        QStringList found;
        for (const QString& line : _sink->lines) {
            if (line.contains(q(part))) {
                found << line;
            }
        }
        return found;
    }
    const QStringList& lines() const { return _sink->lines; }

private:
    struct Sink : AbstractLogger {
        void d(const QString& text) override { lines << text; }
        void w(const QString& text) override { lines << text; }
        void e(const QString& text) override { lines << text; }
        QStringList lines;
    };
    std::shared_ptr<Sink> _sink = std::make_shared<Sink>();
    ScopedService<AbstractLogger> _registered{_sink};
};

// A server of its own with three users and three ledgers, and the client signed in as Alice.
//   home: Alice's ledger (administrator) with Bob and the virtual member "宝宝", and an invitation to
//         Carol;
//   trip: Bob's ledger, which Alice is invited into;
//   club: Bob's ledger with Alice as an ordinary member.
struct ApiWorld {
    qbtest::LoopbackServer server;
    qint64 alice = 0, bob = 0, carol = 0, admin = 0;
    std::string aliceToken, bobToken, adminToken;
    qint64 home = 0, trip = 0, club = 0;
    qint64 aliceMember = 0, bobMember = 0, babyMember = 0, bobTripMember = 0;
    qint64 inviteToTrip = 0;
    ScopedRecordingToast toasts;
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    std::optional<ScopedService<AppEnv>> env;
    std::optional<ScopedService<UserProfileBase>> profile;

    ApiWorld() {
        installSerializers();
        EXPECT_TRUE(server.start());
        const QString root = q(server.rootUrl());
        env.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
        server.edit([this](qbtest::ServerState& s) {
            alice = s.addUser(kAlicePhone, kAlicePassword, "Alice");
            bob = s.addUser(kBobPhone, "bob-password", "Bob");
            carol = s.addUser(kCarolPhone, "", "Carol");
            admin = s.addUser("13800000099", "", "Admin", 99);
            home = s.addLedger("我们家", "CNY", alice, "Alice 王");
            aliceMember = s.memberIdOf(home, alice);
            bobMember = s.addMember(home, "Bob", bob, 0, 2);
            babyMember = s.addMember(home, "宝宝", 0, 0, 3);
            s.addInvitation(home, aliceMember, kCarolPhone, "一起记账", 0);
            trip = s.addLedger("Road trip", "USD", bob, "Bob");
            bobTripMember = s.memberIdOf(trip, bob);
            inviteToTrip = s.addInvitation(trip, bobTripMember, kAlicePhone, "来吧", 0);
            club = s.addLedger("Club", "CNY", bob, "Bob");
            s.addMember(club, "Alice", alice, 0, 2);
            aliceToken = s.signIn(alice);
            bobToken = s.signIn(bob);
            adminToken = s.signIn(admin);
        });
        signInAs(alice, aliceToken);
    }


    void signInAs(qint64 userId, const std::string& token) {
        profile.reset();
        profile.emplace(std::make_shared<TestProfile>(userId, q(token)));
    }
    void signOut() { profile.reset(); }

    // What reached `path` below the API root, in order.
    std::vector<RecordedRequest> requestsTo(const std::string& path) {
        std::vector<RecordedRequest> out;
        for (auto& request : apiRequests()) {
            if (request.path == "/api" + path) {
                out.push_back(std::move(request));
            }
        }
        return out;
    }

    // What reached the API root, in order.
    std::vector<RecordedRequest> apiRequests() {
        std::vector<RecordedRequest> out;
        for (auto& request : server.http().requests()) {
            if (request.path.rfind("/api/", 0) == 0) {
                out.push_back(std::move(request));
            }
        }
        return out;
    }

    // Ids of the home ledger's categories: the first big expense category and its first child.
    std::pair<qint64, qint64> homeExpenseCategories() const {
        return server.read([this](qbtest::ServerState& s) {
            const qbtest::LedgerRecord* ledger = s.ledger(home);
            qint64 root = 0, big = 0, small = 0;
            for (const auto& c : ledger->categories) {
                if (c.parentId == 0 && c.type == 2) {
                    root = c.categoryId;
                } else if (root != 0 && big == 0 && c.parentId == root) {
                    big = c.categoryId;
                } else if (big != 0 && small == 0 && c.parentId == big) {
                    small = c.categoryId;
                }
            }
            return std::pair{big, small};
        });
    }

    static void installSerializers() {
        if (SerializerUtil::instance() == nullptr) {
            SerializerUtil::install(std::make_shared<SerializerUtil>(
                std::shared_ptr<const SerializerRegistry>(&serializers(), [](auto*) {}), QList<std::type_index>{}));
        }
    }
};

// One expected form part: a text field with its value, or a file part checked by `file`.
struct ExpectedPart {
    std::string name;
    std::optional<std::string> text;
    std::function<void(const ReceivedPart&)> file;
};

// What a call must have sent, the common request fields left aside.
struct Sent {
    std::string method;
    std::string path;                  // below the API root
    std::optional<Json> body;          // JSON body: the caller's keys in order
    std::optional<std::string> query;  // encoded query of the caller's keys; "" means no query at all
    std::optional<std::vector<ExpectedPart>> parts;
};

inline Sent post(std::string path, Json body) {
    return Sent{"POST", std::move(path), std::move(body), std::nullopt, std::nullopt};
}
inline Sent get(std::string path, std::string query = {}) {
    return Sent{"GET", std::move(path), std::nullopt, std::move(query), std::nullopt};
}
inline Sent form(std::string path, std::vector<ExpectedPart> parts) {
    return Sent{"POST", std::move(path), std::nullopt, std::nullopt, std::move(parts)};
}
inline ExpectedPart field(std::string name, std::string value) {
    return ExpectedPart{std::move(name), std::move(value), nullptr};
}
inline ExpectedPart file(std::string name, std::function<void(const ReceivedPart&)> check) {
    return ExpectedPart{std::move(name), std::nullopt, std::move(check)};
}

// One row of a table: the call (which checks its typed answer when it succeeded), what it sends, and
// what the world needs first (may be empty).
struct ApiCase {
    std::string name;
    std::function<ApiResponseBase(ApiWorld&)> call;
    std::function<Sent(const ApiWorld&)> sent;
    std::function<void(ApiWorld&)> arrange = nullptr;
};

namespace detail {

inline const std::vector<std::string>& commonFieldNames() {
    static const std::vector<std::string> names{"timestamp", "deviceSequence", "deviceType"};
    return names;
}

// Removes the common request fields from the end of `names`; fails when they are not there, in order.
template <typename Names, typename Erase>
void stripCommonFields(const Names& names, Erase erase) {
    const auto& common = commonFieldNames();
    ASSERT_GE(names.size(), common.size());
    for (std::size_t i = 0; i < common.size(); ++i) {
        EXPECT_EQ(names[names.size() - common.size() + i], common[i]);
    }
    erase(common.size());
}

inline void checkBody(const RecordedRequest& request, const Json& expected) {
    Json body = request.json();
    ASSERT_TRUE(body.is_object()) << request.body;
    std::vector<std::string> keys;
    for (const auto& item : body.items()) {
        keys.push_back(item.key());
    }
    stripCommonFields(keys, [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            body.erase(keys[keys.size() - 1 - i]);
        }
    });
    EXPECT_EQ(body.dump(), expected.dump());
}

inline void checkQuery(const RecordedRequest& request, const std::string& expected) {
    if (expected.empty()) {
        EXPECT_EQ(request.rawQuery, "") << "a call without parameters adds nothing to the address";
        return;
    }
    QStringList entries = q(request.rawQuery).split(QLatin1Char('&'));
    std::vector<std::string> names;
    for (const QString& entry : entries) {
        names.push_back(entry.section(QLatin1Char('='), 0, 0).toStdString());
    }
    stripCommonFields(names, [&](std::size_t n) { entries.erase(entries.end() - qsizetype(n), entries.end()); });
    EXPECT_EQ(entries.join(QLatin1Char('&')).toStdString(), expected);
}

inline void checkParts(const RecordedRequest& request, const std::vector<ExpectedPart>& expected) {
    std::vector<ReceivedPart> parts = request.parts;
    std::vector<std::string> names;
    for (const auto& part : parts) {
        names.push_back(part.name);
    }
    stripCommonFields(names, [&](std::size_t n) { parts.resize(parts.size() - n); });
    ASSERT_EQ(parts.size(), expected.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(parts[i].name, expected[i].name);
        if (expected[i].text) {
            EXPECT_FALSE(parts[i].isFile());
            EXPECT_EQ(parts[i].content, *expected[i].text);
        } else {
            EXPECT_TRUE(parts[i].isFile());
            expected[i].file(parts[i]);
        }
    }
}

inline void checkSent(ApiWorld& world, const Sent& sent) {
    const auto requests = world.apiRequests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& request = requests.front();
    EXPECT_EQ(request.method, sent.method);
    EXPECT_EQ(request.path, "/api" + sent.path);
    EXPECT_TRUE(request.signatureValid);
    if (sent.body) {
        checkBody(request, *sent.body);
    }
    if (sent.query) {
        checkQuery(request, *sent.query);
    }
    if (sent.parts) {
        checkParts(request, *sent.parts);
    }
}

}  // namespace detail

// Runs every row twice on a fresh world: once answered by the server, when it must succeed, send
// exactly what the row says and read its answer back; once refused by a failed envelope, when it must
// come back with that failure and not throw. No log line of either run may carry a secret.
inline void runApiCases(const std::vector<ApiCase>& cases) {
    CapturedLog log;
    std::vector<std::string> secrets{kSmsCode,    md5Hex(kSmsCode), "8613800000001", kBobPhone,
                                     kCarolPhone, md5Hex("new-password")};
    for (const ApiCase& row : cases) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(row.name + (refused ? " (refused)" : ""));
            ApiWorld world;
            secrets.insert(secrets.end(), {world.aliceToken, world.bobToken, world.adminToken});
            if (row.arrange) {
                row.arrange(world);
            }
            const Sent sent = row.sent(world);
            if (refused) {
                world.server.failWithEnvelope(sent.path, 40099, "不行");
            }
            std::optional<ApiResponseBase> response;
            EXPECT_NO_THROW(response = row.call(world));
            ASSERT_TRUE(response.has_value());
            if (refused) {
                EXPECT_FALSE(response->status());
                EXPECT_EQ(response->code(), QStringLiteral("40099"));
                EXPECT_EQ(response->message(), QStringLiteral("不行"));
                EXPECT_EQ(response->errorMessage(), QStringLiteral("[40099]: 不行"));
            } else {
                EXPECT_TRUE(response->status()) << response->errorMessage().toStdString();
                detail::checkSent(world, sent);
            }
        }
    }
    // The failed calls log their paths and errors, so the log is not empty.
    EXPECT_FALSE(log.lines().isEmpty());
    for (const std::string& secret : secrets) {
        EXPECT_TRUE(log.linesWith(secret).isEmpty()) << secret << " logged in: "
                                                       << log.linesWith(secret).join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace api_test
