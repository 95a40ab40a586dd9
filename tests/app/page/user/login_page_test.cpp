// The sign-in page against the loopback server: consent first, the form's checks per mode, the code
// request, sign-in by code and by password ending on the home page alone, the server's refusal, the
// forgotten-password link, the double back press, and its pictures.

#include "tests/support/registry_context.h"
#include "app/core/controller/user_controller.h"
#include "app/core/controller/verify_code_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_start.h"
#include "app/core/init/my_app.h"
#include "app/generated/l10n.h"
#include "app/page/mine/privacy_lock.h"
#include "app/page/user/login_page.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_dialog.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/form/get_code_button.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/views/click_utils.h"
#include "common/ui/views/icon_button_checked_circle.h"
#include "common/utils/config/package_info_util.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/started_task.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace api_test;

namespace {

const std::string kDanPhone = "13900000001";
const std::string kDanPassword = "123456";

void speakLogin(const QString& language) {
    LanguageScope::switchLanguage(language);
    S::load(QLocale(language));
}

void settleLogin(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

// The application around the page: the loopback server, the preferences, the user and code
// controllers, start-up, the route table and the root in a window; "/login" open.
class LoginPageTest : public ::testing::Test {
protected:
    LoginPageTest() {
        EXPECT_TRUE(dir.isValid());
        world.signOut();
        world.server.edit([](qbtest::ServerState& s) { s.addUser(kDanPhone, kDanPassword, "Dan"); });
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        AppGlobalVars::instance();
        speakLogin(QStringLiteral("zh"));
        PrivacyUtils::isAgreePrivacy().set(false);
        ClickUtils::reset();
        user = std::make_shared<UserController>();
        userScope.emplace(user);
        startScope.emplace(unowned<AppStartBase>(&start));
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
        window.resize(420, 860);
        root = new MyApp(&window);
        root->resize(window.size());
        window.show();
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/login"));
        flushEvents();
    }
    ~LoginPageTest() override {
        delete root.data();
        routes.reset();
        flushEvents();
        PrivacyUtils::isAgreePrivacy().set(false);
        SharedPreferenceUtils::close();
    }

    PageStack* stack() const { return root->navigator(); }
    LoginPage* page() const { return qobject_cast<LoginPage*>(stack()->currentPage()->widget()); }
    PrivacyDialog* consentDialog() const {
        QWidget* top = stack()->top()->widget();
        if (auto* dialog = qobject_cast<PrivacyDialog*>(top)) {
            return dialog;
        }
        return top != nullptr ? top->findChild<PrivacyDialog*>() : nullptr;
    }
    QStringList routeNames() const {
        QStringList names;
        for (const PageRoute* route : stack()->routes()) {
            names << route->name();
        }
        return names;
    }
    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        flushEvents();
    }
    void agree() {
        ASSERT_NE(consentDialog(), nullptr);
        tap(consentDialog()->agreeButton());
        ASSERT_TRUE(PrivacyUtils::isAgreePrivacyValue());
    }
    void fill(const std::string& phone, const QString& code, const QString& password) {
        page()->phone().setText(q(phone));
        page()->code().setText(code);
        page()->password().setText(password);
    }
    // Presses the button and waits until the sign-in has run its course.
    void pressLogin() { runTask(page()->login()); }
    std::vector<RecordedRequest> requestsTo(const std::string& path) { return world.requestsTo(path); }
    std::vector<QString> toastTexts() const { return world.toasts->texts(); }

    FakeClock clock;
    QTemporaryDir dir;
    CapturedLog log;
    ApiWorld world;
    ScopedService<CredentialStore> credentials{std::make_shared<FakeCredentialStore>()};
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

}  // namespace

TEST_F(LoginPageTest, NothingIsSentWithoutConsent) {
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->mode(), LoginPage::Mode::loginByCode);
    // The consent dialog opens with the page; disagreeing closes it.
    ASSERT_NE(consentDialog(), nullptr);
    tap(consentDialog()->disagreeButton());
    EXPECT_EQ(consentDialog(), nullptr);

