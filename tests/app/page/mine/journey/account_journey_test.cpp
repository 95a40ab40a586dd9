// A user's account from the mine tab, in the real application against the loopback server with the
// demo: Alice signs out and a new user signs in by SMS code and sees none of her ledgers; he makes a
// ledger of his own from the home menu (its room opens beside the list, chosen in it); he switches
// to English and to the dark theme (chosen by the keys alone; the open screens follow at once), edits
// his nickname, changes his password, signs out (the token leaves the owner-only file) and signs in
// with the new password.
// No sign-out tells the user that the sign-in expired, and nothing reaches the server without its
// token once the token is gone (the stream's pings, the chat's timer, the sign-out's own request).
// The journey runs in a child process of this program, so a crash on the way fails it too.

#include "app/core/controller/user_controller.h"
#include "app/core/init/app_start.h"
#include "app/core/init/my_app.h"
#include "app/core/room/chat_room.h"
#include "app/entry/app_entry.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/home/bottom_navigation_bar_main.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/home_popup_menu.h"
#include "app/page/home/home_ledger_model.h"
#include "app/page/home/my_home_page.h"
#include "app/page/home/tab_home_page.h"
#include "app/page/ledger/add/add_ledger_page.h"
#include "app/page/mine/mine_tile.h"
#include "app/page/mine/tab_mine_page.h"
#include "app/page/user/account_settings_page.h"
#include "app/page/user/login_page.h"
#include "app/page/user/password_page.h"
#include "app/page/user/profile_editor_page.h"
#include "app/utils/privacy/privacy_dialog.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/dialog/custom_dialog.h"
#include "common/ui/dialog/select_sheet.h"
#include "common/ui/form/text_controller.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/style/focus_ring.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/text_editor/single_text_editor_page.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/config/app_env.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/file_credential_store.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/theme/app_theme.h"
#include "engine/host_window.h"
#include "tests/server/loopback_server.h"
#include "tests/support/window_walk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace window_walk;

const char* const kJourneyVariable = "QB_ACCOUNT_JOURNEY";
const QString kJourneyFailure = QStringLiteral("JOURNEY FAILURE: ");
const QString kNewPhone = QStringLiteral("13900000123");
const QString kNewPassword = QStringLiteral("fresh-pass-9");

UserController* user() {
    return ServiceRegistry::instance().find<UserController>();
}

// Shows every toast as the application does, and keeps its text.
class ToastWitness : public ToastPresenter {
public:
    explicit ToastWitness(std::shared_ptr<ToastPresenter> shown) : _shown(std::move(shown)) {}
    void show(const QString& text, ToastKind kind, int milliseconds) override {
        texts << text;
        if (_shown) {
            _shown->show(text, kind, milliseconds);
        }
    }
    QStringList texts;

private:
    std::shared_ptr<ToastPresenter> _shown;
};

std::shared_ptr<ToastWitness> watchToasts() {
    auto witness = std::make_shared<ToastWitness>(ToastUtils::presenter());
    ServiceRegistry::instance().put<ToastPresenter>(witness, true);
    return witness;
}

LoginPage* loginPage(QWidget& window) {
    // The consent dialog opens over the sign-in page until the user agreed in this run.
    const bool shown = waitFor([&] {
        if (auto* consent = visibleChild<PrivacyDialog>(&window)) {
            tap(consent->agreeButton());
            return false;
        }
        return qobject_cast<LoginPage*>(topWidget()) != nullptr;
    }, QStringLiteral("the sign-in page"));
    settle(200);
    return shown ? qobject_cast<LoginPage*>(topWidget()) : nullptr;
}

bool reachHome(int ledgers) {
    if (!waitFor([] { return homePage() != nullptr && homePage()->tabHome() != nullptr && routeName() == QStringLiteral("/home"); },
                 QStringLiteral("home"))) {
        return false;
    }
    if (ledgers > 0) {
        return waitFor([ledgers] { return homePage()->tabHome()->cards().size() >= ledgers; },
                       QStringLiteral("the user's ledgers"));
    }
    // Time for a stale list to show, if there were one.
    settle(1500);
    return true;
}

bool signInByPassword(QWidget& window, const QString& phone, const QString& password, int ledgers) {
    LoginPage* login = loginPage(window);
    if (login == nullptr) {
        return false;
    }
    tap(login->passwordTab());
    login->phone().setText(phone);
    login->password().setText(password);
    tap(login->submitButton());
    return reachHome(ledgers);
}

