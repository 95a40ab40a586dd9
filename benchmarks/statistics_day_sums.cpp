// The statistics list over 100,000 charges of a year: sorting the loaded list, and walking it in
// day groups with each group's expense and income sums, as the list's day headers do (the goal for
// the sums and the grouping is under 20 ms).
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "common/utils/datetime/date_time_helper.h"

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
    auto controller = std::make_unique<ChargeOverviewController>(1, ChargeOverviewController::SetState{});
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
    const auto& list = *controller->chargeList;
    for (auto _ : state) {
        Money expense;
        int groups = 0;
        // The local day of the group being walked, as the span of instants it covers; a charge
        // outside it starts the next group.
        qint64 from = 1;
        qint64 to = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QDateTime utc = list[i].chargeItem()->chargeUTCTime();
            const qint64 at = utc.toMSecsSinceEpoch();
            if (at >= from && at < to) {
                continue;
            }
            const QDate day = utc.toLocalTime().date();
            from = day.startOfDay().toMSecsSinceEpoch();
            to = day.addDays(1).startOfDay().toMSecsSinceEpoch();
            ++groups;
            const auto sums = controller->sumByChargeKind(static_cast<int>(i), DateTimeHelper::intDate(day));
            expense += sums.at(ChargeKind::expense);
        }
        benchmark::DoNotOptimize(expense);
        state.counters["groups"] = groups;
    }
}
BENCHMARK(BM_StatisticsDaySumsAndGrouping)->Unit(benchmark::kMillisecond);

}  // namespace
