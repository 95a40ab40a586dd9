// The mine tab's rules, the privacy lock with a pretend phone, and the account screens against the
// loopback server: the password pages' requests, the account screen's sign-out clearing the token,
// and pictures of every screen.

#include "tests/support/registry_context.h"
#include "app/core/controller/user_controller.h"
#include "app/core/controller/verify_code_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_start.h"
#include "app/core/init/my_app.h"
#include "app/core/init/privacy_gate.h"
#include "app/generated/l10n.h"
#include "app/page/mine/charge_preference_page.h"
#include "app/page/mine/download_app_page.h"
#include "app/page/mine/mine_tile.h"
#include "app/page/mine/privacy_lock.h"
#include "app/page/mine/privacy_screen_locked_page.h"
#include "app/page/mine/tab_mine_page.h"
#include "app/page/user/account_settings_page.h"
#include "app/page/user/password_page.h"
#include "app/page/user/profile_editor_page.h"
#include "app/page/user/revoke_account_page.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/form/get_code_button.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/empty_view.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/url_util.h"
#include "common/utils/storage/file_credential_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/started_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace api_test;


const std::string kMinePhone = "13900000001";
const std::string kMinePassword = "123456";

void speakMine(const QString& language) {
    LanguageScope::switchLanguage(language);
    S::load(QLocale(language));
}