TabMinePage* openMineTab() {
    MyHomePage* home = homePage();
    BottomNavigationBarMain* bar = home->bottomBar();
    const int entries = int(bar->getTabs().size());
    tap(bar, QPoint(bar->width() * 3 / (2 * entries), bar->height() / 2));
    TabMinePage* mine = nullptr;
    waitFor([&] { return (mine = visibleChild<TabMinePage>(homePage())) != nullptr && !mine->firstGroup().isEmpty(); },
            QStringLiteral("the mine tab"));
    return mine;
}

// The dark theme chosen by the keys alone: Enter on the brightness row (reached by Tab) opens its
// chooser, Tab goes down to "Dark Mode" and Enter takes it; the keys are back on the brightness row,
// ringed, once the rows are made anew in the new theme.
void chooseDarkByTheKeys() {
    // The tab and its rows may be made anew on the way (the language just chosen): the row shown is
    // looked up each time.
    const auto row = []() -> MineTile* {
        TabMinePage* mine = visibleChild<TabMinePage>(homePage());
        return mine != nullptr ? mine->tile(QStringLiteral("Brightness")) : nullptr;
    };
    if (row() == nullptr) {
        fail(QStringLiteral("no brightness row"));
        return;
    }
    const auto press = [](int key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : QApplication::activeWindow(), Qt::Key(key));
        settle();
    };
    // Tab from where the keys are (the language row chosen last) to the brightness row.
    for (int i = 0; i < 40 && QApplication::focusWidget() != row(); ++i) {
        press(Qt::Key_Tab);
    }
    if (!waitFor([&] { return row() != nullptr && QApplication::focusWidget() == row() && FocusRing::shownOn() == row(); },
                 QStringLiteral("the keys on the brightness row, ringed"))) {
        return;
    }
    press(Qt::Key_Return);
    // The chooser's rows: system, light, dark.
    SelectSheet* chooser = nullptr;
    if (!waitFor([&] { return (chooser = visibleChild<SelectSheet>(navigator())) != nullptr; },
                 QStringLiteral("the theme chooser"))) {
        return;
    }
    for (int i = 0; i < 8 && QApplication::focusWidget() != chooser->row(2); ++i) {
        press(Qt::Key_Tab);
    }
    if (QApplication::focusWidget() != chooser->row(2) || FocusRing::shownOn() != chooser->row(2)) {
        fail(QStringLiteral("Tab does not reach \"Dark Mode\" in the chooser with the ring"));
        return;
    }
    press(Qt::Key_Return);
    waitFor([&] {
        MineTile* now = row();
        return KitStyle::isDark() && now != nullptr && QApplication::focusWidget() == now && FocusRing::shownOn() == now;
    }, QStringLiteral("the keys back on the brightness row, ringed, in the dark theme"));
}

template <typename Page>
Page* waitForPage(const QString& route) {
    Page* page = nullptr;
    waitFor([&] { return routeName() == route && (page = qobject_cast<Page*>(topWidget())) != nullptr; }, route);
    settle(100);
    return page;
}

void back() {
    startGuarded(RouteMapBase::instance()->back(), QStringLiteral("journey back"));
    settle(200);
}

AccountSettingsPage* openAccount(TabMinePage* mine) {
    // The row shown: a tab made anew keeps its old rows hidden until they go.
    const auto row = [mine] { return visibleChild<QWidget>(mine, QStringLiteral("mineHeaderRow")); };
    waitFor([&] { return row() != nullptr; }, QStringLiteral("the mine tab's header"));
    tap(row(), QPoint(8, 8));
    return waitForPage<AccountSettingsPage>(QStringLiteral("/accountNumberSettings"));
}

// The account screen's logout, confirmed; ends on the sign-in page alone, and stays quiet: a late
// ping or a timer of the signed-out session would come back refused and say the sign-in expired.
bool signOut(QWidget& window, AccountSettingsPage* account) {
    static const std::shared_ptr<ToastWitness> toasts = watchToasts();
    if (account == nullptr) {
        return false;
    }
    tap(account->logoutButton());
    CustomDialog* dialog = nullptr;
    if (!waitFor([&] { return (dialog = visibleChild<CustomDialog>(&window)) != nullptr; }, QStringLiteral("the confirmation"))) {
        return false;
    }
    toasts->texts.clear();
    tap(dialog->rightButton());
    if (!waitFor([] { return navigator()->routes().size() == 1 && routeName() == QStringLiteral("/login"); },
                 QStringLiteral("the sign-in page alone"))) {
        return false;
    }
    settle(2000);
    for (const QString& text : toasts->texts) {
        if (text.contains(QStringLiteral("登录已过期")) || text.contains(QStringLiteral("Token expired"))) {
            fail(QStringLiteral("signing out said: ") + text);
        }
    }
    return true;
}

