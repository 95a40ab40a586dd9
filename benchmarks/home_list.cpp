// The home tab with 200 ledgers: building the list from the state and laying it out, then drawing
// its first screen of cards (the goal is a first paint under 50 ms).
#include "tests/support/memory_box.h"
#include "tests/support/registry_context.h"
#include "app/core/controller/family_controller.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/page/home/room_home_state.h"
#include "common/utils/storage/storage_util.h"
#include "app/page/home/home_state.h"
#include "app/page/home/tab_home_page.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Stands in for the application's home state so the tab can be measured without a controller or
// stored rooms. The tab asks ledgers() for its content, so list has to be filled before a tab is
// built over this state.
class BenchHomeState : public EmptyHomeState {
public:
    HomeLedgerList list;
    HomeLedgerList ledgers() const override { return list; }
};

// Ledgers get the ids 1 to count in that order, and homeListChange relies on it when it pairs them
// with the manager's rooms by position. The sizes vary so that the cards differ: ledger 8 has 1 +
// 8 % 9 = 9 members, ledger 9 has 1.
HomeLedgerList makeLedgers(int count) {
    HomeLedgerList ledgers;
    for (int i = 1; i <= count; ++i) {
        nlohmann::ordered_json members = nlohmann::ordered_json::array();
        for (int m = 1; m <= 1 + i % 9; ++m) {
            members.push_back({{"memId", m}, {"familyId", i}, {"name", "member"}, {"status", 1}});
        }
        // One in-memory box serves as all three boxes of a room, but each ledger has its own, so
        // ledgers never share stored values.
        auto box = std::make_shared<MemoryBox>();
        auto ledger = std::make_shared<ChatRoom>(i, box, box, box);
        ledger->setFamilyDetail(FamilyResponseDetail::fromMap({{"familyId", i},
                                                        {"familyName", "Ledger " + std::to_string(i)},
                                                        {"addTime", "2026-01-01 00:00:00"},
                                                        {"updateTime", "2026-01-01 00:00:00"},
                                                        {"coverImage", i % 2 ? "0xffddf6eb" : "0xfff6fbf9"},
                                                        {"members", members}}));
        // Every fourth ledger has no new messages and the others have 1 to 3, so cards with and
        // without a count are both in the list.
        ledger->setCounter(ChatRoomCounter().rebuild([&](ChatRoomCounterBuilder& b) { b.newMsgCount() = i % 4; }));
        ChatMessageItemValues values;
        values.text = QStringLiteral("Dinner for everyone %1").arg(i);
        values.creator = ChatMemberExtension::create(1);
        ledger->setLastMessage(ChatMessageItemExtension::create(i, QStringLiteral("g%1").arg(i), values));
        ledger->setStatistics(ChargeOverviewResponseStatistics([&](ChargeOverviewResponseStatisticsBuilder& b) {
            b.outTotalMoney() = Money(i * 13);
            b.inTotalMoney() = Money(i * 29);
        }));
        ledgers.append(ledger);
    }
    return ledgers;
}

// The tab is built inside the timed loop, so each iteration pays for construction, layout and
// drawing. The ledgers and the pixmap are made once beforehand and stay out of the measurement.
void BM_HomeListBuildAndFirstPaint(benchmark::State& state) {
    BenchHomeState home;
    home.list = makeLedgers(int(state.range(0)));
    QPixmap target(390, 780);
    for (auto _ : state) {
        TabHomePage tab(home, registryContext());
        tab.resize(390, 780);
        // Rendering into a pixmap draws the tab without showing a window, at the same 390 by 780
        // the tab was resized to.
        tab.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_HomeListBuildAndFirstPaint)->Arg(200)->Unit(benchmark::kMillisecond);

// A change with N ledgers listed: the application's rooms (stored in boxes of a
// fresh folder, listed by the room data manager) and the home state over the family controller, as
// the application has them; the tab brings the list up to date.
void homeListChange(benchmark::State& state, bool announceList) {
    // Shared body of the two change benchmarks: announceList picks between announcing the whole
    // list again and changing one room's counter. Storage is opened first and shut down last, and
    // the inner block ends before the shutdown so that the rooms, controller and tab are gone
    // while their boxes are still open.
    const int count = int(state.range(0));
    QTemporaryDir dir;
    QCoro::waitFor(StorageUtil::initAsync(dir.path()));
    {
        auto manager = std::make_shared<ChatRoomDataManager>();
        ScopedService<ChatRoomDataManager> managerScope(manager);
        QCoro::waitFor(manager->init(1));
        // These ledgers only supply data. The manager makes its own rooms from the family details,
        // and the last message and statistics are then copied onto them; the counters are not.
        const HomeLedgerList ledgers = makeLedgers(count);
        std::vector<FamilyResponseDetail> details;
        for (const auto& ledger : ledgers) {
            details.push_back(*ledger->familyDetail());
        }
        manager->setFamilies(ImmutableList<FamilyResponseDetail>(std::move(details)));
        for (qsizetype i = 0; i < ledgers.size(); ++i) {
            // Pairing by index holds only while listed() keeps the order in which the families
            // were passed to setFamilies().
            const auto& room = manager->listed().at(i);
            room->setLastMessage(*ledgers.at(i)->lastMessage());
            room->setStatistics(*ledgers.at(i)->statistics());
        }
        auto families = std::make_shared<FamilyController>(registryFamilyServices());
        ScopedService<FamilyController> familiesScope(families);
        RoomHomeState home(*families, registryContext().chat, registryContext().user);
        {
            // Built before the timed loop, so only the reaction to a change is measured. The inner
            // block destroys the tab before the home state and controller it refers to, and before
            // the logout below.
            TabHomePage tab(home, registryContext());
            tab.resize(390, 780);
            qint64 unread = 0;
            for (auto _ : state) {
                if (announceList) {
                    Q_EMIT families->familiesChanged();
                } else {
                    // A room from the middle of the list: with 200 ledgers this is index 100.
                    const auto& room = manager->listed().at(count / 2);
                    // The count goes up on every iteration, so each one sets a value the room did
                    // not have before and none repeats the last.
                    room->setCounter(
                        room->counter().rebuild([&](ChatRoomCounterBuilder& b) { b.newMsgCount() = ++unread; }));
                }
                benchmark::DoNotOptimize(tab.cards().size());
            }
        }
        // Logging out has to finish while storage is still open, so it is waited for here, ahead
        // of the shutdown.
        QCoro::waitFor(manager->doLogout());
    }
    StorageUtil::shutdown();
}
void BM_HomeListOneCounterChanges(benchmark::State& state) {
    homeListChange(state, false);
}
// Running with 20 and with 200 ledgers shows whether the cost of one changed card grows with the
// length of the list.
BENCHMARK(BM_HomeListOneCounterChanges)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

// The family controller announces its list again, the same ledgers in the same order.
void BM_HomeListAnnouncedUnchanged(benchmark::State& state) {
    homeListChange(state, true);
}
BENCHMARK(BM_HomeListAnnouncedUnchanged)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is constructed, so the variable
    // must be set before that. A platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Widgets and pixmaps need a QApplication to exist first. It also takes Qt's own options out
    // of argv before the benchmark library reads the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