void settleMine(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

void waitMine(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

// ---- rules

TEST(MineTabRules, TheDeveloperTileFollowsTheSwitchAndTheTypeAndOnlyHideDebugConfigHidesIt) {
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
    EXPECT_EQ(TabMinePage::summaryText(3, QStringLiteral("120")), QStringLiteral("账本3 已记账120天"));
    EXPECT_EQ(TabMinePage::fontScaleText(QStringLiteral("1.0")), QStringLiteral("阅读字体1.0倍"));
    speakMine(QStringLiteral("en"));
    EXPECT_EQ(TabMinePage::summaryText(3, QStringLiteral("120")), QStringLiteral("Account book 3, day 120"));
    EXPECT_EQ(TabMinePage::fontScaleText(QStringLiteral("1.5")), QStringLiteral("Font Scaling 1.5 times"));
    speakMine(QStringLiteral("zh"));
    // A closed picker answers two empty texts: that is no choice, and nothing may be stored.
    EXPECT_FALSE(TabMinePage::isNoAlertChoice({QString(), QString()}));
    EXPECT_FALSE(TabMinePage::isNoAlertChoice({QStringLiteral("22:00")}));
    EXPECT_FALSE(TabMinePage::isNoAlertChoice({QStringLiteral("24:00"), QStringLiteral("06:00")}));
    EXPECT_TRUE(TabMinePage::isNoAlertChoice({QStringLiteral("22:30"), QStringLiteral("06:00")}));
}

TEST(ChargePreferenceRules, ClearSwitchColumns) {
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

// Every switch of the charge preferences lies whole across the page's visible width: inside the
// scrolling view, left of its scroll bar.
void expectSwitchesInside(ChargePreferencePage* page, const std::string& where) {
    ASSERT_NE(page, nullptr) << where;
    auto* scroll = qobject_cast<QScrollArea*>(page->body());
    ASSERT_NE(scroll, nullptr) << where;
    const QWidget* viewport = scroll->viewport();
    if (const QScrollBar* bar = scroll->verticalScrollBar(); bar->isVisible()) {
        EXPECT_LE(viewport->mapTo(scroll, QPoint(viewport->width(), 0)).x(), bar->mapTo(scroll, QPoint()).x()) << where;
    }
    ASSERT_FALSE(page->toggleTexts().isEmpty()) << where;
    for (const QString& text : page->toggleTexts()) {
        const QAbstractButton* toggle = page->toggle(text);
        const QRect rect(toggle->mapTo(viewport, QPoint()), toggle->size());
        EXPECT_TRUE(rect.left() >= 0 && rect.right() < viewport->width())
            << where << ": the switch of \"" << text.toStdString() << "\" spans " << rect.left() << ".."
            << rect.right() << " of a view " << viewport->width() << " wide";
    }
}

// ---- the privacy lock

class FakeLocalAuth : public LocalAuthService {
public:
    bool supported = true;
    bool biometrics = true;
    std::deque<bool> answers;
    int deviceQuestions = 0;
    int prompts = 0;
    QCoro::Task<bool> isDeviceSupported() override {
        ++deviceQuestions;
        co_return supported;
    }
    QCoro::Task<bool> canCheckBiometrics() override { co_return biometrics; }
    QCoro::Task<bool> authenticate(QString) override {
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
    std::shared_ptr<FakeLocalAuth> auth = std::make_shared<FakeLocalAuth>();
    std::shared_ptr<FakePrivacyScreen> screen = std::make_shared<FakePrivacyScreen>();
    ScopedService<LocalAuthService> authScope{auth};
    ScopedService<PrivacyScreenService> screenScope{screen};
    ScopedRecordingToast toasts;
    QTemporaryDir dir;
};

TEST_F(PrivacyLockTest, TheDesktopIsNeverAsked) {
    OsScope desktop(QStringLiteral("windows"));
    EXPECT_FALSE(runTask(LocalAuthUtil::checkDeviceSupported()));
    EXPECT_EQ(auth->deviceQuestions, 0);
}

TEST_F(PrivacyLockTest, SwitchingOnNeedsAnAuthenticationAndOffNeedsNone) {
    OsScope phone(QStringLiteral("android"));
    EXPECT_TRUE(runTask(LocalAuthUtil::checkDeviceSupported()));
    runTask(LocalAuthUtil::checkDeviceSupported());
    EXPECT_EQ(auth->deviceQuestions, 1);
    EXPECT_EQ(LocalAuthUtil::stateText(), QStringLiteral("☑ 关"));

    // A refused authentication stores nothing, says nothing and leaves the service alone.
    auth->answers = {false};
    runTask(LocalAuthUtil::setEnabled(true));
    flushEvents();
    EXPECT_FALSE(LocalAuthUtil::enabled());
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

    LocalAuthUtil::authenticateState().set(true);
    const int prompts = auth->prompts;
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
        EXPECT_TRUE(page.unlockButton()->isHidden());
        EXPECT_TRUE(page.signOutButton()->isHidden());
    }
    // On, refused: the unlock button stays; granted: it goes.
    SharedPreferenceUtils::set(LocalAuthUtil::switchKey(), 1);
    {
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

// ---- the account screens against the loopback server

class AccountPagesTest : public ::testing::Test {
protected:
    AccountPagesTest() {
        EXPECT_TRUE(dir.isValid());
        world.signOut();
        world.server.edit([](qbtest::ServerState& s) { s.addUser(kMinePhone, kMinePassword, "Dan"); });
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        AppGlobalVars::instance();
        speakMine(QStringLiteral("zh"));
        PrivacyUtils::isAgreePrivacy().set(true);
        user = std::make_shared<UserController>();
        userScope.emplace(user);
        startScope.emplace(unowned<AppStartBase>(&start));
        start.controllers().userLogout = [this] { return user->logout(); };
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
        window.resize(420, 860);
        root = new MyApp(&window);
        root->resize(window.size());
        window.show();
        EXPECT_TRUE(runTask(user->loginByPassword(q(kMinePhone), q(kMinePassword))));
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/accountNumberSettings"));
        flushEvents();
    }
    ~AccountPagesTest() override {
        delete root.data();
        routes.reset();
        flushEvents();
        PrivacyUtils::isAgreePrivacy().set(false);
        SharedPreferenceUtils::close();
    }

    PageStack* stack() const { return root->navigator(); }
    template <typename Page>
    Page* top() const {
        return qobject_cast<Page*>(stack()->currentPage()->widget());
    }
    void open(const QString& route, const QVariant& arguments = {}) {
        ToNamedOptions options;
        options.arguments = arguments;
        startGuarded(RouteMapBase::instance()->toNamed(route, options), route);
        settleMine([&] { return stack()->currentPage()->name() == route; });
    }
    std::vector<RecordedRequest> requestsTo(const std::string& path) { return world.requestsTo(path); }
    QString tokenInFile() const {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(FileCredentialStore::kFileName)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    FakeClock clock;
    QTemporaryDir dir;
    ApiWorld world;
    // No credential store answers here: the token lives in the owner-only file of the data folder.
    std::shared_ptr<FakeCredentialStore> keychain = [] {
        auto store = std::make_shared<FakeCredentialStore>();
        store->available = false;
        return store;
    }();
    ScopedService<CredentialStore> credentials{keychain};
    ScopedService<UserProfileBase> profileBaseScope{std::shared_ptr<UserProfileBase>()};
    ScopedService<UserProfile> profileScope{std::shared_ptr<UserProfile>()};
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    VerifyCodeController codes;
    std::shared_ptr<UserController> user;
    std::optional<ScopedService<UserController>> userScope;
    AppStart start;
    std::optional<ScopedService<AppStartBase>> startScope;
    AppContext routeContext;
    std::unique_ptr<RouteMap> routes;
    QWidget window;
    QPointer<MyApp> root;
};

TEST_F(AccountPagesTest, ChangePasswordSendsTheDigestAndStaysOpen) {
    open(QStringLiteral("/user/change_password"));
    auto* page = top<ChangePasswordPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->usage(), VerifyCodeUsage::editPassword);
    page->phone().setText(q(kMinePhone));
    runTask(page->codeField()->getCodeButton()->press());
    const auto codes = requestsTo("/user/sendValidateSms");
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].json().value("type", ""), "2");

    // Five equal characters fail the first field only; different entries fail the second.
    page->code().setText(q(kSmsCode));
    page->password().setText(QStringLiteral("12345"));
    page->passwordAgain().setText(QStringLiteral("12345"));
    runTask(page->submit());
    EXPECT_EQ(page->passwordField()->errorText(), QStringLiteral("密码长度在6到20位!"));
    EXPECT_TRUE(page->passwordAgainField()->errorText().isEmpty());
    page->password().setText(QStringLiteral("new-pass-1"));
    page->passwordAgain().setText(QStringLiteral("new-pass-2"));
    runTask(page->submit());
    EXPECT_EQ(page->passwordAgainField()->errorText(), QStringLiteral("两次输入的密码不一致"));
    EXPECT_TRUE(requestsTo("/user/password/reset").empty());

    page->passwordAgain().setText(QStringLiteral("new-pass-1"));
    runTask(page->submit());
    runTask(page->submit());
    const auto resets = requestsTo("/user/password/reset");
    ASSERT_EQ(resets.size(), 2u);
    api_test::detail::checkBody(resets[0], Json{{"phoneNumber", kMinePhone},
                                      {"validateCode", kSmsCode},
                                      {"password", md5Hex("new-pass-1")}});
    EXPECT_EQ(top<ChangePasswordPage>(), page);
    EXPECT_EQ(page->password().text(), QStringLiteral("new-pass-1"));
}

TEST_F(AccountPagesTest, ForgottenPasswordNeedsConsentAndReturns) {
    open(QStringLiteral("/user/forget_password"), QVariantMap{{QStringLiteral("phoneNumber"), QString()}});
    auto* page = top<ForgetPassword>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->phone().text().isEmpty());
    EXPECT_EQ(page->usage(), VerifyCodeUsage::forgetPassword);
    page->phone().setText(q(kMinePhone));
    page->code().setText(q(kSmsCode));
    page->password().setText(QStringLiteral("654321"));
    page->passwordAgain().setText(QStringLiteral("654321"));
    PrivacyUtils::isAgreePrivacy().set(false);
    runTask(page->submit());
    EXPECT_TRUE(requestsTo("/user/password/find").empty());
    PrivacyUtils::isAgreePrivacy().set(true);
    runTask(page->submit());
    settleMine([this] { return stack()->currentPage()->name() == QStringLiteral("/accountNumberSettings"); });
    ASSERT_EQ(requestsTo("/user/password/find").size(), 1u);
    EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("/accountNumberSettings"));
}

TEST_F(AccountPagesTest, SignOutClearsTheTokenEvenWithoutTheServer) {
    auto* page = top<AccountSettingsPage>();
    ASSERT_NE(page, nullptr);
    settleMine([page] { return page->shownNickname() == QStringLiteral("Dan"); });
    EXPECT_EQ(page->shownNickname(), QStringLiteral("Dan"));
    const QString token = user->profile().token.value();
    ASSERT_FALSE(token.isEmpty());
    settleMine([&] { return tokenInFile().contains(token); });
    EXPECT_TRUE(tokenInFile().contains(token));
    const qint64 id = user->userId();

    // Cancelling the confirmation leaves everything as it was.
    {
        ScriptedDialogs dialogs;
        runTask(page->logout());
        ASSERT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::custom).size(), 1u);
        EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::custom)[0].text, QStringLiteral("确定退出登录吗？"));
    }
    EXPECT_TRUE(user->isLogined());

    // Without the server the logout request fails after its time-out; the sign-out completes.
    world.server.stop();
    startGuarded(start.doUserLogout(), QStringLiteral("sign out"));
    settleMine([this] {
        clock.advance(1000);
        return stack()->currentPage()->name() == QStringLiteral("/login");
    });
    EXPECT_EQ(stack()->routes().size(), 1);
    EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("/login"));
    EXPECT_FALSE(user->isLogined());
    EXPECT_TRUE(user->profile().token.value().isEmpty());
    EXPECT_EQ(user->profile().userId.value(), id);
    settleMine([&] { return !tokenInFile().contains(token); });
    EXPECT_FALSE(tokenInFile().contains(token));
    EXPECT_FALSE(SharedPreferenceUtils::isLogined());
}