// A ledger made from the home menu's add entry. The window is wide: the new ledger's room opens
// beside the list, chosen in it, and no page is left above home.
void createLedger(QWidget& window, const QString& name) {
    TabHomePage* tab = homePage()->tabHome();
    // Home opens on the tab the last user left: the ledgers' tab is chosen first, as a person does.
    if (!tab->isVisible()) {
        BottomNavigationBarMain* bar = homePage()->bottomBar();
        tap(bar, QPoint(bar->width() / (2 * int(bar->getTabs().size())), bar->height() / 2));
        waitFor([&] { return tab->isVisible(); }, QStringLiteral("the ledgers' tab"));
    }
    tap(tab->menuButton());
    HomePopupMenu* menu = nullptr;
    if (!waitFor([&] { return (menu = visibleChild<HomePopupMenu>(&window)) != nullptr; }, QStringLiteral("the home menu"))) {
        return;
    }
    int row = 0;
    while (row < menu->items().size() && menu->items().at(row).operation != OperationEnum::add) {
        ++row;
    }
    tap(menu, QPoint(menu->width() / 2, row * HomePopupMenu::kRowHeight + HomePopupMenu::kRowHeight / 2));
    auto* page = waitForPage<AddLedgerPage>(QStringLiteral("/ledger/add_ledger"));
    if (page == nullptr || !waitFor([&] { return page->chosenTemplate() != -1; }, QStringLiteral("the first template"))) {
        return;
    }
    page->nameField()->setText(name);
    tap(page->findChild<QWidget*>(QStringLiteral("addLedgerConfirm")));
    if (!waitFor([] { return navigator()->routes().size() == 1 && routeName() == QStringLiteral("/home") &&
                             homePage()->tabHome()->cards().size() == 1; },
                 QStringLiteral("home with the new ledger"))) {
        return;
    }
    HomeLedgerCard* card = homePage()->tabHome()->cards().front();
    const qint64 id = card->ledger()->familyId();
    if (!waitFor([&] {
            auto* room = dynamic_cast<ChatRoomPage*>(homePage()->rightPane()->content());
            return card->isActive() && homePage()->paneFamilyId() == id && room != nullptr && room->familyId() == id;
        }, QStringLiteral("the new ledger's room beside the list, chosen in it"))) {
        return;
    }
}

