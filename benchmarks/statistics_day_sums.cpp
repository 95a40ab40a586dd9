// The statistics list over 100,000 charges of a year: sorting the loaded list (goal: under 30 ms),
// and walking it in day groups with each group's expense and income sums, as the list's day headers
// take them (goal: under 20 ms).
#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kCharges = 100000;

std::vector<ChatMessageItem> yearOfCharges() {
    std::mt19937 random(7);
    std::uniform_int_distribution<qint64> second(0, 365LL * 24 * 3600 - 1);
    std::uniform_int_distribution<qint64> cents(1, 200000);
    const QDateTime yearStart(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
    std::vector<ChatMessageItem> list;
    list.reserve(kCharges);
    for (int i = 0; i < kCharges; ++i) {
        ChatMessageChargeItemValues charge;
        charge.chargeKind = i % 5 == 0 ? ChargeKind::income : ChargeKind::expense;
        charge.chargeMoney = Money::fromUnits(cents(random), 2);
        charge.chargeUTCTime = yearStart.addSecs(second(random));
        ChatMessageItemValues values;
        values.msgId = i + 1;
        values.messageType = ChatMessageType::charge;
        values.chargeItem = ChatMessageChargeItemExtension::create(charge);
        list.push_back(ChatMessageItemExtension::create(1, QStringLiteral("g%1").arg(i), values));
    }
    return list;
}

std::unique_ptr<ChargeOverviewController> loadedController() {
    auto controller = std::make_unique<ChargeOverviewController>(nullptr, nullptr, 1, nullptr, ChargeOverviewController::SetState{});
    controller->chargeList = yearOfCharges();
    controller->sortChargeListDesc();
    return controller;
}

void BM_StatisticsSort(benchmark::State& state) {
    auto controller = loadedController();
    const std::vector<ChatMessageItem> shuffled = yearOfCharges();
    for (auto _ : state) {
        state.PauseTiming();
        controller->chargeList = shuffled;
        state.ResumeTiming();
        controller->sortChargeListDesc();
        benchmark::DoNotOptimize(controller->chargeList->front());
    }
}
BENCHMARK(BM_StatisticsSort)->Unit(benchmark::kMillisecond);

void BM_StatisticsDaySumsAndGrouping(benchmark::State& state) {
    auto controller = loadedController();
    for (auto _ : state) {
        // The list's day groups with their sums, as its day headers take them at each reload.
        const auto groups = controller->dayGroups();
        Money expense;
        for (const auto& group : groups) {
            expense += group.expense;
        }
        benchmark::DoNotOptimize(expense);
        state.counters["groups"] = static_cast<double>(groups.size());
    }
}
BENCHMARK(BM_StatisticsDaySumsAndGrouping)->Unit(benchmark::kMillisecond);

}  // namespace
