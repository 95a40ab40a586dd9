/*
 * Tests the countdown that VerifyCodeControllerBase runs after a code request, through a small
 * subclass that supplies the request and the text. Each test that uses a controller creates a
 * FakeClock before it, so time moves only through advance() and a minute costs no real waiting.
 * Starting the countdown makes isCountingDown() true, which in turn refuses further requests until
 * the last tick. The remaining tests cover finding the registered controller and the numbers that
 * stand for each usage.
 */
#include "common/utils/verify_code/verify_code_controller_base.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The smallest controller: records the texts the base asks it to set.
class CountingController : public VerifyCodeControllerBase {
public:
    // Refuses while a countdown runs; otherwise it starts one and succeeds at once, without
    // sending anything.
    QCoro::Task<VerifyCodeResult> getVerifyCode(QString, VerifyCodeUsage, TickCallback onTick, QString) override {
        if (isCountingDown()) {
            co_return VerifyCodeResult::failure(VerifyCodeError::tooOften);
        }
        startCountingDown(std::move(onTick));
        co_return Done{};
    }
    Rx<QString>& countdownText() override { return _text; }
    std::vector<QString> texts;

protected:
    // Keeps each text in order as well as the current one, so a test can look back at single
    // ticks.
    void updateCountdownText() override {
        _text = isCountingDown() ? QString::number(lastGetCountingSeconds()) + "s" : QStringLiteral("Get phone code");
        texts.push_back(_text.value());
    }

private:
    Rx<QString> _text;
};

TEST(VerifyCodeControllerBase, BeforeAnyRequest) {
    FakeClock clock;
    CountingController controller;
    EXPECT_FALSE(controller.isCountingDown());
    // -1 means that no countdown is running. The elapsed time is empty rather than 0, since 0 is a
    // real value just after a start.
    EXPECT_EQ(controller.lastGetCountingSeconds(), -1);
    EXPECT_EQ(controller.lastGetElapseSeconds(), std::nullopt);
}

TEST(VerifyCodeControllerBase, TicksFrom59DownTo1ThenStops) {
    FakeClock clock;
    CountingController controller;
    std::vector<std::pair<bool, int>> ticks;
    controller.startCountingDown([&](bool counting, int seconds) { ticks.emplace_back(counting, seconds); });
    EXPECT_TRUE(controller.isCountingDown());
    // The full 60 is visible only before the first tick. Starting neither calls back nor sets a
    // text: the first of each carries 59.
    EXPECT_EQ(controller.lastGetCountingSeconds(), 60);

    clock.advance(500);
    EXPECT_EQ(controller.lastGetElapseSeconds(), 0);  // truncated
    // The clock now stands at 60.5 seconds, so 60 ticks have fired: 59 of them count 59 down to 1,
    // and the last reports the end with (false, -1).
    clock.advance(60 * 1000);
    ASSERT_EQ(ticks.size(), 60u);
    for (int i = 0; i < 59; ++i) {
        EXPECT_EQ(ticks[i], std::make_pair(true, 59 - i)) << "tick " << i + 1;
    }
    EXPECT_EQ(ticks.back(), std::make_pair(false, -1));
    EXPECT_EQ(controller.texts.front(), "59s");
    // Index 58 is the 59th tick, one second before the end.
    EXPECT_EQ(controller.texts.at(58), "1s");
    EXPECT_EQ(controller.texts.back(), "Get phone code");

    clock.advance(5000);
    EXPECT_EQ(ticks.size(), 60u);  // the ticker stopped
    EXPECT_EQ(clock.activeTimers(), 0);
    EXPECT_FALSE(controller.isCountingDown());
}

TEST(VerifyCodeControllerBase, RequestsAreRefusedWhileCountingDown) {
    FakeClock clock;
    CountingController controller;
    auto run = [&controller] { return runTask(controller.getVerifyCode("13800000000", VerifyCodeUsage::login, {}, {})); };
    EXPECT_TRUE(run());
    // After 59 seconds one second is still left, so the request is refused; the step to exactly 60
    // lets the next one through.
    clock.advance(59 * 1000);
    EXPECT_FALSE(run());
    clock.advance(1000);
    EXPECT_TRUE(run());
}

TEST(VerifyCodeControllerBase, TheRegisteredControllerIsTheInstanceAndLeavesWhenDestroyed) {
    FakeClock clock;
    {
        auto controller = std::make_shared<CountingController>();
        ScopedService<VerifyCodeControllerBase> registered(controller);
        EXPECT_EQ(VerifyCodeControllerBase::instance(), controller.get());
    }
    EXPECT_EQ(VerifyCodeControllerBase::instance(), nullptr);
    {
        CountingController controller;
        // The registry gets a pointer that does not own the controller, and no scoped registration
        // removes it. The null afterwards therefore has to come from the controller's own
        // destruction.
        ServiceRegistry::instance().put<VerifyCodeControllerBase>(unowned<VerifyCodeControllerBase>(&controller));
        EXPECT_EQ(VerifyCodeControllerBase::instance(), &controller);
    }
    EXPECT_EQ(VerifyCodeControllerBase::instance(), nullptr);
}

// The numbers are agreed with the server, so they must not shift when the enum is reordered. The
// mapping is checked both ways, and the gaps at 4 and 5 must give no usage.
TEST(VerifyCodeUsage, NumbersSentToTheServer) {
    const std::vector<std::pair<VerifyCodeUsage, int>> table{
        {VerifyCodeUsage::login, 1},           {VerifyCodeUsage::editPassword, 2},
        {VerifyCodeUsage::forgetPassword, 3},  {VerifyCodeUsage::joinFamilyApply, 6},
        {VerifyCodeUsage::removeFamilyMember, 7}, {VerifyCodeUsage::revokeAccount, 8},
        {VerifyCodeUsage::getJdCard, 9},       {VerifyCodeUsage::deleteFamily, 10},
        {VerifyCodeUsage::transferFamily, 11},
    };
    for (const auto& [usage, number] : table) {
        EXPECT_EQ(verifyCodeUsageNumber(usage), number);
        EXPECT_EQ(verifyCodeUsageFromNumber(number), usage);
    }
    for (int unused : {0, 4, 5, 12}) {
        EXPECT_EQ(verifyCodeUsageFromNumber(unused), std::nullopt) << unused;
    }
    EXPECT_EQ(enumName(VerifyCodeUsage::joinFamilyApply), "joinFamilyApply");
}

}  // namespace
