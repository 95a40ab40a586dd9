#pragma once

// The ledger pages against the loopback server: a user signed in, the family and category
// controllers registered over rooms of their own, the route table on a page stack in a window, and
// the kit's dialogs built and handed to the test (ActingDialogs).

#include "tests/support/registry_context.h"
#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/generated/l10n.h"
#include "app/page/ledger/pickers/search_list_page.h"
#include "app/router/route_map.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/controller/acting_dialogs.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/stack_window.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace ledger_test {

using Json = nlohmann::ordered_json;

// Runs the event loop until `done` holds (10 s at most), then delivers what is queued.
inline void settle(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

// A tap on the widget, or on its tappable area when it has one.
inline void tapOn(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    // Laid out first: a row added a moment ago has no place in its window yet.
    QApplication::processEvents();
    if (auto* area = qobject_cast<TapArea*>(widget); area == nullptr) {
        if (auto* inner = widget->findChild<TapArea*>()) {
            widget = inner;
        }
    }
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

// Picks the first zone of `offset` in the time-zone picker through its search.
inline void pickZone(QWidget* content, const QString& offsetText) {
    auto* picker = qobject_cast<SearchListPage*>(content);
    ASSERT_NE(picker, nullptr);
    tapOn(picker->searchButton());
    picker->searchField()->setText(offsetText);
    ASSERT_FALSE(picker->listRows().isEmpty());
    tapOn(picker->listRows().front());
}

struct NoCloser : ChatRoomCloser {
    void closeFamily(qint64) override {}
};

class LedgerWorld : public ::testing::Test {
public:
    LedgerWorld() {
        LocaleMessages::setup(QStringLiteral("zh"));
        S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
        EXPECT_TRUE(dir.isValid());
        runTask(StorageUtil::initAsync(dir.path()));
        runTask(StorageUtil::openListAsync({}));
    }
    ~LedgerWorld() override {
        routes.reset();
        window.reset();
        chatScope.reset();
        chat.reset();
        messagesScope.reset();
        familiesScope.reset();
        families.reset();
        earlierFamilies.clear();
        runTask(ServiceRegistry::instance().find<ChatRoomDataManager>()->flushCache());
        settle([] { return true; });
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        StorageUtil::shutdown();
    }

    // Signs `userId` in with the family controller bound to them and their ledger list loaded.
    void signIn(qint64 userId, const std::string& token) {
        world.signInAs(userId, token);
        familiesScope.reset();
        // A screen of the earlier sign-in may still be open with the controller it was handed.
        if (families) {
            earlierFamilies.push_back(families);
        }
        families = std::make_shared<FamilyController>(registryFamilyServices());
        familiesScope.emplace(families);
        EXPECT_TRUE(runTask(families->init(userId)).has_value());
        EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)).has_value());
        // The screens change a ledger's room through its room controller.
        chatScope.reset();
        chat.reset();
        messagesScope.reset();
        messagesScope.emplace(std::make_shared<ChatMessageDataManager>(*manager.get()));
        runTask(messagesScope->get()->init(userId));
        chat = std::make_shared<ChatController>(manager.shared(), messagesScope->shared(), nullptr, registryChatPorts());
        chatScope.emplace(chat);
        // The route table's screens (once a window is open) work with these controllers.
        routeContext = registryContext();
    }
    // A user with no ledger, signed in.
    qint64 signInNewUser() {
        std::string token;
        const qint64 dan = world.server.edit([&token](qbtest::ServerState& s) {
            const qint64 id = s.addUser("13900000077", "", "Dan");
            token = s.signIn(id);
            return id;
        });
        signIn(dan, token);
        return dan;
    }
    // The route table over a page stack in a window of `size`, phone-sized unless given.
    void openWindow(QSize size = QSize(400, 780)) {
        window = std::make_unique<StackWindow>(size);
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
    }
    void open(const QString& name, RouteParameters parameters = {}) {
        ToNamedOptions options;
        options.parameters = std::move(parameters);
        startGuarded(routes->toNamed(name, std::move(options)), QStringLiteral("open"));
        flushEvents();
    }
    template <typename W>
    W* shown() const {
        return window->shown<W>();
    }

    std::vector<api_test::RecordedRequest> requests(const std::string& path) { return world.requestsTo(path); }
    Json lastBody(const std::string& path) {
        const auto sent = requests(path);
        return sent.empty() ? Json() : Json::parse(sent.back().body);
    }
    void forget() {
        world.server.http().clearRequests();
        world.toasts->shown.clear();
    }
    std::vector<QString> toasts() const { return world.toasts->texts(); }
    bool toasted(const QString& text) const {
        const auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0))};
    LanguageScope language{QStringLiteral("zh")};
    QTemporaryDir dir;
    api_test::ApiWorld world;
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    ScopedService<ChatRoomDataManager> manager{std::make_shared<ChatRoomDataManager>()};
    ScopedService<ChatRoomCloser> closer{std::make_shared<NoCloser>()};
    ScopedService<ChargeCategoryController> categories{registryCategoryController()};
    std::shared_ptr<FamilyController> families;
    std::vector<std::shared_ptr<FamilyController>> earlierFamilies;
    std::optional<ScopedService<FamilyController>> familiesScope;
    std::optional<ScopedService<ChatMessageDataManager>> messagesScope;
    std::shared_ptr<ChatController> chat;
    std::optional<ScopedService<ChatController>> chatScope;
    ActingDialogs dialogs;
    std::unique_ptr<StackWindow> window;
    AppContext routeContext;
    std::unique_ptr<RouteMap> routes;
};

}  // namespace ledger_test
