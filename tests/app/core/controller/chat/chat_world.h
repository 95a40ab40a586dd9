#pragma once

// The chat controller against the loopback server: a server with Alice and Bob sharing the ledger
// "home", the application's HTTP client pointed at it with Alice signed in, the storage layer on a
// folder of the world's own, the real data managers, and neighbours that load the ledger list from
// the server and record what the controller asked of them.

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_charge_parser.h"
#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_signed_in_user.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/chat_event_handler.h"
#include "app/core/controller/chat_merge.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/chat_sync.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_message_cache_list.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/serialization/serializers.h"
#include "common/utils/config/app_env.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/http/x_http_client.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/user_profile/user_profile_base.h"
#include "tests/server/loopback_server.h"
#include "tests/support/recording_toast.h"
#include "tests/support/started_task.h"
#include "tests/support/task_runner.h"
#include "tests/support/test_profile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace chat_test {

using Json = nlohmann::ordered_json;

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// A controller's answer in a form the assertions print: the value, else the error's name (a failure's
// reason).
template <typename E>
std::string answerError(const E& error) {
    return enumName(error).toStdString();
}
template <typename E>
std::string answerError(const Failure<E>& error) {
    return enumName(error.reason()).toStdString();
}
template <typename T>
std::string answerValue(const T& value) {
    if constexpr (std::is_same_v<T, Done>) {
        return "done";
    } else if constexpr (std::is_enum_v<T>) {
        return enumName(value).toStdString();
    } else {
        return std::to_string(value);
    }
}
inline std::string answerValue(const ChatEventTaken& taken) {
    return std::to_string(taken.merged) + (taken.leftOut > 0 ? ", " + std::to_string(taken.leftOut) + " left out" : "");
}
template <typename T, typename E>
std::string answer(const Expected<T, E>& result) {
    return result ? answerValue(*result) : answerError(result.error());
}

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it holds.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