    fill(kDanPhone, QStringLiteral("1234"), QString());
    page()->codeField()->lineEdit()->setFocus();
    pressLogin();
    EXPECT_EQ(toastTexts().back(), QStringLiteral("请先同意《用户协议和隐私政策》"));
    EXPECT_TRUE(world.apiRequests().empty());
    // The keyboard stays where it was.
    EXPECT_TRUE(page()->codeField()->lineEdit()->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/login")});
}

TEST_F(LoginPageTest, EachModeChecksOnlyItsOwnFields) {
    agree();
    struct Row {
        const char* name;
        LoginPage::Mode mode;
        std::string phone;
        QString code;
        QString password;
        bool sends;
        const char* path;
        QString fieldError;
    };
    const Row rows[] = {
        {"code mode ignores a short password", LoginPage::Mode::loginByCode, kDanPhone, QStringLiteral("4321"),
         QStringLiteral("abc"), true, "/user/login/by_phone", {}},
        {"password mode ignores an empty code", LoginPage::Mode::loginByPwd, kDanPhone, QString(),
         QStringLiteral("wrong-pw"), true, "/user/login/by_password", {}},
        {"a number not starting 13-19", LoginPage::Mode::loginByCode, "12800000001", QStringLiteral("1234"), {},
         false, "", QStringLiteral("请输入正确的手机号码")},
        {"code mode needs a code", LoginPage::Mode::loginByCode, kDanPhone, QStringLiteral("  "), {}, false, "",
         QStringLiteral("请输入手机验证码")},
        {"password mode needs 6 to 20", LoginPage::Mode::loginByPwd, kDanPhone, {}, QStringLiteral("12345"), false,
         "", QStringLiteral("密码长度在6到20位!")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        world.server.http().clearRequests();
        page()->setMode(row.mode);
        fill(row.phone, row.code, row.password);
        pressLogin();
        const auto sent = world.apiRequests();
        EXPECT_EQ(!sent.empty(), row.sends);
        if (row.sends) {
            EXPECT_EQ(sent.front().path, std::string("/api") + row.path);
            // Refused by the server: its message shows, the page keeps the texts.
            EXPECT_EQ(world.toasts->shown.back().kind, ToastKind::error);
            EXPECT_EQ(page()->phone().text(), q(row.phone));
        } else {
            QStringList errors;
            for (auto* field : page()->findChildren<UserFormTextBase*>()) {
                if (!field->errorText().isEmpty()) {
                    errors << field->errorText();
                }
            }
            EXPECT_EQ(errors, QStringList{row.fieldError});
        }
        EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/login")});
    }
    // The wrong code and the wrong password show the server's messages.
    const auto texts = toastTexts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.endsWith(QStringLiteral("验证码错误")); }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.endsWith(QStringLiteral("手机号或密码错误")); }));
}

TEST_F(LoginPageTest, TabsSwitchTheFieldsAndKeepTheTexts) {
    agree();
    fill(kDanPhone, QStringLiteral("12"), QStringLiteral("secret"));
    EXPECT_TRUE(page()->codeField()->isVisibleTo(page()));
    EXPECT_FALSE(page()->passwordField()->isVisibleTo(page()));
    EXPECT_TRUE(page()->autoRegisterHint()->isVisibleTo(page()));
    tap(page()->passwordTab());
    EXPECT_EQ(page()->mode(), LoginPage::Mode::loginByPwd);
    EXPECT_FALSE(page()->codeField()->isVisibleTo(page()));
    EXPECT_TRUE(page()->passwordField()->isVisibleTo(page()));
    EXPECT_TRUE(page()->forgetPasswordLink()->isVisibleTo(page()));
    EXPECT_FALSE(page()->autoRegisterHint()->isVisibleTo(page()));
    tap(page()->codeTab());
    EXPECT_EQ(page()->mode(), LoginPage::Mode::loginByCode);
    EXPECT_EQ(page()->code().text(), QStringLiteral("12"));
    EXPECT_EQ(page()->password().text(), QStringLiteral("secret"));
}