// The account screen shows the server's record: a name and an avatar changed on another device show
// when it opens, though the stored profile keeps its own name.
TEST_F(AccountPagesTest, TheAccountScreenShowsTheNameAndAvatarTheServerHolds) {
    const QString icon = QStringLiteral("https://127.0.0.1:9/daniel.png");
    world.server.edit([&](qbtest::ServerState& s) {
        s.userByPhone(kMinePhone)->nickName = "Daniel";
        s.userByPhone(kMinePhone)->icon = icon.toStdString();
    });
    RouteMapBase::instance()->offAllNamed(QStringLiteral("/accountNumberSettings"));
    settleMine([this] { return top<AccountSettingsPage>() != nullptr && top<AccountSettingsPage>()->shownNickname() == QStringLiteral("Daniel"); });
    auto* page = top<AccountSettingsPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownNickname(), QStringLiteral("Daniel"));
    auto* avatar = page->profileRow()->findChild<UrlImage*>();
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->options().url, icon);
    EXPECT_EQ(user->profile().nickName.value(), QStringLiteral("Dan"));

    // A refused reload keeps what the screen showed.
    world.server.failWithEnvelope("/user/profile/get", 1001, "busy");
    runTask(page->loadProfile());
    flushEvents();
    EXPECT_EQ(page->shownNickname(), QStringLiteral("Daniel"));
}

