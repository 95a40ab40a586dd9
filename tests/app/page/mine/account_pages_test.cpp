// The account screens against the loopback server: the password pages' requests, the account
// screen's sign-out clearing the token, the profile editor, cancelling the account and the download
// buttons.

#include "app/page/mine/download_app_page.h"
#include "app/page/mine/tab_mine_page.h"
#include "app/page/user/account_settings_page.h"
#include "app/page/user/password_page.h"
#include "app/page/user/profile_editor_page.h"
#include "app/page/user/revoke_account_page.h"
#include "app/page/widgets/user_icon_view.h"
#include "common/ui/form/get_code_button.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/ui/router/url_util.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/media/file_dialogs.h"
#include "tests/app/page/mine/mine_pages_fixture.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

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
    // The user's avatar as everywhere: 36 x 36 with corners of 3.6 over the light grey.
    EXPECT_EQ(avatar->options().radius, UserIconView::kRadius);
    EXPECT_NE(dynamic_cast<UserIconView*>(avatar->parentWidget()), nullptr);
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

// The server holds no do-not-disturb period for Dan: after either way of signing in the tab shows
// the default period, not a bare "-" after one and the default after the other.
TEST_F(AccountPagesTest, NoAlertTimeIsTheDefaultWhereTheServerHasNoneWhicheverWayTheUserSignedIn) {
    for (const bool byCode : {false, true}) {
        if (byCode) {
            runTask(user->logout());
            ASSERT_TRUE(runTask(user->loginByPhone(q(kMinePhone), q(kSmsCode))));
        }
        TabMinePage tab(registryContext());
        tab.resize(420, 860);
        tab.show();
        waitMine(50);
        EXPECT_EQ(tab.tile(QStringLiteral("勿扰时段"))->description(), QStringLiteral("00:00-06:00"))
            << (byCode ? "code" : "password");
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

// From the keyboard: Tab goes down the tab as it is drawn (the header row, then every row of both
// groups) with the ring on each, the keys stay in place when the rows are made anew, and Enter on a
// row does what a click does.
TEST_F(AccountPagesTest, TheKeyboardReachesEveryRowOfTheMineTab) {
    FocusRing::install();
    ScriptedDialogs dialogs;
    RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/download"));
    TabMinePage tab(registryContext());
    tab.resize(420, 860);
    tab.show();
    QApplication::setActiveWindow(&tab);
    waitMine(100);
    QList<QWidget*> stops{tab.findChild<QWidget*>(QStringLiteral("mineHeaderRow"))};
    for (MineTile* tile : tab.findChildren<MineTile*>()) {
        stops.append(tile);
    }
    ASSERT_GE(stops.size(), 6);
    for (QWidget* stop : stops) {
        QWidget* at = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &tab;
        QTest::keyClick(at, Qt::Key_Tab);
        flushEvents();
        EXPECT_EQ(QApplication::focusWidget(), stop) << stop->accessibleName().toStdString();
        EXPECT_EQ(FocusRing::shownOn(), stop);
    }
    // A theme chosen on the brightness row makes the rows anew: the keys stay on the row in its place.
    tab.tile(QStringLiteral("亮度模式"))->setFocus(Qt::TabFocusReason);
    const QPointer<MineTile> before = tab.tile(QStringLiteral("亮度模式"));
    tab.rebuild();
    waitMine(50);
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), tab.tile(QStringLiteral("亮度模式")));

    MineTile* noAlert = tab.tile(QStringLiteral("勿扰时段"));
    noAlert->setFocus(Qt::TabFocusReason);
    QTest::keyClick(noAlert, Qt::Key_Return);
    flushEvents();
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::bottom).size(), 1u);
    QWidget* header = tab.findChild<QWidget*>(QStringLiteral("mineHeaderRow"));
    ASSERT_NE(header, nullptr);
    header->setFocus(Qt::TabFocusReason);
    QTest::keyClick(header, Qt::Key_Space);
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

    // F5 loads it again (on Windows, its reload key).
    {
        OsScope windows(QStringLiteral("windows"));
        QTest::keyClick(page, Qt::Key_F5);
    }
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

// The avatar row opens the desktop's own file dialog: in the interface language (Qt's catalogue
// follows a switch while it is open), in the user's pictures rather than the working folder.
TEST_F(AccountPagesTest, TheAvatarsFileDialogSpeaksTheInterfaceLanguageAndStartsInThePictures) {
    open(QStringLiteral("/user/profile_editor"));
    auto* page = top<ProfileEditorPage>();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->avatarRow(), nullptr);
    QApplication::setActiveWindow(&window);
    QTest::mouseClick(page->avatarRow(), Qt::LeftButton);
    QPointer<QFileDialog> dialog;
    settleMine([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QFileDialog*>(widget); shown != nullptr && shown->isVisible()) {
                dialog = shown;
            }
        }
        return dialog != nullptr;
    });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(QDir(dialog->directory()).absolutePath(),
              QDir(FileDialogs::userFolder(QStandardPaths::PicturesLocation)).absolutePath());
    EXPECT_NE(QDir(dialog->directory()).absolutePath(), QDir::currentPath());

    const auto lookIn = [&] {
        auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
        return label != nullptr ? label->text() : QString();
    };
    const auto cancelText = [&] {
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* cancel = buttons != nullptr ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        return cancel != nullptr ? cancel->text() : QString();
    };
    const auto chinese = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
    };
    EXPECT_TRUE(chinese(lookIn())) << lookIn().toStdString();
    EXPECT_TRUE(chinese(cancelText())) << cancelText().toStdString();

    speakMine(QStringLiteral("en"));
    settleMine([&] { return lookIn() == QStringLiteral("Look in:"); });
    EXPECT_EQ(lookIn(), QStringLiteral("Look in:"));
    EXPECT_EQ(cancelText().remove(QLatin1Char('&')), QStringLiteral("Cancel"));
    speakMine(QStringLiteral("zh"));
    dialog->reject();
    settleMine([&] { return dialog == nullptr || !dialog->isVisible(); });
    EXPECT_TRUE(requestsTo("/user/profile/icon").empty());
}