// Runs the event loop for about `ms` (to see that nothing more happens).
inline void spinMs(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The controllers around the chat controller, played for a test: the ledger list from the server's
// "myfamily", the rest recorded. `onStep` runs at each remote-load step by name.
class TestNeighbours : public ChatSignedInUser,
                       public ChatLedgers,
                       public ChatStreamLink,
                       public ChatDevice,
                       public ChatCommonData,
                       public ChatChargeParser {
public:
    QStringList calls;
    std::function<void(const QString& step)> onStep;
    bool expired = true;
    QList<ConnectivityKind> connectivity{ConnectivityKind::wifi};
    std::optional<LocationResult> location;
    std::optional<CommonResponseWeather> weather;
    int locateCalls = 0;
    int weatherCalls = 0;

    void note(const QString& call) {
        calls << call;
        if (onStep) {
            onStep(call);
        }
    }
    bool isLocalDataExpired() const override { return expired; }
    QCoro::Task<UserResult<>> loadUserProfile(bool) override {
        note(QStringLiteral("loadUserProfile"));
        co_return Done{};
    }
    QCoro::Task<ChatSyncResult<>> autoLoadCommon(bool) override {
        note(QStringLiteral("autoLoadCommon"));
        co_return Done{};
    }
    QCoro::Task<FamilyResult<>> loadRemoteFamilies(bool forced) override {
        note(QStringLiteral("loadRemoteFamilies"));
        if (families) {
            // The application's own: the family controller's list.
            const FamilyResult<int> loaded = co_await _life.guard(families->loadRemoteFamilies(forced, false));
            co_return loaded ? FamilyResult<>(Done{}) : FamilyResult<>::failure(loaded.error());
        }
        FamilyApi api;
        const std::optional<bool> showLoading = false;
        auto request = api.myFamily(showLoading);
        // A client's run may end while the answer is on its way.
        const auto response = co_await _life.guard(std::move(request));
        auto rooms = ServiceRegistry::instance().findShared<ChatRoomDataManager>();
        if (response.status() && rooms && isLogined()) {
            rooms->setFamilies(response.data());
        }
        if (!response.status()) {
            co_return familyRequestFailed(response);
        }
        co_return Done{};
    }
    QCoro::Task<void> connect(EventHandler onEvent, std::function<QList<FamilyMessageRequest>()> ledgers,
                              std::function<void(StreamAlive)> onAlive) override {
        note(QStringLiteral("connectStream"));
        _keep(onEvent, onAlive);
        if (stream) {
            auto connect = stream->connect(std::move(onEvent), std::move(ledgers), std::move(onAlive));
            co_await std::move(connect);
        }
    }
    void follow(EventHandler onEvent, std::function<QList<FamilyMessageRequest>()> ledgers,
                std::function<void(StreamAlive)> onAlive) override {
        note(QStringLiteral("followStream"));
        _keep(onEvent, onAlive);
        if (stream) {
            stream->follow(std::move(onEvent), std::move(ledgers), std::move(onAlive));
        }
    }
    // Hands the controller an event as the stream would: its name and data text, read.
    void deliver(const QString& name, const QString& data) {
        if (const auto event = SSEBusinessDispatch::decode(SSEModel{std::nullopt, name, data}); event && onStreamEvent) {
            onStreamEvent(*event);
        }
    }
    void disconnect() override {
        note(QStringLiteral("disconnectStream"));
        if (stream) {
            stream->disconnect();
        }
    }
    void ping(bool disconnect) override {
        note(disconnect ? QStringLiteral("ping:offline") : QStringLiteral("ping"));
        if (stream) {
            stream->ping(disconnect);
        }
    }
    QCoro::Task<FamilyResult<>> processInvitations() override {
        note(QStringLiteral("processInvitations"));
        co_return Done{};
    }
    // With `fetchesDetail`, from the server's "detail" as the family controller fetches it.
    QCoro::Task<std::shared_ptr<ChatRoom>> reloadFamilyDetail(qint64 familyId) override {
        note(QStringLiteral("reloadFamilyDetail:%1").arg(familyId));
        if (families) {
            // The application's own: the family controller's detail, which closes a ledger gone.
            const auto room = co_await _life.guard(families->updateFamilyDetailAsync(familyId));
            co_return room ? *room : listedOnly(families->roomDirectory().find(familyId));
        }
        if (fetchesDetail) {
            auto request = FamilyApi().detail(familyId);
            const auto response = co_await _life.guard(std::move(request));
            auto rooms = ServiceRegistry::instance().findShared<ChatRoomDataManager>();
            if (response.status() && response.data() && rooms && isLogined()) {
                rooms->updateFamilyDetail(*response.data());
            }
        }
        auto reload = ChatLedgers::reloadFamilyDetail(familyId);
        co_return co_await std::move(reload);
    }
    QCoro::Task<FamilyResult<>> reloadFamilyCategories(qint64 familyId) override {
        note(QStringLiteral("reloadFamilyCategories:%1").arg(familyId));
        co_return categoriesRefused ? FamilyResult<>::failure(*categoriesRefused) : FamilyResult<>(Done{});
    }
    // Asked by every room's opening: not noted among the calls.
    QCoro::Task<FamilyResult<>> refreshFamilyCategories(qint64, int) override {
        co_return categoriesRefused ? FamilyResult<>::failure(*categoriesRefused) : FamilyResult<>(Done{});
    }
    void announceFailure(const Failure<FamilyError>& failure) override { announced.push_back(failure); }
    QCoro::Task<FamilyResult<FamilyInvitationAnswers>> handleInvitations() override {
        note(QStringLiteral("handleInvitations"));
        co_return FamilyInvitationAnswers{invitationsHandled ? 1 : 0, {}};
    }
    void tick() override {
        ++ticks;
        if (stream) {
            stream->tick();
        }
    }
    // A copy: the task's result takes what `co_return` names.
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override {
        QList<ConnectivityKind> result = connectivity;
        co_return result;
    }
    void watchConnectivity(std::function<void(const QList<ConnectivityKind>&)>) override {}
    QCoro::Task<std::optional<LocationResult>> locate() override {
        ++locateCalls;
        std::optional<LocationResult> result = location;
        co_return result;
    }
    QCoro::Task<std::optional<CommonResponseWeather>> getWeather(double, double) override {
        ++weatherCalls;
        std::optional<CommonResponseWeather> result = weather;
        co_return result;
    }
    std::optional<ChatMessageChargeItem> parseCharge(const QString& text, bool checkFormat,
                                                     const TextToChargeInputs& inputs) override {
        parsed << text;
        return parser ? parser->parseCharge(text, checkFormat, inputs) : std::nullopt;
    }

    int ticks = 0;
    // How the category trees' loads fail; the failures told over the home screen.
    std::optional<Failure<FamilyError>> categoriesRefused;
    std::vector<Failure<FamilyError>> announced;
    bool invitationsHandled = false;
    bool fetchesDetail = false;
    // The family controller the ledger list and details come from when the test makes one (as the
    // application does); otherwise the calls above fetch by themselves.
    std::shared_ptr<FamilyController> families;
    QStringList parsed;
    // The sentence parser when the test gives one (nothing reads as a charge otherwise).
    std::shared_ptr<ChatChargeParser> parser;
    // The event handler and the alive report of the last connect; the stream's supervisor when the
    // test gives one.
    EventHandler onStreamEvent;
    std::function<void(StreamAlive)> onStreamAlive;
    std::shared_ptr<ChatStreamLink> stream;
    QStringList streamEvents;

private:
    // Last: ends the calls still on their way before anything else of the neighbours goes.
    Lifetime _life;
    // The handlers the controller gave; what the stream delivers is kept for the test before the
    // controller has it.
    void _keep(EventHandler& onEvent, const std::function<void(StreamAlive)>& onAlive) {
        onStreamEvent = onEvent;
        onStreamAlive = onAlive;
        if (stream) {
            onEvent = [this, handler = std::move(onEvent)](const SSEBusinessEvent& event) {
                streamEvents << enumName(event.type) + QLatin1Char(' ') + event.payload.toJson();
                handler(event);
            };
        }
    }
};

// A charge of `cents` in the "home" ledger's first expense category.
inline ChatMessageChargeItem testCharge(qint64 cents, const QDateTime& timeUtc = QDateTime::currentDateTimeUtc()) {
    return ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
        b.chargeUTCTime() = timeUtc;
        b.chargeKind() = ChargeKind::expense;
        b.chargeMoney() = Money::fromUnits(cents, 2);
        b.categoryKey() = QStringLiteral("expense_food");
        b.categoryName() = QStringLiteral("餐饮");
    });
}

