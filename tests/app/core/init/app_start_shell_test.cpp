// The start-up shell around the open pages: a language or theme switch keeps the stack, the device
// preview, going back home, and the last ledger reopened.

#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/init/my_app.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/mine/download_app_page.h"
#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/ui/start/state_store.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/web_view/web_view_main.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "tests/app/core/init/app_start_fixture.h"
#include "tests/support/os_scope.h"

#include <QDir>
#include <QGraphicsView>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

QCoro::Task<void> openRoute(QString name, RouteParameters parameters) {
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    co_await RouteMapBase::instance()->toNamed(std::move(name), std::move(options));
}

}  // namespace

TEST_F(AppStartTest, ALanguageSwitchRetextsOpenPagesAndKeepsTheStack) {
    startApp();
    clock.advance(500);
    // The main window's caption as start-up set it (the title, the run's flavour after it): no
    // language switch changes it.
    const QString caption = window.windowTitle();
    EXPECT_FALSE(caption.isEmpty());
    LocaleModel& model = *LocaleModel::instance();
    start->setLocale(&window, model, QStringLiteral("zh"));
    settle();
    startGuarded(openRoute(QStringLiteral("/setting/download"), {}), QStringLiteral("open"));
    startGuarded(openRoute(QStringLiteral("/ledger/ledger_sort"), {}), QStringLiteral("open"));
    ASSERT_EQ(stack()->routes().size(), 3);
    auto* download = qobject_cast<DownloadAppPage*>(stack()->routes().at(1)->widget());
    QWidget* sortPage = stack()->routes().at(2)->widget();
    ASSERT_NE(download, nullptr);
    ASSERT_NE(sortPage, nullptr);
    download->rebuild();
    const auto downloadTitle = [download] {
        return download->appBar()->findChild<QLabel*>(QStringLiteral("appBarTitle"))->text();
    };
    EXPECT_EQ(downloadTitle(), QStringLiteral("获取其它平台应用"));
    EXPECT_EQ(start->root()->title(), QStringLiteral("Wrenfold"));
    EXPECT_EQ(window.windowTitle(), caption);
    const int builds = start->root()->buildCount();

    start->setLocale(&window, model, QStringLiteral("en"));
    settle();
    // The same pages, retexted; the stack as it was.
    ASSERT_EQ(stack()->routes().size(), 3);
    EXPECT_EQ(stack()->routes().at(1)->widget(), download);
    EXPECT_EQ(stack()->routes().at(2)->widget(), sortPage);
    EXPECT_EQ(downloadTitle(), QStringLiteral("Download apps"));
    EXPECT_EQ(S::of(sortPage)->sortFamily(), QStringLiteral("Sort Account"));
    EXPECT_EQ(start->root()->title(), QStringLiteral("Tallowmere"));
    // The caption set at start-up stays.
    EXPECT_EQ(window.windowTitle(), caption);
    EXPECT_EQ(start->root()->buildCount(), builds + 1);
    EXPECT_FALSE(LocaleMessages::isCurrentZh());
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("en"));

    // The same setting again: nobody is told, the message set is chosen again.
    LocaleMessages::setup(QStringLiteral("zh"));
    start->setLocale(&window, model, QStringLiteral("en"));
    settle();
    EXPECT_EQ(start->root()->buildCount(), builds + 1);
    EXPECT_FALSE(LocaleMessages::isCurrentZh());

    start->setLocale(&window, model, QStringLiteral("auto"));
    settle();
}

TEST_F(AppStartTest, WithoutTheDevicePreviewBackHomeOpensHomeInPlaceOfEveryPage) {
    PageStackNavigatorObserver::routeStack().clear();
    startApp();
    clock.advance(500);
    ASSERT_EQ(route(), QStringLiteral("/login"));
    startGuarded(openRoute(QStringLiteral("/setting/download"), {}), QStringLiteral("open"));
    ASSERT_EQ(stack()->routes().size(), 2);
    // Nothing mirrors the stack without the preview's page list.
    EXPECT_EQ(PageStackNavigatorObserver::length(), 0);
    routes->backHome();
    settle();
    ASSERT_EQ(stack()->routes().size(), 1);
    EXPECT_EQ(route(), QStringLiteral("/home"));
}

TEST_F(AppStartTest, WithoutTheDevicePreviewTheRootStandsInTheWindow) {
    // Not visible (a product run, or a phone): the root in the window itself.
    startApp();
    EXPECT_TRUE(window.isAncestorOf(start->root()));
    EXPECT_EQ(window.findChild<DevicePreviewHost*>(), nullptr);
}

