// The sign-in page against the loopback server: consent first, the form's checks per mode, the code
// request, sign-in by code and by password ending on the home page alone, the server's refusal, the
// forgotten-password link, the double back press, and its pictures.

#include "tests/app/page/user/login_page_fixture.h"

using namespace login_test;

// Phone and code are filled with values that pass the form's checks, which leaves the missing
// consent as the one reason for the refusal.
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
    // Looks at the requests to every path, not just the sign-in ones, so a call made ahead of the
    // consent check would show too.
    EXPECT_TRUE(world.apiRequests().empty());
    // The keyboard stays where it was.
    EXPECT_TRUE(page()->codeField()->lineEdit()->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/login")});
}

// Runs one page through five rows. A row either sends, and then names the path, or stays on the
// form, and then names the one field error expected.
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
    // The bad values sit close to the rule they break: "12800000001" has the right eleven digits
    // but starts with 12, two spaces count as no code, and "12345" is one character short of six.
    // The first two rows put a value that the other mode would reject into the field that is out
    // of use.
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
        // The server is shared by all rows, so without this the request of an earlier row would
        // count as sent by a later one.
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
            // Gathers the errors of all form fields, the hidden one included. Comparing with a
            // list of one shows both that the right message appears and that no other field
            // complains.
            QStringList errors;
            for (auto* field : page()->findChildren<UserFormTextBase*>()) {
                if (!field->errorText().isEmpty()) {
                    errors << field->errorText();
                }
            }
            EXPECT_EQ(errors, QStringList{row.fieldError});
        }
        // Holds for both outcomes: a sign-in the server refuses and one that was never sent leave
        // the user on the same page.
        EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/login")});
    }
    // The wrong code and the wrong password show the server's messages.
    const auto texts = toastTexts();
    // Compares just the end of the toast, so text in front of the server's message doesn't matter.
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.endsWith(QStringLiteral("验证码错误")); }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& t) { return t.endsWith(QStringLiteral("手机号或密码错误")); }));
}

// Visibility is asked relative to the page with isVisibleTo, which tells whether a field would
// show if the page did. The answer depends on the tab chosen and not on the state of the window.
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
    // Both texts survive the two switches, including the password, which was set while its field
    // was hidden.
    EXPECT_EQ(page()->code().text(), QStringLiteral("12"));
    EXPECT_EQ(page()->password().text(), QStringLiteral("secret"));
}

// An incomplete number of seven digits ends in a toast and sends nothing; with the full number the
// same button sends one request. `runTask` waits for each press to finish, so the checks after it
// need no further waiting.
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
    // After the request the keys are in the code field, ready for typing the code.
    EXPECT_TRUE(page()->codeField()->lineEdit()->hasFocus());
}

// Signing in by SMS code forgets the device authentication of an earlier sign-in, and waits under one
// loading overlay.
TEST_F(LoginPageTest, SignInByCodeEndsOnTheHomePageAlone) {
    agree();
    // Starts from a set value on purpose: had the state been empty already, the check for nullopt
    // at the end would pass even if the sign-in never cleared it.
    LocalAuthUtil::authenticateState().set(true);
    // Counts the calls instead of drawing. One show and one hide at the end prove that the steps
    // of the sign-in share a single overlay and that it is taken down again.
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
    // The move to the home page may still need events after the sign-in task has ended, so the
    // route is awaited separately.
    settleLogin([this] { return routeNames() == QStringList{QStringLiteral("/home")}; });
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/home")});
    const auto sent = requestsTo("/user/login/by_phone");
    ASSERT_EQ(sent.size(), 1u);
    detail::checkBody(sent[0], Json{{"phoneNumber", kDanPhone}, {"validateCode", kSmsCode}, {"inviteCode", nullptr}});
    EXPECT_TRUE(user->isLogined());
    const auto texts = toastTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("登录成功")), 1);
    // The code was sent in the request body but must not turn up in the log. The password test
    // checks the same for the password.
    EXPECT_TRUE(log.linesWith(kSmsCode).isEmpty());
    EXPECT_EQ(LocalAuthUtil::authenticateState().value(), std::nullopt);
    EXPECT_EQ(overlay->shown, 1);
    EXPECT_EQ(overlay->hidden, 1);
}