QString credentialFile() {
    QFile file(QDir(LocalDatabase::defaultFolder()).filePath(QString::fromLatin1(FileCredentialStore::kFileName)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void journey(QWidget& window) {
    // Alice, then a new user on the same machine.
    if (!signInByPassword(window, QStringLiteral("13800000001"), QStringLiteral("demo-alice-2024"), 3)) {
        return;
    }
    const QString aliceToken = user()->profile().token.value();
    if (!signOut(window, openAccount(openMineTab()))) {
        return;
    }
    if (!user()->profile().token.value().isEmpty() || credentialFile().contains(aliceToken)) {
        fail(QStringLiteral("Alice's token outlived her sign-out"));
    }
    LoginPage* login = loginPage(window);
    if (login == nullptr) {
        return;
    }
    login->phone().setText(kNewPhone);
    login->code().setText(QStringLiteral("1234"));
    tap(login->submitButton());
    if (!reachHome(0)) {
        return;
    }
    if (!homePage()->tabHome()->cards().isEmpty() || homePage()->tabHome()->model()->rowCount() != 0) {
        fail(QStringLiteral("the new user sees %1 ledgers").arg(homePage()->tabHome()->cards().size()));
    }
    createLedger(window, QStringLiteral("新账本"));
    const QString shots = QDir(qEnvironmentVariable("QB_TEST_OUTPUT", QDir::tempPath())).filePath(QStringLiteral("mine"));
    QDir().mkpath(shots);
    window.grab().save(QDir(shots).filePath(QStringLiteral("journey_new_ledger.png")));

    // English and dark: every open screen follows without a restart.
    TabMinePage* mine = openMineTab();
    AppStart::current()->setLocale(&window, *LocaleModel::instance(), QStringLiteral("en"));
    waitFor([&] { return mine->tile(QStringLiteral("Language Select")) != nullptr; }, QStringLiteral("the mine tab in English"));
    chooseDarkByTheKeys();
    waitFor([&] {
        MineTile* tile = mine->tile(QStringLiteral("Brightness"));
        return tile != nullptr && tile->description() == QStringLiteral("Dark Mode");
    }, QStringLiteral("the mine tab in the dark theme"));
    if (!KitStyle::isDark()) {
        fail(QStringLiteral("the theme is not dark"));
    }
    window.grab().save(QDir(shots).filePath(QStringLiteral("journey_home_mine_en_dark.png")));

    // The nickname, through the profile editor's single-text editor.
    AccountSettingsPage* account = openAccount(mine);
    if (account == nullptr) {
        return;
    }
    tap(account->profileRow());
    auto* editor = waitForPage<ProfileEditorPage>(QStringLiteral("/user/profile_editor"));
    if (editor == nullptr) {
        return;
    }
    tap(editor->nicknameRow());
    SingleTextEditorPage* nickname = nullptr;
    if (!waitFor([&] { return (nickname = visibleChild<SingleTextEditorPage>(topWidget())) != nullptr ||
                              (nickname = qobject_cast<SingleTextEditorPage*>(topWidget())) != nullptr; },
                 QStringLiteral("the nickname editor"))) {
        return;
    }
    nickname->controller()->setText(QStringLiteral("Newbie"));
    tap(nickname->saveButton());
    waitFor([] { return user()->profile().nickName.value() == QStringLiteral("Newbie") &&
                        qobject_cast<ProfileEditorPage*>(topWidget()) != nullptr; },
            QStringLiteral("the new nickname"));
    back();
    account = waitForPage<AccountSettingsPage>(QStringLiteral("/accountNumberSettings"));
    waitFor([&] { return account->shownNickname() == QStringLiteral("Newbie"); }, QStringLiteral("the account screen's nickname"));

    // The password.
    tap(account->passwordRow());
    auto* password = waitForPage<ChangePasswordPage>(QStringLiteral("/user/change_password"));
    if (password == nullptr) {
        return;
    }
    password->phone().setText(kNewPhone);
    password->code().setText(QStringLiteral("1234"));
    password->password().setText(kNewPassword);
    password->passwordAgain().setText(kNewPassword);
    tap(password->submitButton());
    settle(1500);
    back();
    account = waitForPage<AccountSettingsPage>(QStringLiteral("/accountNumberSettings"));
    const QString token = user()->profile().token.value();
    if (!signOut(window, account)) {
        return;
    }
    if (!user()->profile().token.value().isEmpty() || (!token.isEmpty() && credentialFile().contains(token))) {
        fail(QStringLiteral("the token outlived the sign-out"));
    }

    // Signed in again with the new password.
    if (!signInByPassword(window, kNewPhone, kNewPassword, 0)) {
        return;
    }
    if (user()->profile().nickName.value() != QStringLiteral("Newbie")) {
        fail(QStringLiteral("the nickname is ") + user()->profile().nickName.value());
    }
}

void quit(QWidget& window) {
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    runUntilQuit(15000);
}

}  // namespace

TEST(AccountJourneyChild, Run) {
    const QByteArray root = qgetenv(kJourneyVariable);
    if (root.isEmpty()) {
        GTEST_SKIP() << "a journey of AccountJourneyTest";
    }
    failureMarker() = kJourneyFailure;
    ServiceRegistry& registry = ServiceRegistry::instance();
    const QString server = QString::fromUtf8(root);
    registry.put(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("develop"), QString(), server, server, server}), true);
    registry.put(std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)}), true);
    // The application itself in the window, without the develop run's device preview.
    registry.put(std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{false}), true);
    HostWindow window;
    const char* const arguments[] = {nullptr};
    ASSERT_EQ(quillbook_app_main(&window, 0, arguments), 0);
    window.show();
    journey(window);
    quit(window);
}

TEST(AccountJourneyTest, SignOutNewUserLanguageThemeNicknamePasswordSignIn) {
    failureMarker() = kJourneyFailure;
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    server.seedDemo();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kJourneyVariable), QString::fromStdString(server.rootUrl()));
    // A machine of its own: no earlier sign-in, no stored preferences.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    const ChildRun run = runChild(QStringLiteral("AccountJourneyChild.Run"), environment, 180000);
    const QString& errors = run.errors;
    const QStringList faults = faultLines(errors);
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 0) << errors.right(4000).toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(run.testPassed()) << run.output.right(3000).toStdString();
    std::string tokenless;
    for (const std::string& path : server.refusedWithoutToken()) {
        tokenless += path + " ";
    }
    EXPECT_TRUE(tokenless.empty()) << "refused for want of a token: " << tokenless;
    // The server took the new password.
    const auto resets = server.http().requests();
    EXPECT_TRUE(std::any_of(resets.begin(), resets.end(),
                            [](const auto& request) { return request.path == "/api/user/password/reset"; }));
}