TEST_F(LoginPageTest, TheCodeButtonAsksForALoginCode) {
    agree();
    page()->phone().setText(QStringLiteral("1380000"));
    runTask(page()->codeField()->getCodeButton()->press());
    EXPECT_EQ(toastTexts().back(), QStringLiteral("请输入手机号码"));
    EXPECT_TRUE(requestsTo("/user/sendValidateSms").empty());

    page()->phone().setText(q(kDanPhone));
    runTask(page()->codeField()->getCodeButton()->press());
    const auto sent = requestsTo("/user/sendValidateSms");
    ASSERT_EQ(sent.size(), 1u);
    detail::checkBody(sent[0], Json{{"phoneNumber", kDanPhone}, {"type", "1"}});
    EXPECT_TRUE(page()->codeField()->lineEdit()->hasFocus());
}

// Signing in by SMS code forgets the device authentication of an earlier sign-in, and waits under one
// loading overlay.
TEST_F(LoginPageTest, SignInByCodeEndsOnTheHomePageAlone) {
    agree();
    LocalAuthUtil::authenticateState().set(true);
    struct Overlay : LoadingIndicator {
        void showLoading() override { ++shown; }
        void hideLoading() override { ++hidden; }
        int shown = 0;
        int hidden = 0;
    };
    auto overlay = std::make_shared<Overlay>();
    ScopedService<LoadingIndicator> overlayScope(overlay);
    // The test server's code is longer than the field takes: it is set as a paste would.
    fill(kDanPhone, q(kSmsCode), QString());
    pressLogin();
    settleLogin([this] { return routeNames() == QStringList{QStringLiteral("/home")}; });
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/home")});
    const auto sent = requestsTo("/user/login/by_phone");
    ASSERT_EQ(sent.size(), 1u);
    detail::checkBody(sent[0], Json{{"phoneNumber", kDanPhone}, {"validateCode", kSmsCode}, {"inviteCode", nullptr}});
    EXPECT_TRUE(user->isLogined());
    const auto texts = toastTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("登录成功")), 1);
    EXPECT_TRUE(log.linesWith(kSmsCode).isEmpty());
    EXPECT_EQ(LocalAuthUtil::authenticateState().value(), std::nullopt);
    EXPECT_EQ(overlay->shown, 1);
    EXPECT_EQ(overlay->hidden, 1);
}

// The password sign-in keeps the device authentication as it was.
TEST_F(LoginPageTest, SignInByPasswordSendsTheDigestAndEndsOnTheHomePageAlone) {
    agree();
    LocalAuthUtil::authenticateState().set(false);
    tap(page()->passwordTab());
    fill(kDanPhone, QString(), q(kDanPassword));
    tap(page()->submitButton());
    settleLogin([this] { return routeNames() == QStringList{QStringLiteral("/home")}; });
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/home")});
    const auto sent = requestsTo("/user/login/by_password");
    ASSERT_EQ(sent.size(), 1u);
    detail::checkBody(sent[0], Json{{"phoneNumber", kDanPhone}, {"password", "e10adc3949ba59abbe56e057f20f883e"}});
    EXPECT_TRUE(user->isLogined());
    EXPECT_TRUE(log.linesWith(kDanPassword).isEmpty());
    EXPECT_EQ(LocalAuthUtil::authenticateState().value(), std::optional<bool>(false));
}

TEST_F(LoginPageTest, TheForgottenPasswordLinkPassesOnlyAValidNumber) {
    agree();
    tap(page()->passwordTab());
    for (const auto& [typed, passed] : {std::pair{std::string("2380000000"), QString()},
                                        std::pair{kDanPhone, q(kDanPhone)}}) {
        page()->phone().setText(q(typed));
        tap(page()->forgetPasswordLink());
        EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("/user/forget_password"));
        EXPECT_EQ(stack()->currentPage()->arguments().toMap().value(QStringLiteral("phoneNumber")).toString(), passed);
        runTask(RouteMapBase::instance()->back());
        flushEvents();
    }
}