// The password sign-in keeps the device authentication as it was.
TEST_F(LoginPageTest, SignInByPasswordSendsTheDigestAndEndsOnTheHomePageAlone) {
    agree();
    // False rather than true or empty, so that both a cleared state and a newly granted one would
    // fail the last check.
    LocalAuthUtil::authenticateState().set(false);
    tap(page()->passwordTab());
    fill(kDanPhone, QString(), q(kDanPassword));
    // Clicks the real button, unlike `pressLogin`, so there is no task to wait for and
    // `settleLogin` watches for the home page instead.
    tap(page()->submitButton());
    settleLogin([this] { return routeNames() == QStringList{QStringLiteral("/home")}; });
    EXPECT_EQ(routeNames(), QStringList{QStringLiteral("/home")});
    const auto sent = requestsTo("/user/login/by_password");
    ASSERT_EQ(sent.size(), 1u);
    // The body carries the digest and never the typed password. The value belongs to
    // `kDanPassword` and has to change with it.
    detail::checkBody(sent[0], Json{{"phoneNumber", kDanPhone}, {"password", "e14fcd72fc01736928c70c08a0328de5"}});
    EXPECT_TRUE(user->isLogined());
    EXPECT_TRUE(log.linesWith(kDanPassword).isEmpty());
    EXPECT_EQ(LocalAuthUtil::authenticateState().value(), std::optional<bool>(false));
}

TEST_F(LoginPageTest, TheForgottenPasswordLinkPassesOnlyAValidNumber) {
    agree();
    tap(page()->passwordTab());
    // The first number has ten digits and starts with 2, so the next page gets an empty text; the
    // valid one is passed on unchanged.
    for (const auto& [typed, passed] : {std::pair{std::string("2380000000"), QString()},
                                        std::pair{kDanPhone, q(kDanPhone)}}) {
        page()->phone().setText(q(typed));
        tap(page()->forgetPasswordLink());
        EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("/user/forget_password"));
        // A missing key and an empty number both read as an empty string here, so the first round
        // accepts either.
        EXPECT_EQ(stack()->currentPage()->arguments().toMap().value(QStringLiteral("phoneNumber")).toString(), passed);
        // Going back makes the sign-in page current again, which `page()` needs in the next round.
        // It is still on the password tab, so the link can be tapped without choosing the tab
        // anew.
        runTask(RouteMapBase::instance()->back());
        flushEvents();
    }
}

// The consent row right after the dialog's answer, clicked through the window as the pointer
// does: the tick shows the answer, and the very next click on it turns it over (the closing
// dialog does not take that press). Then the dialog again from the row's link.
TEST_F(LoginPageTest, TheFirstClickOnTheTickAfterTheAnswerTurnsItOver) {
    // Sends the click to the window at the widget's position, so Qt picks the receiver. A closing
    // dialog still lying over the tick would swallow it, whereas `tap` hands the click straight to
    // the widget and would miss that.
    const auto click = [this](QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, widget->rect().center()));
        flushEvents();
    };
    // The first round ends with consent true, so the second shows that refusing also takes back a
    // consent already given. In each round the tick is clicked twice: after agreeing, consent goes
    // from true to false and back to true.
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
        // Reopens the dialog that the next round asserts at its start.
        click(page()->findChild<QWidget*>(QStringLiteral("privacyAgreeLink")));
        settleLogin([this] { return consentDialog() != nullptr; });
    }
}

// The fake clock sets the time between presses. The second press comes 2001 ms after the first,
// too late, so it counts as a first press and shows the prompt again. The third comes 1999 ms
// after the second and closes the window, which shows that the time runs from the latest prompt.
TEST_F(LoginPageTest, BackTwiceWithinTwoSecondsLeaves) {
    // The dialog has to be answered first, as it holds the keys and Escape would not reach the
    // page.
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
    LoginLooks around;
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
        // The body runs anew for each look with its own controller, window and root, so nothing
        // drawn in one language or theme is carried into the next.
        LookGrabs::everyLook(QStringLiteral("login"), QString::fromLatin1(shot.name), [&](Look& look) {
            speakLogin(LocaleMessages::currentCode());
            // The code button's text is the controller's, in the language it was made in.
            VerifyCodeController codes;
            // Set before the page opens, since that is when the consent dialog appears or stays
            // away.
            PrivacyUtils::isAgreePrivacy().set(shot.agreed);
            QWidget window;
            MyApp* root = LoginLooks::show(window);
            auto* page = qobject_cast<LoginPage*>(root->navigator()->currentPage()->widget());
            EXPECT_NE(page, nullptr);
            // A wrong page is recorded as a failure, but the picture is still taken and shows what
            // was open instead.
            if (page != nullptr) {
                page->setMode(mode);
                page->phone().setText(QStringLiteral("13800000001"));
            }
            flushEvents();
            look.grab(&window);
            look.showsTexts(
                {LocaleMessages::get(LocaleKey::appTitle()), S::current()->login(), QStringLiteral("13800000001")});
            // The dialog's title is expected just in "login_consent". The page's own texts are
            // checked there as well, since they are still on the page under the dialog.
            if (!shot.agreed) {
                look.showsText(S::current()->privacyDialogTitle());
            }
            look.nothingClipped();
        });
    }
}