// The loopback server and its users; it may outlive several client sessions (restarts).
struct ChatServer {
    qbtest::LoopbackServer server;
    qint64 alice = 0, bob = 0, home = 0, aliceMember = 0, bobMember = 0;
    std::string aliceToken, bobToken;

    ChatServer() {
        EXPECT_TRUE(server.start());
        server.edit([this](qbtest::ServerState& s) {
            alice = s.addUser("13800000001", "pw", "Alice");
            bob = s.addUser("13800000002", "pw", "Bob");
            home = s.addLedger("我们家", "CNY", alice, "Alice");
            aliceMember = s.memberIdOf(home, alice);
            bobMember = s.addMember(home, "Bob", bob, 0, 2);
            aliceToken = s.signIn(alice);
            bobToken = s.signIn(bob);
        });
    }

    // The send requests that carried `guid`.
    int sendsOf(const QString& guid) {
        int count = 0;
        for (const auto& request : server.http().requestsTo("/api/chat/message/send")) {
            if (request.json().value("guid", std::string()) == guid.toStdString()) {
                ++count;
            }
        }
        return count;
    }
    // The stored messages of "home" with `guid`.
    int storedOf(const QString& guid) {
        int count = 0;
        for (const Json& message : server.messagesOf(home)) {
            if (message.value("guid", std::string()) == guid.toStdString()) {
                ++count;
            }
        }
        return count;
    }
};

// One run of the client: storage on `folder`, the data managers, the chat controller, Alice signed in.
struct ChatClient {
    ScopedRecordingToast toasts;
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    std::optional<ScopedService<AppEnv>> env;
    std::optional<ScopedService<UserProfileBase>> profile;
    std::shared_ptr<TestNeighbours> neighbours = std::make_shared<TestNeighbours>();
    ScopedService<ChatSignedInUser> userScope{std::static_pointer_cast<ChatSignedInUser>(neighbours)};
    ScopedService<ChatLedgers> ledgersScope{std::static_pointer_cast<ChatLedgers>(neighbours)};
    ScopedService<ChatStreamLink> streamScope{std::static_pointer_cast<ChatStreamLink>(neighbours)};
    ScopedService<ChatDevice> deviceScope{std::static_pointer_cast<ChatDevice>(neighbours)};
    ScopedService<ChatCommonData> commonScope{std::static_pointer_cast<ChatCommonData>(neighbours)};
    ScopedService<ChatChargeParser> parserScope{std::static_pointer_cast<ChatChargeParser>(neighbours)};
    std::optional<ScopedService<ChatRoomDataManager>> roomsScope;
    std::optional<ScopedService<ChatMessageDataManager>> messagesScope;
    std::unique_ptr<ChatController> chat;

    ChatClient(ChatServer& world, const QString& folder)
        : ChatClient(q(world.server.rootUrl()), folder, world.alice, world.aliceToken) {}