TEST_F(AppStartTest, ADevelopRunOnTheDesktopShowsTheRootInTheDevicePreview) {
    // Visible: the root inside the preview's host, which is in the window; the application's state
    // objects are still found from inside the preview.
    ScopedService<DevicePreviewUtil::BuildDefine> visible{
        std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{true})};
    PageStackNavigatorObserver::routeStack().clear();
    startApp();
    ASSERT_NE(start->root(), nullptr);
    DevicePreviewHost* host = window.findChild<DevicePreviewHost*>();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(DevicePreviewUtil::host(), host);
    EXPECT_EQ(host->appRoot(), start->root());
    EXPECT_FALSE(window.isAncestorOf(start->root()));
    EXPECT_EQ(StateStore::of<AppTheme>(start->root()->navigator()), AppTheme::instance());
    EXPECT_EQ(StateStore::of<LocaleModel>(start->root()->navigator()), LocaleModel::instance().get());
    clock.advance(500);
    EXPECT_EQ(route(), QStringLiteral("/login"));
    // The device's frame fitted into the stage (laid out before the host was shown).
    const QRect frame = host->stage()->mapFromScene(host->stage()->sceneRect()).boundingRect();
    EXPECT_TRUE(host->stage()->viewport()->rect().contains(frame)) << frame.x() << "," << frame.y() << " "
                                                                   << frame.width() << "x" << frame.height();
    if (const QString out = qEnvironmentVariable("QB_TEST_OUTPUT"); !out.isEmpty()) {
        QDir().mkpath(out);
        window.grab().save(out + QStringLiteral("/startup_device_preview.png"));
    }
    // The preview's phone reopens the last ledger, as a phone does.
    auto& controllers = start->controllers();
    controllers.isUserSignedIn = [] { return true; };
    controllers.activeFamilyId = [] { return qint64(7); };
    EXPECT_TRUE(start->tryGotoLastRoom());
    EXPECT_EQ(route(), QStringLiteral("/chatroom?familyId=7"));
    // The preview's page list mirrors the stack; back home then pops to its first page.
    EXPECT_EQ(PageStackNavigatorObserver::length(), stack()->routes().size());
    ASSERT_GE(stack()->routes().size(), 2);
    routes->backHome();
    settle();
    EXPECT_EQ(stack()->routes().size(), 1);
    EXPECT_EQ(route(), QStringLiteral("/login"));
    // The preview's locale follows the language chosen.
    start->setLocale(&window, *LocaleModel::instance(), QStringLiteral("en"));
    settle();
    EXPECT_EQ(DevicePreviewUtil::getStore(start->root()).data().locale, QStringLiteral("en"));
    start->setLocale(&window, *LocaleModel::instance(), QStringLiteral("auto"));
    settle();
}

TEST_F(AppStartTest, AThemeSwitchRestylesOpenPagesAndKeepsTheStack) {
    startApp();
    clock.advance(500);
    startGuarded(openRoute(QStringLiteral("/web"), {}), QStringLiteral("open"));
    ASSERT_EQ(stack()->routes().size(), 2);
    auto* page = qobject_cast<WebViewMain*>(stack()->routes().at(1)->widget());
    ASSERT_NE(page, nullptr);
    auto* title = page->findChild<QLabel*>(QStringLiteral("appBarTitle"));
    const int builds = start->root()->buildCount();

    AppTheme::instance()->changeThemeMode(ThemeMode::dark);
    settle();
    EXPECT_EQ(start->root()->buildCount(), builds + 1);
    EXPECT_EQ(stack()->routes().size(), 2);
    EXPECT_EQ(stack()->routes().at(1)->widget(), page);
    const QRgb darkTitle = title->palette().color(QPalette::WindowText).rgba();
    EXPECT_EQ(darkTitle, AppTheme::instance()->c_black80().rgba());

    AppTheme::instance()->changeThemeMode(ThemeMode::light);
    settle();
    EXPECT_EQ(title->palette().color(QPalette::WindowText).rgba(), AppTheme::instance()->c_black80().rgba());
    EXPECT_NE(title->palette().color(QPalette::WindowText).rgba(), darkTitle);
    AppTheme::instance()->changeThemeMode(ThemeMode::system);
    settle();
}

TEST_F(AppStartTest, TheLastLedgerReopensOnPhonesOnly) {
    startApp();
    clock.advance(500);
    // After start-up, which fills these slots with the real controllers (the first page asks the user
    // controller).
    auto& controllers = start->controllers();
    controllers.isUserSignedIn = [] { return true; };
    qint64 active = 7;
    controllers.activeFamilyId = [&active] { return active; };
    // A desktop shows it beside the list.
    EXPECT_FALSE(start->tryGotoLastRoom());
    EXPECT_EQ(route(), QStringLiteral("/login"));

    OsScope android(QStringLiteral("android"));
    window.resize(400, 800);
    active = -1;
    EXPECT_FALSE(start->tryGotoLastRoom());
    active = 7;
    controllers.isUserSignedIn = [] { return false; };
    EXPECT_FALSE(start->tryGotoLastRoom());
    controllers.isUserSignedIn = [] { return true; };
    EXPECT_TRUE(start->tryGotoLastRoom());
    EXPECT_EQ(route(), QStringLiteral("/chatroom?familyId=7"));
    // A phone held sideways counts as a tablet layout: the ledger shows beside the list there.
    window.resize(800, 400);
    EXPECT_FALSE(start->tryGotoLastRoom());
}
