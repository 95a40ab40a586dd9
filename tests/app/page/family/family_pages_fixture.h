#pragma once

// The member screens against the loopback server: the world of the API tests (Alice, Bob and Carol,
// the ledgers "home", "Road trip" and "Club"), the family controller of the signed-in user with its
// rooms loaded, the route table over a page stack in a window, and the kit's dialogs played by
// ActingDialogs (the test's hand acts on the real content of every sheet and dialog).

#include "tests/support/registry_context.h"
#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/generated/l10n.h"
#include "app/router/route_map.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/controller/acting_dialogs.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace family_pages {

using namespace api_test;

// Runs the event loop until `done` holds (`limitMs` at most); whether it holds.
inline bool settle(const std::function<bool()>& done, int limitMs = 10000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
    return done();
}

template <typename T>
std::shared_ptr<T> unowned(T* object) {
    return std::shared_ptr<T>(object, [](T*) {});
}

// The preferences the user controller keeps its profile in, for the fixture's life.
struct FamilyPreferences {
    FamilyPreferences() { runTask(SharedPreferenceUtils::init(PreferenceOptions{folder.path(), false})); }
    ~FamilyPreferences() { SharedPreferenceUtils::close(); }
    QTemporaryDir folder;
};

struct RecordingCloser : ChatRoomCloser {
    void closeFamily(qint64 familyId) override { closed << familyId; }
    QList<qint64> closed;
};

class FamilyPagesTest : public ::testing::Test {
public:
    // The phone the server knows for Alice and Bob, and which the phone fields accept.
    static inline const QString kAliceDigits = QStringLiteral("13800000001");

    FamilyPagesTest() {
        LocaleMessages::setup(QStringLiteral("zh"));
        S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
        EXPECT_TRUE(dir.isValid());
        world.server.edit([this](qbtest::ServerState& s) {
            s.user(world.alice)->phone = kAliceDigits.toStdString();
            carolToken = s.signIn(world.carol);
        });
        runTask(StorageUtil::initAsync(dir.path()));
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
    }
    ~FamilyPagesTest() override {
        window.reset();
        routes.reset();
        signOff();
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        StorageUtil::shutdown();
    }

    // Signs `userId` in and loads their ledgers.
    void signOn(qint64 userId, const std::string& token) {
        signOff();
        world.signInAs(userId, token);
        controller = std::make_shared<FamilyController>(registryFamilyServices());
        controllerScope.emplace(controller);
        // The route table's screens work with this user's controller from now on.
        routeContext = registryContext();
        EXPECT_TRUE(runTask(controller->init(userId)).has_value());
        EXPECT_TRUE(runTask(controller->loadRemoteFamilies(true)).has_value());
        forget();
    }
    void signOff() {
        if (!controller) {
            return;
        }
        controllerScope.reset();
        controller.reset();
        if (auto* rooms = ServiceRegistry::instance().find<ChatRoomDataManager>()) {
            runTask(rooms->flushCache());
        }
        flushEvents();
    }
    void asAlice() { signOn(world.alice, world.aliceToken); }
    void asBob() { signOn(world.bob, world.bobToken); }
    void asCarol() { signOn(world.carol, carolToken); }

    // Opens `route` (query included) with `arguments` as the app would and gives its page.
    template <typename Page>
    Page* open(const QString& route, const QVariant& arguments = {}) {
        if (!window) {
            window = std::make_unique<StackWindow>(QSize(420, 860));
        }
        ToNamedOptions options;
        options.arguments = arguments;
        opened.emplace(StartedTask<QVariant>::start(RouteMapBase::instance()->toNamed(route, options)));
        flushEvents();
        return window->shown<Page>();
    }
    PageStack* stack() const { return window ? window->stack() : nullptr; }
    QString topName() const { return stack() ? stack()->top()->name() : QString(); }

    std::size_t sent(const std::string& path) { return world.server.http().requestsTo("/api" + path).size(); }
    std::vector<RecordedRequest> requests(const std::string& path) {
        return world.server.http().requestsTo("/api" + path);
    }
    void forget() {
        world.server.http().clearRequests();
        world.toasts->shown.clear();
    }
    std::vector<QString> toasts() const {
        std::vector<QString> own = world.toasts->texts();
        std::erase(own, QStringLiteral("当前网络不可用，请检查您的网络"));
        return own;
    }
    bool toasted(const QString& text) const {
        const auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::optional<FamilyResponseDetail> ledger(qint64 familyId) const {
        const auto room = controller ? listedOnly(controller->roomDirectory().find(familyId)) : nullptr;
        return room ? room->familyDetail() : std::nullopt;
    }
    std::optional<FamilyResponseMember> member(qint64 memId) const {
        return controller ? controller->findMember(memId) : std::nullopt;
    }

    QTemporaryDir dir;
    api_test::ApiWorld world;
    std::string carolToken;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    ScopedService<ChatRoomDataManager> manager{std::make_shared<ChatRoomDataManager>()};
    std::shared_ptr<RecordingCloser> closer = std::make_shared<RecordingCloser>();
    ScopedService<ChatRoomCloser> closerScope{closer};
    FamilyPreferences preferences;
    ScopedService<UserController> users{std::make_shared<UserController>()};
    ActingDialogs dialogs;
    std::shared_ptr<FamilyController> controller;
    std::optional<ScopedService<FamilyController>> controllerScope;
    AppContext routeContext;
    std::unique_ptr<RouteMap> routes;
    std::unique_ptr<StackWindow> window;
    std::optional<StartedTask<QVariant>> opened;
};

}  // namespace family_pages
