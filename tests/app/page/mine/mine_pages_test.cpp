// The mine tab's rules and the privacy lock with a pretend phone.

#include "app/page/mine/charge_preference_page.h"
#include "app/page/mine/privacy_lock.h"
#include "app/page/mine/privacy_screen_locked_page.h"
#include "app/page/mine/tab_mine_page.h"
#include "tests/app/page/mine/mine_pages_fixture.h"
#include "tests/support/os_scope.h"

// ---- rules

TEST(MineTabRules, TheDeveloperTileFollowsTheSwitchAndTheTypeAndOnlyHideDebugConfigHidesIt) {
    // The five rows come down to (switch or type 99) and not hidden. The fourth row has both
    // reasons to show the tile and still expects false, because the run environment's wish wins.
    const struct {
        bool showTestPage;
        qint64 type;
        bool hidden;
        bool shows;
    } rows[] = {
        {true, 0, false, true},    // the switch
        {false, 99, false, true},  // a super administrator without it
        {false, 0, false, false},
        {true, 99, true, false},   // the run environment hides debug entries
        {true, 0, true, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(TabMinePage::showsTestPage(row.showTestPage, row.type, row.hidden), row.shows)
            << row.showTestPage << " " << row.type << " " << row.hidden;
    }
}

TEST(MineTabRules, TextsAndTheNoAlertAnswer) {
    speakMine(QStringLiteral("zh"));
    // The texts follow the language last loaded, so the same call with 3 and "120" is checked once
    // after each speakMine().
    EXPECT_EQ(TabMinePage::summaryText(3, QStringLiteral("120")), QStringLiteral("账本3 已记账120天"));
    EXPECT_EQ(TabMinePage::fontScaleText(QStringLiteral("1.0")), QStringLiteral("阅读字体1.0倍"));
    speakMine(QStringLiteral("en"));
    EXPECT_EQ(TabMinePage::summaryText(3, QStringLiteral("120")), QStringLiteral("Account book 3, day 120"));
    EXPECT_EQ(TabMinePage::fontScaleText(QStringLiteral("1.5")), QStringLiteral("Font Scaling 1.5 times"));
    speakMine(QStringLiteral("zh"));
    // A closed picker answers two empty texts: that is no choice, and nothing may be stored.
    EXPECT_FALSE(TabMinePage::isNoAlertChoice({QString(), QString()}));
    // A choice needs both ends: one time alone is refused.
    EXPECT_FALSE(TabMinePage::isNoAlertChoice({QStringLiteral("22:00")}));
    // 24:00 lies past the last minute of a day, 23:59, so the pair is refused even though its
    // second time is good.
    EXPECT_FALSE(TabMinePage::isNoAlertChoice({QStringLiteral("24:00"), QStringLiteral("06:00")}));
    EXPECT_TRUE(TabMinePage::isNoAlertChoice({QStringLiteral("22:30"), QStringLiteral("06:00")}));
}

TEST(ChargePreferenceRules, ClearSwitchColumns) {
    // In three rows each column gives up 32 of its share: (400 - 2 * 32) / 2 = 168, 180 - 32 = 148
    // and (720 - 4 * 32) / 4 = 148. At 170 the single column takes the whole width, so a slightly
    // narrower page gets a wider column than one of 180.
    const struct {
        int available;
        int count;
        int width;
    } rows[] = {{400, 2, 168}, {170, 1, 170}, {180, 1, 148}, {720, 4, 148}};
    for (const auto& row : rows) {
        const auto columns = ChargePreferencePage::clearColumns(row.available);
        EXPECT_EQ(columns.count, row.count) << row.available;
        EXPECT_EQ(columns.width, row.width) << row.available;
    }
}

// ---- the privacy lock

class FakeLocalAuth : public LocalAuthService {
public:
    bool supported = true;
    bool biometrics = true;
    // Answers for the coming prompts, taken from the front. With {false, true} the first prompt is
    // refused and the second granted; a third finds the queue empty and is refused.
    std::deque<bool> answers;
    // Counts how often the device itself was asked, which shows whether LocalAuthUtil used an
    // answer it had kept.
    int deviceQuestions = 0;
    int prompts = 0;
    QCoro::Task<bool> isDeviceSupported() override {
        ++deviceQuestions;
        co_return supported;
    }
    QCoro::Task<bool> canCheckBiometrics() override { co_return biometrics; }
    QCoro::Task<bool> authenticate(QString) override {
        // Counted before the answer is chosen, so refused prompts count as well.
        ++prompts;
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        co_return answer;
    }
};

class FakePrivacyScreen : public PrivacyScreenService {
public:
    int enabled = 0;
    int disabled = 0;
    // The options are checked inside the fake, so they are verified in whichever test the lock
    // switches the cover on. EXPECT doesn't return, and a wrong option still leaves the call
    // counted.
    QCoro::Task<bool> enable(PrivacyScreenOptions options) override {
        // The lock's cover: five seconds, a practically transparent green under the light blur.
        EXPECT_EQ(options.autoLockSeconds, 5);
        EXPECT_EQ(options.background, QColor(Qt::green));
        EXPECT_DOUBLE_EQ(options.opacity, 0.000002);
        EXPECT_EQ(options.blur, PrivacyScreenOptions::Blur::light);
        EXPECT_FALSE(options.secureWindow);
        EXPECT_EQ(options.switcherImage, QStringLiteral("LaunchImage"));
        EXPECT_TRUE(options.lockOnBackground);
        ++enabled;
        co_return true;
    }
    QCoro::Task<bool> disable() override {
        ++disabled;
        co_return true;
    }
};

class PrivacyLockTest : public ::testing::Test {
protected:
    // LocalAuthUtil's state is static and outlives a test, so it is reset both here and in the
    // destructor. The members are already built at this point: the fakes are published and the
    // folder exists.
    PrivacyLockTest() {
        EXPECT_TRUE(dir.isValid());
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        speakMine(QStringLiteral("zh"));
        LocalAuthUtil::resetForTests();
    }
    ~PrivacyLockTest() override {
        LocalAuthUtil::resetForTests();
        SharedPreferenceUtils::close();
    }
    // Shared with the scope below, so that a test can change the answers and read the counters
    // while the code under test uses the same object.
    std::shared_ptr<FakeLocalAuth> auth = std::make_shared<FakeLocalAuth>();
    std::shared_ptr<FakePrivacyScreen> screen = std::make_shared<FakePrivacyScreen>();
    ScopedService<LocalAuthService> authScope{auth};
    ScopedService<PrivacyScreenService> screenScope{screen};
    // Nobody signed in, whatever ran before: the switch is the signed-out device's.
    ScopedService<UserProfileBase> signedOut{std::shared_ptr<UserProfileBase>()};
    ScopedRecordingToast toasts;
    QTemporaryDir dir;
};

TEST_F(PrivacyLockTest, TheDesktopIsNeverAsked) {
    OsScope desktop(QStringLiteral("windows"));
    // The fake would answer yes, as `supported` starts as true. The false must come from the
    // operating system check, and the counter confirms that the service wasn't reached.
    EXPECT_FALSE(runTask(LocalAuthUtil::checkDeviceSupported()));
    EXPECT_EQ(auth->deviceQuestions, 0);
}

TEST_F(PrivacyLockTest, SwitchingOnNeedsAnAuthenticationAndOffNeedsNone) {
    OsScope phone(QStringLiteral("android"));
    EXPECT_TRUE(runTask(LocalAuthUtil::checkDeviceSupported()));
    // Asked a second time to show that the first answer is kept: the counter stays at 1.
    runTask(LocalAuthUtil::checkDeviceSupported());
    EXPECT_EQ(auth->deviceQuestions, 1);
    EXPECT_EQ(LocalAuthUtil::stateText(), QStringLiteral("☑ 关"));

    // A refused authentication stores nothing, says nothing and leaves the service alone.
    auth->answers = {false};
    runTask(LocalAuthUtil::setEnabled(true));
    flushEvents();
    EXPECT_FALSE(LocalAuthUtil::enabled());
    // Null means that nothing was written, which differs from a stored 0 for a switch turned off.
    // The key ends in 0 because nobody is signed in.
    EXPECT_TRUE(SharedPreferenceUtils::get(QStringLiteral("authenticate_0")).isNull());
    EXPECT_TRUE(toasts->texts().empty());
    EXPECT_EQ(screen->enabled, 0);

    auth->answers = {true};
    runTask(LocalAuthUtil::setEnabled(true));
    flushEvents();
    EXPECT_TRUE(LocalAuthUtil::enabled());
    EXPECT_EQ(SharedPreferenceUtils::get(QStringLiteral("authenticate_0")).toInt(), 1);
    EXPECT_EQ(screen->enabled, 1);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("本地认证已打开"));
    EXPECT_EQ(LocalAuthUtil::stateText(), QStringLiteral("☑ 开"));

    // Stands for an authentication that has already passed, so that switching off has a result to
    // clear; afterwards the state must hold no value at all, neither granted nor refused.
    LocalAuthUtil::authenticateState().set(true);
    // The count is taken before switching off and compared afterwards: an equal number means that
    // no new prompt appeared.
    const int prompts = auth->prompts;
    // The language is changed before the switch because the toast is worded at that moment. Going
    // back to Chinese afterwards leaves the recorded English text as it is.
    speakMine(QStringLiteral("en"));
    runTask(LocalAuthUtil::setEnabled(false));
    flushEvents();
    speakMine(QStringLiteral("zh"));
    EXPECT_EQ(auth->prompts, prompts);
    EXPECT_EQ(SharedPreferenceUtils::get(QStringLiteral("authenticate_0")).toInt(), 0);
    EXPECT_FALSE(LocalAuthUtil::authenticateState().value().has_value());
    EXPECT_EQ(screen->disabled, 1);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("Authentication turned to off"));
}