    ChatClient(const QString& root, const QString& folder, qint64 userId, const std::string& token) {
        installSerializers();
        env.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
        runTask(StorageUtil::initAsync(folder));
        runTask(StorageUtil::openListAsync({}));
        roomsScope.emplace(std::make_shared<ChatRoomDataManager>());
        messagesScope.emplace(std::make_shared<ChatMessageDataManager>(*roomsScope->get()));
        signIn(userId, token);
        chat = std::make_unique<ChatController>(roomsScope->shared(), messagesScope->shared(), nullptr,
                                                ChatPorts{.user = neighbours,
                                                          .ledgers = neighbours,
                                                          .device = neighbours,
                                                          .stream = neighbours,
                                                          .common = neighbours,
                                                          .parser = neighbours});
        chat->onReady();
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    }
    ~ChatClient() {
        chat.reset();
        flushEvents();
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        messagesScope.reset();
        roomsScope.reset();
        StorageUtil::shutdown();
    }

    // The user's rooms: the cached ones opened, then the ledger list from the server.
    void loadRooms() {
        EXPECT_TRUE(runTask(chat->sync()._loadCache()));
        EXPECT_TRUE(runTask(neighbours->loadRemoteFamilies(false)));
    }

    void signIn(qint64 userId, const std::string& token) {
        profile.reset();
        profile.emplace(std::make_shared<TestProfile>(userId, q(token)));
    }
    void signOut() { profile.reset(); }

    ChatMessageList& list(qint64 familyId) { return *chat->roomData().find(familyId)->messages(); }
    std::optional<ChatMessageItem> message(qint64 familyId, const QString& guid) {
        ChatMessageList& messages = list(familyId);
        const qsizetype index = messages.indexOfGuid(guid);
        return index >= 0 ? std::optional<ChatMessageItem>(messages[index]) : std::nullopt;
    }
    std::optional<ChatSendStatus> statusOf(qint64 familyId, const QString& guid) {
        const auto found = message(familyId, guid);
        return found ? found->sendStatus() : std::nullopt;
    }
    // What the room's cache box holds, read back from the box.
    std::vector<ChatMessageItem> cached(qint64 userId, qint64 familyId) {
        auto box = runTask(StorageUtil::openAsync(ChatMessageList::cacheBoxName(userId, familyId)));
        const auto stored = box->read<ChatMessageCacheList>(QStringLiteral("data"));
        std::vector<ChatMessageItem> out;
        if (stored && stored->list()) {
            for (const ChatMessageItem& m : *stored->list()) {
                out.push_back(m);
            }
        }
        return out;
    }

    static void installSerializers() {
        if (SerializerUtil::instance() == nullptr) {
            SerializerUtil::install(std::make_shared<SerializerUtil>(
                std::shared_ptr<const SerializerRegistry>(&serializers(), [](auto*) {}), QList<std::type_index>{}));
        }
    }
};

// A message list view that records how it was asked to scroll.
class RecordingScroller : public MessageScroller {
public:
    bool attached = true;
    QStringList moves;
    bool hasClients() const override { return attached; }
    void animateToOffset(double offset, int) override { moves << QStringLiteral("offset:%1").arg(offset); }
    void jumpToOffset(double offset) override { moves << QStringLiteral("jump:%1").arg(offset); }
    void animateToMaxExtent(int) override { moves << QStringLiteral("oldest"); }
    void scrollToIndex(int index, int) override { moves << QStringLiteral("index:%1").arg(index); }
};

class RecordingFamilyScroller : public FamilyListScroller {
public:
    std::vector<int> indices;
    void scrollToIndex(int index) override { indices.push_back(index); }
};

// What a room's message store announced, as announced: "+first-last", "~first-last", "-first-last",
// "sent:<guid>", "failed:<guid>".
class StoreEvents : public QObject {
public:
    explicit StoreEvents(ChatMessageList& store) {
        QObject::connect(&store, &ChatMessageList::rowsInserted, this,
                         [this](int first, int last) { events << QStringLiteral("+%1-%2").arg(first).arg(last); });
        QObject::connect(&store, &ChatMessageList::rowsChanged, this,
                         [this](int first, int last) { events << QStringLiteral("~%1-%2").arg(first).arg(last); });
        QObject::connect(&store, &ChatMessageList::rowsRemoved, this, [this](int first, int last, const ChatMessages&) {
            events << QStringLiteral("-%1-%2").arg(first).arg(last);
        });
        QObject::connect(&store, &ChatMessageList::sent, this, [this](const QString& guid) { events << "sent:" + guid; });
        QObject::connect(&store, &ChatMessageList::failed, this,
                         [this](const QString& guid) { events << "failed:" + guid; });
    }
    QStringList events;
};

// The send failures a room controller told its screen.
class SendFailures : public QObject {
public:
    explicit SendFailures(ChatRoomController& controller) {
        QObject::connect(&controller, &ChatRoomController::sendFailed, this,
                         [this](const ChatSendFailure& failure) { failures.push_back(failure); });
    }
    std::vector<ChatSendFailure> failures;
};

}  // namespace chat_test