TEST_F(AccountPagesTest, RevokeNeedsFourDigitsAndUsesTheOwnNumber) {
    ScriptedDialogs dialogs;
    open(QStringLiteral("/user/cancel_account"));
    ASSERT_NE(top<RevokeAccountPage>(), nullptr);
    EXPECT_EQ(RevokeAccountPage::noticeParagraphs().size(), 6);
    QTest::mouseClick(top<RevokeAccountPage>()->nextButton(), Qt::LeftButton);
    settleMine([this] { return stack()->currentPage()->name() == QStringLiteral("/user/authentication"); });
    auto* page = top<RevokeAccount2Page>();
    ASSERT_NE(page, nullptr);
    runTask(page->codeField()->getCodeButton()->press());
    const auto codes = requestsTo("/user/sendValidateSms");
    ASSERT_EQ(codes.size(), 1u);
    api_test::detail::checkBody(codes[0], Json{{"phoneNumber", kMinePhone}, {"type", "8"}});
    page->code().setText(QStringLiteral("123"));
    runTask(page->submit());
    EXPECT_TRUE(requestsTo("/user/unregister").empty());
    EXPECT_EQ(world.toasts->texts().back(), QStringLiteral("输入文字太短，需不小于4"));
}

// Once the server confirms the cancellation, this device signs out at once, whatever becomes of the
// code page: left before the answer came, or kept until its success dialog is closed (the user is
// signed out already while it shows); either way the sign-in page follows.
TEST_F(AccountPagesTest, ACancelledAccountIsSignedOutAsSoonAsTheServerConfirms) {
    // Records whether the user was still signed in when the success dialog showed.
    class WitnessDialogs : public ScriptedDialogs {
    public:
        explicit WitnessDialogs(UserController& user) : _user(user) {}
        QCoro::Task<void> showSuccessDialog(QString text) override {
            signedInWhenShown.push_back(_user.isLogined());
            co_await ScriptedDialogs::showSuccessDialog(std::move(text));
        }
        std::vector<bool> signedInWhenShown;

    private:
        UserController& _user;
    };
    for (const bool leaveThePage : {true, false}) {
        SCOPED_TRACE(leaveThePage ? "the page is left" : "the page stays");
        if (!user->isLogined()) {
            // The cancelled account's number registers anew.
            world.server.edit([](qbtest::ServerState& s) { s.addUser(kMinePhone, kMinePassword, "Dan"); });
            ASSERT_TRUE(runTask(user->loginByPassword(q(kMinePhone), q(kMinePassword))));
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/accountNumberSettings"));
        }
        WitnessDialogs dialogs(*user);
        open(QStringLiteral("/user/authentication"));
        auto* page = top<RevokeAccount2Page>();
        ASSERT_NE(page, nullptr);
        page->code().setText(QString::fromLatin1(qbtest::kShortSmsCode));
        const std::size_t before = requestsTo("/user/unregister").size();
        world.server.delayAnswers("/user/unregister", std::chrono::milliseconds(800), 1);
        startGuarded(page->submit(), QStringLiteral("revoke"));
        settleMine([&] { return requestsTo("/user/unregister").size() > before; });
        if (leaveThePage) {
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/accountNumberSettings"));
            flushEvents();
        }
        settleMine([&] { return !user->isLogined() && stack()->currentPage()->name() == QStringLiteral("/login"); });
        EXPECT_FALSE(user->isLogined());
        EXPECT_TRUE(user->profile().token.value().isEmpty());
        EXPECT_EQ(stack()->routes().size(), 1);
        EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("/login"));
        EXPECT_EQ(dialogs.signedInWhenShown, leaveThePage ? std::vector<bool>{} : std::vector<bool>{false});
    }
}