TEST_F(PrivacyLockTest, TheLockPageNeverLocksTheUserOut) {
    OsScope phone(QStringLiteral("ios"));
    // Off: the page passes at once and shows no button.
    EXPECT_TRUE(runTask(LocalAuthUtil::tryShowAuthenticate()));
    {
        PrivacyScreenLockedPage page(registryContext().shell);
        runTask(page.authenticate());
        // isHidden() is asked and not isVisible(): the page itself is not shown in this test, so
        // isVisible() would be false for any button on it.
        EXPECT_TRUE(page.unlockButton()->isHidden());
        EXPECT_TRUE(page.signOutButton()->isHidden());
    }
    // On, refused: the unlock button stays; granted: it goes.
    SharedPreferenceUtils::set(LocalAuthUtil::switchKey(), 1);
    {
        // One answer for each of the two authenticate() calls on the same page: first refused,
        // then granted.
        auth->answers = {false, true};
        PrivacyScreenLockedPage page(registryContext().shell);
        runTask(page.authenticate());
        EXPECT_FALSE(LocalAuthUtil::isAuthenticateSuccess());
        EXPECT_FALSE(page.unlockButton()->isHidden());
        EXPECT_TRUE(page.signOutButton()->isHidden());
        runTask(page.authenticate());
        EXPECT_TRUE(LocalAuthUtil::isAuthenticateSuccess());
        EXPECT_TRUE(page.unlockButton()->isHidden());
    }
    // On, but the device can no longer authenticate: signing out is offered instead.
    LocalAuthUtil::resetForTests();
    auth->supported = false;
    {
        PrivacyScreenLockedPage page(registryContext().shell);
        runTask(page.authenticate());
        EXPECT_TRUE(page.unlockButton()->isHidden());
        EXPECT_FALSE(page.signOutButton()->isHidden());
    }
    // Another user's switch is off whatever the first chose.
    EXPECT_EQ(SharedPreferenceUtils::get(QStringLiteral("authenticate_42")).toInt(), 0);
}
