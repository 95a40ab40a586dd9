#pragma once

// The family controller against the loopback server with the fake clock: Alice signed in, her
// rooms in a room data manager of their own, the storage on a fresh folder, and the closing of chat
// rooms played by the test.

#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/invitation_share.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/generated/l10n.h"
#include "common/ui/toast/error_report.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/storage/storage_util.h"
#include "tests/app/core/controller/acting_dialogs.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/fake_clock.h"
#include "common/utils/runtime/service_registry.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

// Runs the event loop until `done` holds (10 s of real time at most), then delivers what is queued.
inline void familySettle(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The rooms closed because their ledger was gone.
struct RecordingCloser : ChatRoomCloser {
    void closeFamily(qint64 familyId) override { closed << familyId; }
    QList<qint64> closed;
};

class FamilyControllerTest : public ::testing::Test {
public:
    FamilyControllerTest() {
        LocaleMessages::setup(QStringLiteral("zh"));
        S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
        EXPECT_TRUE(dir.isValid());
        runTask(StorageUtil::initAsync(dir.path()));
        remake({});
    }
    // Makes the controller (again) with the test's rooms and closer and what `services` adds (a
    // common or user controller a test made), bound to Alice.
    void remake(FamilyServices services) {
        notices.reset();
        controller.reset();
        services.rooms = manager.shared();
        services.closer = closer;
        controller = std::make_unique<FamilyController>(std::move(services));
        notices = std::make_unique<QSignalSpy>(controller.get(), &FamilyController::familiesChanged);
        EXPECT_TRUE(runTask(controller->init(world.alice)).has_value());
    }
    ~FamilyControllerTest() override {
        notices.reset();
        controller.reset();
        // What the rooms started writing ends before the storage closes.
        runTask(ServiceRegistry::instance().find<ChatRoomDataManager>()->flushCache());
        familySettle([] { return true; });
        EXPECT_TRUE(runTask(StorageUtil::flushAll()));
        StorageUtil::shutdown();
    }

    std::size_t sent(const std::string& path) { return world.server.http().requestsTo("/api" + path).size(); }
    std::vector<api_test::RecordedRequest> requests(const std::string& path) {
        return world.server.http().requestsTo("/api" + path);
    }
    void forget() {
        world.server.http().clearRequests();
        world.toasts->shown.clear();
    }
    std::vector<QString> toasts() const { return world.toasts->texts(); }
    // The toasts without the HTTP client's connection toast, which a transport hiccup between the
    // test's client and server now and then adds; it is never the controller's.
    std::vector<QString> ownToasts() const {
        std::vector<QString> own = toasts();
        std::erase(own, QStringLiteral("当前网络不可用，请检查您的网络"));
        return own;
    }
    bool toasted(const QString& text) const {
        const auto all = toasts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::shared_ptr<ChatRoom> room(qint64 familyId) const { return controller->roomDirectory().find(familyId); }
    // Runs `call`, then waits for the detail refresh it started without waiting: the refresh ends
    // by telling the views. Nothing of a test may still be talking to the server when it ends.
    template <typename F>
    auto refreshing(F call) {
        const qsizetype before = notices->size();
        auto result = call();
        familySettle([&] { return notices->size() > before; });
        EXPECT_GT(notices->size(), before) << "no detail refresh ended";
        return result;
    }
    void loadList() {
        EXPECT_TRUE(runTask(controller->loadRemoteFamilies(true)));
        forget();
    }

    FakeClock clock{QDateTime(QDate(2024, 3, 1), QTime(12, 0))};
    QTemporaryDir dir;
    api_test::ApiWorld world;
    ScopedService<ChatRoomDataManager> manager{std::make_shared<ChatRoomDataManager>()};
    std::shared_ptr<RecordingCloser> closer = std::make_shared<RecordingCloser>();
    // The controller shows nothing; a dialog it opened would show here.
    ActingDialogs dialogs;
    std::unique_ptr<FamilyController> controller;
    std::unique_ptr<QSignalSpy> notices;
};