TEST_F(AccountPagesTest, TheMineTabOnTheDesktop) {
    ScriptedDialogs dialogs;
    RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/download"));
    user->profile().notDisturbStart.set(QStringLiteral("22:00"));
    user->profile().notDisturbEnd.set(QStringLiteral("07:00"));
    TabMinePage tab(registryContext());
    tab.resize(420, 860);
    tab.show();
    waitMine(100);
    // No authentication on the desktop: five tiles in the first group.
    ASSERT_EQ(tab.firstGroup().size(), 5);
    EXPECT_EQ(tab.tile(QStringLiteral("本地认证")), nullptr);
    EXPECT_EQ(tab.tile(QStringLiteral("勿扰时段"))->description(), QStringLiteral("22:00-07:00"));
    EXPECT_EQ(tab.tile(QStringLiteral("亮度模式"))->description(), QStringLiteral("跟随系统"));
    EXPECT_EQ(tab.findChild<QLabel*>(QStringLiteral("mineNickname"))->text(), QStringLiteral("Dan"));

    // The picker closed without a choice keeps the stored times: nothing is sent.
    runTask(tab.editNoAlertTime());
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::bottom).size(), 1u);
    EXPECT_TRUE(requestsTo("/user/profile/edit").empty());
    EXPECT_EQ(user->profile().notDisturbStart.value(), QStringLiteral("22:00"));

    // A changed nickname shows at once; the header row opens the account settings.
    user->profile().nickName.set(QStringLiteral("Danny"));
    waitMine(50);
    EXPECT_EQ(tab.findChild<QLabel*>(QStringLiteral("mineNickname"))->text(), QStringLiteral("Danny"));
    QWidget* row = tab.findChild<QWidget*>(QStringLiteral("mineHeaderRow"));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
    settleMine([this] { return stack()->routes().size() == 2; });
    EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("/accountNumberSettings"));
}

TEST_F(AccountPagesTest, ProfileEditsSendTheOtherFieldsUnchanged) {
    ScriptedDialogs dialogs;
    open(QStringLiteral("/user/profile_editor"));
    auto* page = top<ProfileEditorPage>();
    ASSERT_NE(page, nullptr);
    // The remote load starts after the page's first frame.
    settleMine([this] {
        clock.advance(0);
        return !requestsTo("/user/profile/get").empty();
    });
    EXPECT_EQ(page->shownCover(), QStringLiteral("assets/images/mine_bg.png"));
    user->profile().summary.set(QStringLiteral("hello"));
    dialogs.answerEditor(ScriptedDialogs::Kind::editorPage, QStringLiteral("Newbie"));
    runTask(page->editNickname());
    const auto edits = requestsTo("/user/profile/edit");
    ASSERT_EQ(edits.size(), 1u);
    const Json body = edits[0].json();
    EXPECT_EQ(body.value("nickName", ""), "Newbie");
    EXPECT_EQ(body.value("summary", ""), "hello");
    EXPECT_EQ(user->profile().nickName.value(), QStringLiteral("Newbie"));
    ASSERT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::editorPage).size(), 1u);
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::editorPage)[0].title, QStringLiteral("修改昵称"));

    // An empty synopsis is sent as it is.
    dialogs.answerEditor(ScriptedDialogs::Kind::editorPage, QString());
    runTask(page->editSynopsis());
    ASSERT_EQ(requestsTo("/user/profile/edit").size(), 2u);
    EXPECT_EQ(requestsTo("/user/profile/edit")[1].json().value("summary", "x"), "");

    // A cancelled picker sends nothing.
    dialogs.answerImage(std::nullopt);
    QTest::mouseClick(page->coverButton(), Qt::LeftButton);
    waitMine(50);
    EXPECT_TRUE(requestsTo("/user/profile/coverimg").empty());
}

