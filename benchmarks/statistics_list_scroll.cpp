// The statistics list over 10,000 charges: showing it (the rows are measured and painted only as
// they come into view) and scrolling it a screen at a time, each step painted.
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/generated/l10n.h"

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Measures the statistics list widget on a controller filled directly with generated charges. One
// benchmark constructs and paints a new list in each iteration; the other keeps one shown list and
// moves its scroll bar between paints. In both, the controller is declared before the list that
// points to it, so it is destroyed after it. No sort is called, so the order comes from the
// generator.
std::vector<ChatMessageItem> listOfCharges(int count) {
    const QDateTime start(QDate(2024, 12, 31), QTime(20, 0), QTimeZone::utc());
    std::vector<ChatMessageItem> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ChatMessageChargeItemValues charge;
        charge.chargeKind = i % 5 == 0 ? ChargeKind::income : ChargeKind::expense;
        // 2880 seconds times 30 is exactly one day. Starting at 20:00, charges 0 to 25 fall on 31
        // December and charge 26 on the 30th at 23:12; 10,000 charges reach back about 333 days.
        // The cast keeps the product out of int range limits.
        charge.chargeMoney = Money::fromUnits(100 + i, 2);
        // About thirty charges a day, newest first.
        charge.chargeUTCTime = start.addSecs(-static_cast<qint64>(i) * 2880);
        ChatMessageItemValues values;
        values.msgId = count - i;
        values.messageType = ChatMessageType::charge;
        values.chargeItem = ChatMessageChargeItemExtension::create(charge);
        list.push_back(ChatMessageItemExtension::create(1, QStringLiteral("g%1").arg(i), values));
    }
    return list;
}

void BM_StatisticsListShow(benchmark::State& state) {
    ChargeOverviewController controller(nullptr, nullptr, 1, nullptr, ChargeOverviewController::SetState{});
    const auto charges = listOfCharges(static_cast<int>(state.range(0)));
    QPixmap target(420, 800);
    for (auto _ : state) {
        controller.chargeList = charges;
        // Built and destroyed within the iteration, so both are timed along with the copy of the
        // charges above.
        ChatRoomStatisticsList list(&controller, {});
        list.resize(420, 800);
        list.render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_StatisticsListShow)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_StatisticsListScrollPage(benchmark::State& state) {
    ChargeOverviewController controller(nullptr, nullptr, 1, nullptr, ChargeOverviewController::SetState{});
    controller.chargeList = listOfCharges(static_cast<int>(state.range(0)));
    ChatRoomStatisticsList list(&controller, {});
    list.resize(420, 800);
    list.show();
    // Lets the pending show and layout events run, so that the scroll bar has its range before the
    // loop reads it.
    QApplication::processEvents();
    QScrollBar* bar = list.view()->verticalScrollBar();
    QPixmap target(420, 800);
    for (auto _ : state) {
        // Wraps to the top when a full step would pass the end: with a maximum of 2000 the values
        // go 800, 1600, 0.
        const int next = bar->value() + 800 > bar->maximum() ? 0 : bar->value() + 800;
        bar->setValue(next);
        list.view()->viewport()->render(&target);
        benchmark::DoNotOptimize(target.cacheKey());
    }
}
BENCHMARK(BM_StatisticsListScrollPage)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform on construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
