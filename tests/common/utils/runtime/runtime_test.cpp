#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct ApiA {
    int value = 1;
};
struct ControllerB {
    explicit ControllerB(ApiA* a) : api(a) {}
    ApiA* api;
};

TEST(ServiceRegistry, LaterServicesFindEarlierOnesAndPermanentEntriesStay) {
    ServiceRegistry registry;
    registry.put(std::make_shared<ApiA>(), true);
    registry.put(std::make_shared<ControllerB>(registry.find<ApiA>()));
    ASSERT_NE(registry.find<ControllerB>(), nullptr);
    EXPECT_EQ(registry.find<ControllerB>()->api, registry.find<ApiA>());

    EXPECT_FALSE(registry.remove<ApiA>());
    EXPECT_TRUE(registry.remove<ControllerB>());
    EXPECT_EQ(registry.find<ControllerB>(), nullptr);
    registry.reset(false);
    EXPECT_TRUE(registry.isRegistered<ApiA>());
    EXPECT_TRUE(registry.remove<ApiA>(true));
    EXPECT_FALSE(registry.isRegistered<ApiA>());
}

TEST(Rx, NotifiesOnlyOnRealChangesAndStopsWithTheView) {
    Rx<int> a(1);
    Rx<QString> b;
    int calls = 0;
    {
        QObject view;
        observeReactive(&view, {&a, &b}, [&] { ++calls; });
        a.set(1);
        EXPECT_EQ(calls, 0);
        a = 2;
        b = QStringLiteral("x");
        EXPECT_EQ(calls, 2);
        a.refresh();
        EXPECT_EQ(calls, 3);
    }
    a = 5;
    EXPECT_EQ(calls, 3);
}

TEST(Rx, TrackerRecordsEachValueReadOnce) {
    Rx<int> a(1), b(2), c(3);
    ReactiveTracker tracker;
    EXPECT_EQ(a.value() + a.value() + b.value(), 4);
    ASSERT_EQ(tracker.read().size(), 2u);
    EXPECT_EQ(tracker.read()[0].data(), &a);
    EXPECT_EQ(tracker.read()[1].data(), &b);
}

QCoro::Task<int> failingAfterDelay(int ms) {
    co_await Clock::delay(ms);
    throw std::runtime_error("boom");
}

QCoro::Task<int> valueAfterDelay(int ms, int value) {
    co_await Clock::delay(ms);
    co_return value;
}

TEST(GuardedTask, UncaughtErrorReachesTheZoneHandler) {
    FakeClock clock;
    QString seen;
    QString where;
    GuardedZone::setHandler([&](std::exception_ptr e, const QString& w) {
        seen = GuardedZone::describe(e);
        where = w;
    });
    startGuarded(failingAfterDelay(1000), QStringLiteral("test"));
    clock.advance(999);
    EXPECT_TRUE(seen.isEmpty());
    clock.advance(1);
    EXPECT_EQ(seen, QStringLiteral("boom"));
    EXPECT_EQ(where, QStringLiteral("test"));
    GuardedZone::setHandler({});
}

TEST(FakeClock, FiresTimersInTimeOrderAndRepeats) {
    FakeClock clock;
    std::vector<QString> fired;
    QObject context;
    Clock::singleShot(500, &context, [&] { fired.push_back(QStringLiteral("a500")); });
    Clock::singleShot(100, &context, [&] { fired.push_back(QStringLiteral("b100")); });
    std::unique_ptr<ClockTimer> repeating(clock.createTimer());
    QObject::connect(repeating.get(), &ClockTimer::timeout, [&] {
        fired.push_back(QStringLiteral("r") + QString::number(clock.elapsedMs()));
    });
    repeating->start(200);
    clock.advance(600);
    EXPECT_EQ(fired, (std::vector<QString>{"b100", "r200", "r400", "a500", "r600"}));
    EXPECT_EQ(clock.now(), QDateTime(QDate(2024, 3, 1), QTime(12, 0)).addMSecs(600));
}

TEST(TaskRunner, RunsTaskOnRealClock) {
    EXPECT_EQ(runTask(valueAfterDelay(10, 7)), 7);
    EXPECT_THROW(runTask(failingAfterDelay(1)), std::runtime_error);
}

}  // namespace