TEST_F(AccountPagesTest, TheProfileEditorLoadsAsARefreshablePage) {
    // The fetch that signing in started has ended.
    settleMine([&] { clock.advance(0); return user->profileLoaded(); });
    const std::size_t signedIn = requestsTo("/user/profile/get").size();
    // A first load the server refuses: told once, and the editor goes on with the profile it holds,
    // every row in place, no failure view.
    world.server.failWithEnvelope("/user/profile/get", 1001, "busy");
    const std::size_t toastsBefore = world.toasts->texts().size();
    open(QStringLiteral("/user/profile_editor"));
    auto* page = top<ProfileEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pageName(), QStringLiteral("_ProfileEditorState"));
    BlockLoadingControllerBase* block = page->loadingController().find(ProfileEditorBlocks::fields);
    ASSERT_NE(block, nullptr);
    // Settled once the refusal has been told, the block has ended its load and the page's pull has
    // ended (a pull that is still refreshing takes no second one).
    auto* pull = page->findChild<PullToRefresh*>();
    ASSERT_NE(pull, nullptr);
    settleMine([&] {
        clock.advance(0);
        return world.toasts->texts().size() == toastsBefore + 1 && block->loadState() == RefreshResult::success &&
               !pull->isRefreshing();
    });
    ASSERT_EQ(requestsTo("/user/profile/get").size(), signedIn + 1);
    EXPECT_EQ(block->loadState(), RefreshResult::success);
    waitMine(50);
    EXPECT_EQ(page->findChild<EmptyView*>(), nullptr);
    ASSERT_NE(page->nicknameRow(), nullptr);
    EXPECT_EQ(page->nicknameRow()->description(), QStringLiteral("Dan"));
    ASSERT_EQ(world.toasts->texts().size(), toastsBefore + 1);
    EXPECT_TRUE(world.toasts->texts().back().contains(QStringLiteral("busy"))) << world.toasts->texts().back().toStdString();
    window.grab().save(LookGrabs::folder(QStringLiteral("mine")) + QStringLiteral("/profile_editor_refused_zh_light.png"));

    // The next load takes what the server answers.
    world.server.clearFailures();
    world.server.edit([](qbtest::ServerState& s) { s.userByPhone(kMinePhone)->summary = "from the server"; });
    page->startRefresh();
    settleMine([&] { clock.advance(0); return requestsTo("/user/profile/get").size() == signedIn + 2 && block->loadState() == RefreshResult::success; });
    EXPECT_EQ(requestsTo("/user/profile/get").size(), signedIn + 2);
    const auto synopsisText = [page] {
        auto* synopsis = page->findChild<QLabel*>(QStringLiteral("profileSynopsis"));
        return synopsis != nullptr ? synopsis->text() : QString();
    };
    settleMine([&] { clock.advance(0); return synopsisText() == QStringLiteral("from the server"); });
    EXPECT_EQ(synopsisText(), QStringLiteral("from the server"));

    // F5 loads it again.
    QTest::keyClick(page, Qt::Key_F5);
    settleMine([&] { clock.advance(0); return requestsTo("/user/profile/get").size() == signedIn + 3 && block->loadState() == RefreshResult::success; });
    EXPECT_EQ(requestsTo("/user/profile/get").size(), signedIn + 3);

    // A change of the profile shows at once.
    user->profile().summary.set(QStringLiteral("new words"));
    settleMine([&] { clock.advance(0); return synopsisText() == QStringLiteral("new words"); });
    EXPECT_EQ(synopsisText(), QStringLiteral("new words"));

    // The avatar is the controller's avatar view: the profile's picture, 36 x 36 over the light grey,
    // the adult picture standing in.
    const QString icon = QStringLiteral("https://127.0.0.1:9/avatar.png");
    user->profile().icon.set(icon);
    const auto avatar = [page] {
        return page->avatarRow() != nullptr ? page->avatarRow()->findChild<UrlImage*>() : nullptr;
    };
    settleMine([&] { clock.advance(0); return avatar() != nullptr && avatar()->options().url == icon; });
    ASSERT_NE(avatar(), nullptr);
    EXPECT_EQ(avatar()->options().url, icon);
    EXPECT_EQ(avatar()->options().defaultUrl, QStringLiteral("assets/images/adult_icon.png"));
    EXPECT_EQ(avatar()->size(), QSize(36, 36));
    auto* frame = qobject_cast<KitPanel*>(avatar()->parentWidget());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), QSize(36, 36));
}

