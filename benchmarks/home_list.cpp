// The home tab with 200 ledgers: building the list from the state and laying it out, then drawing
// its first screen of cards (the goal is a first paint under 50 ms).
#include "app/page/home/home_state.h"
#include "app/page/home/tab_home_page.h"
#include "common/utils/runtime/service_registry.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchHomeState : public EmptyHomeState {
public:
    HomeLedgerList list;
    HomeLedgerList ledgers() const override { return list; }
};

HomeLedgerList makeLedgers(int count) {
    HomeLedgerList ledgers;
    for (int i = 1; i <= count; ++i) {
        nlohmann::ordered_json members = nlohmann::ordered_json::array();
        for (int m = 1; m <= 1 + i % 9; ++m) {
            members.push_back({{"memId", m}, {"familyId", i}, {"name", "member"}, {"status", 1}});
        }
        auto ledger = std::make_shared<HomeLedger>();
        ledger->id = i;
        ledger->detail = FamilyResponseDetail::fromMap({{"familyId", i},
                                                        {"familyName", "Ledger " + std::to_string(i)},
                                                        {"addTime", "2026-01-01 00:00:00"},
                                                        {"updateTime", "2026-01-01 00:00:00"},
                                                        {"coverImage", i % 2 ? "0xffddf6eb" : "0xfff6fbf9"},
                                                        {"members", members}});
        ledger->newMsgCount = i % 4;
        ChatMessageItemValues values;
        values.text = QStringLiteral("Dinner for everyone %1").arg(i);
        values.creator = ChatMemberExtension::create(1);
        ledger->lastMessage = ChatMessageItemExtension::create(i, QStringLiteral("g%1").arg(i), values);
        ledger->statistics = ChargeOverviewResponseStatistics([&](ChargeOverviewResponseStatisticsBuilder& b) {
            b.outTotalMoney() = Money(i * 13);
            b.inTotalMoney() = Money(i * 29);
        });
        ledgers.append(ledger);
    }
    return ledgers;
}

void BM_HomeListBuildAndFirstPaint(benchmark::State& state) {
    auto home = std::make_shared<BenchHomeState>();
    home->list = makeLedgers(int(state.range(0)));
    ScopedService<HomeState> registered(std::static_pointer_cast<HomeState>(home));
    QPixmap target(390, 780);
    for (auto _ : state) {
        TabHomePage tab;
        tab.resize(390, 780);
        tab.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_HomeListBuildAndFirstPaint)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