// The consent row right after the dialog's answer, clicked through the window as the pointer
// does: the tick shows the answer, and the very next click on it turns it over (the closing
// dialog does not take that press). Then the dialog again from the row's link.
TEST_F(LoginPageTest, TheFirstClickOnTheTickAfterTheAnswerTurnsItOver) {
    const auto click = [this](QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
        flushEvents();
    };
    for (const bool agreeing : {true, false}) {
        ASSERT_NE(consentDialog(), nullptr);
        click(agreeing ? consentDialog()->agreeButton() : consentDialog()->disagreeButton());
        EXPECT_EQ(consentDialog(), nullptr);
        EXPECT_EQ(PrivacyUtils::isAgreePrivacyValue(), agreeing);
        auto* tick = page()->findChild<IconButtonCheckedCircle*>(QStringLiteral("privacyAgreeTick"));
        click(tick);
        EXPECT_EQ(PrivacyUtils::isAgreePrivacyValue(), !agreeing) << (agreeing ? "after agreeing" : "after refusing");
        click(tick);
        EXPECT_EQ(PrivacyUtils::isAgreePrivacyValue(), agreeing);
        click(page()->findChild<QWidget*>(QStringLiteral("privacyAgreeLink")));
        settleLogin([this] { return consentDialog() != nullptr; });
    }
}

TEST_F(LoginPageTest, BackTwiceWithinTwoSecondsLeaves) {
    agree();
    const auto back = [this] {
        QTest::keyClick(page(), Qt::Key_Escape);
        flushEvents();
    };
    back();
    EXPECT_EQ(toastTexts().back(), QStringLiteral("再按一次将退出应用"));
    EXPECT_TRUE(window.isVisible());
    clock.advance(2001);
    back();
    const auto texts = toastTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("再按一次将退出应用")), 2);
    EXPECT_TRUE(window.isVisible());
    clock.advance(1999);
    back();
    EXPECT_FALSE(window.isVisible());
}

TEST(LoginPageLooks, BothModes) {
    LookGrabs::setUp();
    AppGlobalVars::instance();
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    ScopedRecordingToast toasts;
    const AppContext routeContext = registryContext();
    auto routes = std::make_unique<RouteMap>(routeContext);
    // Each mode with consent given, and the page as it opens: the consent dialog over code mode.
    const struct {
        const char* name;
        LoginPage::Mode mode;
        bool agreed;
    } looks[] = {{"login_code", LoginPage::Mode::loginByCode, true},
                 {"login_password", LoginPage::Mode::loginByPwd, true},
                 {"login_consent", LoginPage::Mode::loginByCode, false}};
    for (const auto& shot : looks) {
        const LoginPage::Mode mode = shot.mode;
        LookGrabs::everyLook(QStringLiteral("login"), QString::fromLatin1(shot.name), [&](Look& look) {
            speakLogin(LocaleMessages::currentCode());
            // The code button's text is the controller's, in the language it was made in.
            VerifyCodeController codes;
            PrivacyUtils::isAgreePrivacy().set(shot.agreed);
            QWidget window;
            window.resize(420, 860);
            auto* root = new MyApp(&window);
            root->resize(window.size());
            window.show();
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/login"));
            flushEvents();
            auto* page = qobject_cast<LoginPage*>(root->navigator()->currentPage()->widget());
            EXPECT_NE(page, nullptr);
            if (page != nullptr) {
                page->setMode(mode);
                page->phone().setText(QStringLiteral("13800000001"));
            }
            flushEvents();
            look.grab(&window);
            look.showsTexts(
                {LocaleMessages::get(LocaleKey::appTitle()), S::current()->login(), QStringLiteral("13800000001")});
            if (!shot.agreed) {
                look.showsText(S::current()->privacyDialogTitle());
            }
            look.nothingClipped();
        });
    }
    PrivacyUtils::isAgreePrivacy().set(false);
    speakLogin(QStringLiteral("zh"));
    routes.reset();
    LookGrabs::tearDown();
}