TEST_F(AccountPagesTest, TheDownloadButtonsLeaveForTheBrowser) {
    ScopedRecordingLauncher launcher;
    open(QStringLiteral("/setting/download"));
    auto* page = top<DownloadAppPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->buttons().size(), 3);
    for (QWidget* button : page->buttons()) {
        QTest::mouseClick(button, Qt::LeftButton);
        waitMine(20);
    }
    // Straight to the system (no web page opens in between), each address in its form: the site's
    // Windows archive and Android package, and the store's page of the application.
    EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("/setting/download"));
    ASSERT_EQ(launcher->launched.size(), 3u);
    const QUrl site(AppGlobalVars::instance().siteUrl);
    const struct {
        QString host;
        QRegularExpression path;
    } forms[] = {
        {site.host(), QRegularExpression(QStringLiteral("^/download/[A-Za-z0-9._-]+\\.zip$"))},
        {site.host(), QRegularExpression(QStringLiteral("^/download/[A-Za-z0-9._-]+\\.apk$"))},
        {QStringLiteral("apps.apple.com"), QRegularExpression(QStringLiteral("^/cn/app/[a-z0-9-]+/id[0-9]+$"))},
    };
    for (std::size_t i = 0; i < std::size(forms); ++i) {
        const QUrl& url = launcher->launched[i];
        EXPECT_EQ(url.scheme(), QStringLiteral("https")) << url.toString().toStdString();
        EXPECT_EQ(url.host(), forms[i].host) << url.toString().toStdString();
        EXPECT_TRUE(forms[i].path.match(url.path()).hasMatch()) << url.toString().toStdString();
        // The minute stamp the web client adds.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^t=\\d{12}$")).match(url.query()).hasMatch())
            << url.toString().toStdString();
    }
}

// ---- pictures

// From a narrow phone to a wide desktop window, at the smallest and largest font scales and those
// between: every switch ends inside the page, before its scroll bar.
TEST_F(AccountPagesTest, PreferenceSwitchesStayInsideAtEveryWidthAndFontScale) {
    LookGrabs::setUp();
    for (const char* language : {"zh", "en"}) {
        speakMine(QString::fromLatin1(language));
        for (const double scale : {0.7, 1.0, 1.1, 1.5}) {
            runTask(AppTheme::instance()->changeScaleFontSize(scale));
            // Opened in a wide window, then the window made narrower and wider again.
            window.resize(1000, 760);
            root->resize(window.size());
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/chargePreference"));
            waitMine(50);
            for (const int width : {320, 420, 700, 1000, 1600}) {
                window.resize(width, 760);
                root->resize(window.size());
                waitMine(50);
                expectSwitchesInside(top<ChargePreferencePage>(), std::string(language) + " scale " +
                                                                      std::to_string(scale) + " width " +
                                                                      std::to_string(width));
            }
        }
    }
    runTask(AppTheme::instance()->changeScaleFontSize(1.0));
    window.resize(420, 860);
    root->resize(window.size());
    speakMine(QStringLiteral("zh"));
    LookGrabs::tearDown();
}

