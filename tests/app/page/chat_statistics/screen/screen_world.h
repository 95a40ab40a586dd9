#pragma once

// The statistics screens against the loopback server: Alice signed in with the chat controller
// and the family controller registered, so that a screen's controller finds her ledger "我们家",
// its room and its room controller, and a deletion goes to the server and comes back as an event.

#include "tests/support/registry_context.h"
#include "app/core/controller/family_controller.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "common/utils/config/package_info_util.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "tests/app/page/chat_statistics/controller/overview_world.h"
#include "tests/support/fake_clock.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace screen_test {

using namespace chat_test;

struct ScreenWorld : ::testing::Test {
    FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(12, 0))};
    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    std::optional<ScopedService<ChatController>> chatScope;
    std::shared_ptr<FamilyController> families = std::make_shared<FamilyController>(registryFamilyServices());
    std::optional<ScopedService<FamilyController>> familiesScope;
    std::shared_ptr<RecordingSheets> sheets = std::make_shared<RecordingSheets>();
    ScopedService<StatisticsSheets> sheetsScope{sheets};

    ScreenWorld() {
        overviewLanguage();
        client->loadRooms();
        chatScope.emplace(unowned(client->chat.get()));
        familiesScope.emplace(families);
        EXPECT_TRUE(runTask(families->init(world.alice)));
        EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)).has_value());
    }
    ~ScreenWorld() override {
        familiesScope.reset();
        families.reset();
        chatScope.reset();
        overviewSettle([] { return true; });
    }

    // A charge of the home ledger by Alice at a UTC time; answers its guid.
    QString addCharge(int kind, qint64 cents, const QDateTime& utc, const char* category = "expense_food") {
        return QString::fromStdString(world.server.edit([&](qbtest::ServerState& s) {
            const qint64 msgId =
                s.addCharge(world.home, world.aliceMember, qbtest::ChargeSeed::of(kind, cents, category, utc));
            return s.ledger(world.home)->message(msgId)->guid();
        }));
    }

    // The home ledger's statistics screen, shown 420 x 800 (its first load on its way).
    std::unique_ptr<ChatroomStatisticsPage> showStatistics() {
        ChatroomStatisticsPage::Args args;
        args.familyId = world.home;
        auto page = std::make_unique<ChatroomStatisticsPage>(registryContext().families, registryContext().chat, args);
        S::provide(page.get(), S::current());
        page->resize(420, 800);
        page->show();
        return page;
    }

    std::unique_ptr<ChargeOverviewController> make(ChargeOverviewController::Options options = {}) {
        return std::make_unique<ChargeOverviewController>(
            families.get(), registryContext().chat, world.home, listedOnly(families->roomDirectory().find(world.home)),
            [](const std::function<void()>& fn) { fn(); }, std::move(options));
    }
};

inline QDateTime utcNoon(int y, int mo, int d) {
    return QDateTime(QDate(y, mo, d), QTime(10, 0), QTimeZone::utc());
}

}  // namespace screen_test
