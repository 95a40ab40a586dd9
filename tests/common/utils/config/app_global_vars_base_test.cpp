/*
 * Drives network status, life stage, title and test-page settings of the app-wide variables object
 * on a fake clock, and checks the resulting state, listener calls and log text. Network status is
 * read and written through static calls, so the fixture puts it back to connecting before each of
 * its tests. The remaining tests build a TestVars, which takes the shared instance slot while it
 * lives. Time moves only by clock.advance(), so delays and logged durations come out exact.
 */
#include "common/utils/config/app_env.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/theme_notifier.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/env_scope.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_scope.h"
#include "tests/support/task_runner.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

class TestVars : public AppGlobalVarsBase {};

// Counts notifications, so a test can see that listeners were called even where the status value
// did not move.
class CountingTheme : public ThemeNotifier {
public:
    void notifyListeners() override { ++notified; }
    int notified = 0;
};

class NetworkStatusTest : public ::testing::Test {
protected:
    // Writes the value directly instead of through setNetworkStatus, so the setup adds nothing to
    // theme->notified.
    void SetUp() override { AppGlobalVarsBase::networkStatus().set(NetworkStatus::connecting); }
    FakeClock clock;
    LogScope log;
    std::shared_ptr<CountingTheme> theme = std::make_shared<CountingTheme>();
    // Must stay below theme: members are initialised in declaration order, and this one is built
    // from it.
    ScopedService<ThemeNotifier> registered{theme};
};

TEST_F(NetworkStatusTest, FailureWhileConnectingIsDeferredAndCancelledByReady) {
    // The call reports true although the visible value stays connecting, because the failure is
    // only put off.
    EXPECT_TRUE(AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed));
    EXPECT_EQ(AppGlobalVarsBase::networkStatus().value(), NetworkStatus::connecting);
    clock.advance(500);
    EXPECT_TRUE(AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready));
    EXPECT_TRUE(AppGlobalVarsBase::isNetworkStatusReady());
    // This takes the clock to 1500 ms, past the 1000 ms at which the deferred failure would have
    // shown, so a status that is still ready proves the cancelling.
    clock.advance(1000);
    EXPECT_TRUE(AppGlobalVarsBase::isNetworkStatusReady());
    EXPECT_EQ(theme->notified, 2);
}

TEST_F(NetworkStatusTest, FailureThatLastsASecondShows) {
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
    // 999 ms and then 1 ms pin the delay to exactly one second.
    clock.advance(999);
    EXPECT_FALSE(AppGlobalVarsBase::isNetworkStatusFailed());
    clock.advance(1);
    EXPECT_TRUE(AppGlobalVarsBase::isNetworkStatusFailed());
    // From ready, a failure is immediate.
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
    EXPECT_TRUE(AppGlobalVarsBase::isNetworkStatusFailed());
}

TEST_F(NetworkStatusTest, SameValueReportsNoChangeButStillLogsAndNotifies) {
    EXPECT_FALSE(AppGlobalVarsBase::setNetworkStatus(NetworkStatus::connecting));
    EXPECT_EQ(theme->notified, 1);
    EXPECT_TRUE(Log::lastLogs().endsWith(
        QStringLiteral("d: NetworkStatus: NetworkStatus.connecting <- NetworkStatus.connecting")));
}

TEST(AppGlobalVarsBase, LifeStageChangesAreLoggedWithTheTimeSpent) {
    FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    LogScope log;
    TestVars vars;
    EXPECT_EQ(AppGlobalVarsBase::instance(), &vars);
    EXPECT_EQ(vars.appLifeStage(), AppLifeStage::none);
    clock.advance(1500);
    vars.changeAppLifeStage(AppLifeStage::initializing);
    // Repeating the stage is not filtered out: it adds a second log line, with zero time spent
    // because the clock has not moved.
    vars.changeAppLifeStage(AppLifeStage::initializing);
    const QStringList lines = Log::lastLogs().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
        "d: [2024-03-01 12:00:00.000] AppLifeStage.none -> [2024-03-01 12:00:01.500] "
        "AppLifeStage.initializing = 0:00:01.500000")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("AppLifeStage.initializing = 0:00:00.000000")));
    EXPECT_EQ(vars.appLifeStageTime(), clock.now());
    // The stages compare by number, so their order of declaration matters.
    EXPECT_LT(static_cast<int>(AppLifeStage::showSplash), static_cast<int>(AppLifeStage::homeShowed));
}

TEST(AppGlobalVarsBase, ShowTestPageOnlyEverTurnsOnAndKeepsAllLogLevels) {
    LogScope log(false);
    TestVars vars;
    vars.setShowTestPage(false);
    // Passing false does not switch the page off.
    EXPECT_TRUE(vars.showTestPage());
    EXPECT_TRUE(Log::keepAll());
}

TEST(AppGlobalVarsBase, AppTitleMarksOnlyDevelopBuildsShowingTheDebugConfiguration) {
    LocaleMessages::set(QStringLiteral("APP_TITLE"),
                        {{QStringLiteral("zh"), QStringLiteral("Quill")}, {QStringLiteral("en"), QStringLiteral("Quill")}});
    const QString root = QStringLiteral("http://127.0.0.1:18765");
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"develop", "", "Quill develop"},
        {"develop", "true", "Quill"},
        {"product", "", "Quill"},
        {"test", "", "Quill"},
    };
    for (const auto& [envText, hide, title] : cases) {
        // Made before TestVars, so the settings are in place when the object is built.
        EnvScope env(AppEnvSettings{envText, hide, root, root, root});
        TestVars vars;
        EXPECT_EQ(vars.appTitle(), title) << envText.toStdString() << "/" << hide.toStdString();
        EXPECT_EQ(runTask(vars.getPackageName()), title);
        // The page depends on the environment alone; hiding the debug mark changes only the title.
        EXPECT_EQ(vars.showTestPage(), envText != QStringLiteral("product"));
    }
}

TEST(AppGlobalVarsBase, InstanceSlotFollowsTheLastMadeObject) {
    {
        TestVars vars;
        EXPECT_EQ(AppGlobalVarsBase::instance(), &vars);
    }
    // Destroying the object empties the slot, so no dangling pointer remains.
    EXPECT_EQ(AppGlobalVarsBase::instance(), nullptr);
}

}  // namespace