TEST_F(AccountPagesTest, Looks) {
    user->profile().notDisturbStart.set(QStringLiteral("00:00"));
    user->profile().notDisturbEnd.set(QStringLiteral("06:00"));
    const struct {
        const char* name;
        const char* route;
        // What the page must show.
        std::function<QStringList()> texts;
    } looks[] = {
        {"account_settings", "/accountNumberSettings",
         [] {
             const auto s = S::current();
             return QStringList{s->accountSettingsTitle(), s->accountSettingsPersonal(),
                                s->accountSettingsChangePassword(), s->accountSettingsCancelAccount(),
                                s->accountSettingsLogout()};
         }},
        {"profile_editor", "/user/profile_editor",
         [] {
             const auto s = S::current();
             return QStringList{s->profileEditorTitle(), s->profileEditorAvatar(), s->profileEditorNickname(),
                                s->profileEditorSynopsis()};
         }},
        {"change_password", "/user/change_password",
         [] {
             const auto s = S::current();
             return QStringList{s->passwordChangeTitle(), s->passwordNewLabel(), s->passwordAgainLabel(),
                                s->passwordComplete()};
         }},
        {"forget_password", "/user/forget_password",
         [] {
             return QStringList{S::current()->passwordRetrieveTitle(), S::current()->passwordComplete()};
         }},
        {"cancel_account", "/user/cancel_account",
         [] {
             const auto s = S::current();
             return QStringList{s->revokeTitle(), s->revokeNoticeHeading(), s->revokeNotice1(), s->revokeAgree(),
                                s->revokeNext()};
         }},
        {"revoke_code", "/user/authentication",
         [] {
             return QStringList{S::current()->revokeAuthTitle(), S::current()->revokeAuthNote(),
                                S::current()->revokeSubmit()};
         }},
        {"download", "/setting/download",
         [] {
             const auto s = S::current();
             return QStringList{s->downloadApp(), s->downloadAndroidAPP(), s->downloadIosApp(), s->downloadWindowApp()};
         }},
        {"charge_preference", "/setting/chargePreference", [] {
             const auto s = S::current();
             return QStringList{s->chargePreference(), s->preferenceNoAutoEnterLast(), s->preferenceGlobalRange(),
                                s->preferenceBehaviourHeading()};
         }}};
    LookGrabs::setUp();
    for (const auto& page : looks) {
        LookGrabs::everyLook(QStringLiteral("mine"), QString::fromLatin1(page.name), [&](Look& look) {
            speakMine(LocaleMessages::currentCode());
            root->rebuild();
            RouteMapBase::instance()->offAllNamed(QString::fromLatin1(page.route),
                                                  QVariantMap{{QStringLiteral("phoneNumber"), q(kMinePhone)}});
            waitMine(300);
            look.grab(&window);
            look.showsTexts(page.texts());
            look.nothingClipped();
            if (auto* preferences = top<ChargePreferencePage>()) {
                expectSwitchesInside(preferences, look.file().toStdString());
            }
        });
    }
    // The lower half of the preferences: the clear switches in columns and the option strip.
    LookGrabs::everyLook(QStringLiteral("mine"), QStringLiteral("charge_preference_end"), [&](Look& look) {
        speakMine(LocaleMessages::currentCode());
        root->rebuild();
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/chargePreference"));
        waitMine(300);
        if (auto* page = top<ChargePreferencePage>()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(page->body())) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            }
        }
        waitMine(100);
        look.grab(&window);
        look.showsTexts({S::current()->preferenceClearHeading(), S::current()->preferenceClearMoney(),
                         S::current()->preferenceSortHeading(), S::current()->preferenceSortHint()});
        look.nothingClipped();
        expectSwitchesInside(top<ChargePreferencePage>(), look.file().toStdString());
    });
    // Larger text: the switches still end inside the page.
    runTask(AppTheme::instance()->changeScaleFontSize(1.1));
    LookGrabs::everyLook(QStringLiteral("mine"), QStringLiteral("charge_preference_scaled"), [&](Look& look) {
        speakMine(LocaleMessages::currentCode());
        root->rebuild();
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/chargePreference"));
        waitMine(300);
        look.grab(&window);
        look.showsTexts({S::current()->chargePreference(), S::current()->preferenceNoAutoEnterLast()});
        look.nothingClipped();
        expectSwitchesInside(top<ChargePreferencePage>(), look.file().toStdString());
    });
    runTask(AppTheme::instance()->changeScaleFontSize(1.0));
    LookGrabs::everyLook(QStringLiteral("mine"), QStringLiteral("tab_mine"), [&](Look& look) {
        speakMine(LocaleMessages::currentCode());
        TabMinePage tab(registryContext());
        tab.resize(420, 860);
        tab.show();
        waitMine(300);
        look.grab(&tab);
        look.showsTexts({S::current()->chargePreference(), S::current()->mineNoAlertTime(),
                         S::current()->mineBrightness(), S::current()->mineFontSize(), S::current()->mineContact()});
        look.nothingClipped();
    });
    // The lock switched on for a phone that can no longer authenticate: signing out is offered.
    OsScope phone(QStringLiteral("android"));
    SharedPreferenceUtils::set(LocalAuthUtil::switchKey(), 1);
    LookGrabs::everyLook(QStringLiteral("mine"), QStringLiteral("privacy_lock"), [&](Look& look) {
        speakMine(LocaleMessages::currentCode());
        LocalAuthUtil::resetForTests();
        PrivacyScreenLockedPage lock(registryContext().shell);
        lock.resize(420, 860);
        lock.show();
        waitMine(100);
        look.grab(&lock);
        look.showsTexts({S::current()->privacyLockedSignOut()});
        look.nothingClipped();
    });
    speakMine(QStringLiteral("zh"));
    LookGrabs::tearDown();
}
