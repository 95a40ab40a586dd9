// The developer pages in a develop build: the toolbox's rows lead where they say and its actions
// run offscreen without showing or logging a speech credential; pictures of each page.

#include "tests/support/registry_context.h"
#include "app/core/controller/common_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/serialization/serializers.h"
#include "app/core/init/my_app.h"
#include "app/generated/l10n.h"
#include "app/page/developer/baidu_map_home.h"
#include "app/page/developer/bmf_app_bar.h"
#include "app/page/developer/hello_shimmer.h"
#include "app/page/developer/local_test_page.h"
#include "app/page/developer/make_screen_shots.h"
#include "app/page/developer/privacy_screen_page.h"
#include "app/page/developer/umeng_push.h"
#include "app/page/developer/series_location_page.h"
#include "app/page/user/login_page.h"
#include "app/page/developer/test_pages.h"
#include "app/core/init/privacy_gate.h"
#include "app/page/mine/privacy_lock.h"
#include "app/router/route_map.h"
#include "app/utils/location/baidu_location_util.h"
#include "app/page/widgets/animated_decorations.h"
#include "app/page/widgets/weather_widget.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/push/push_bridge.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/server/loopback_server.h"
#include "tests/support/env_scope.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

void waitFor(int ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Speech settings of the service's form that lead to a closed port on this machine.
class SpeechSettingsScope {
public:
    static constexpr const char* appId = "12345678";
    static constexpr const char* key = "Zq7Kx2Lm9Pw4Rt6Yb8Nc3Vd1";
    SpeechSettingsScope() {
        qputenv("QUILLBOOK_SPEECH_APP_ID", appId);
        qputenv("QUILLBOOK_SPEECH_API_KEY", key);
        qputenv("QUILLBOOK_SPEECH_URL", "ws://127.0.0.1:9");
    }
    ~SpeechSettingsScope() {
        qunsetenv("QUILLBOOK_SPEECH_APP_ID");
        qunsetenv("QUILLBOOK_SPEECH_API_KEY");
        qunsetenv("QUILLBOOK_SPEECH_URL");
    }
};

class DeveloperPagesTest : public ::testing::Test {
protected:
    // Keeps a controller a test planted alive until its pages are gone: the pages hold the services
    // they were built with, as they do in the application, where the services live for the run.
    template <typename T>
    std::shared_ptr<T> keep(std::shared_ptr<T> service) {
        _kept.push_back(service);
        return service;
    }
    std::vector<std::shared_ptr<void>> _kept;

    void SetUp() override {
        LookGrabs::setUp();
        AppGlobalVars::instance();
        PrivacyUtils::isAgreePrivacy().set(true);
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
        window.resize(420, 860);
        root = new MyApp(&window);
        root->resize(window.size());
        window.show();
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/local_test_page"));
        waitFor(50);
    }
    void TearDown() override {
        PrivacyUtils::isAgreePrivacy().set(false);
        delete root.data();
        routes.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LookGrabs::tearDown();
    }

    PageStack* stack() const { return root->navigator(); }
    static QString route() { return RouteMapBase::currentRouteText(); }
    LocalTestPage* toolbox() const { return qobject_cast<LocalTestPage*>(stack()->currentPage()->widget()); }
    // The toolbox anew, with the services the test planted by now.
    void backToToolbox() {
        routeContext = registryContext();
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/local_test_page"));
        waitFor(20);
    }

    EnvScope env{QStringLiteral("develop"), QStringLiteral("http://127.0.0.1:9")};
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    LanguageScope language{QStringLiteral("zh")};
    QWidget window;
    AppContext routeContext;
    std::unique_ptr<RouteMap> routes;
    QPointer<MyApp> root;
};

}  // namespace

TEST_F(DeveloperPagesTest, TheToolboxRowsOpenTheirPages) {
    ASSERT_NE(toolbox(), nullptr);
    const struct {
        const char* row;
        const char* route;
    } rows[] = {{"测试滚动", "/setting/test_scroll_page"},
                {"流水明细", "/chatroom/charge/detail"},
                {"类别排序", "/chatroom/settings/category_sort"},
                {"账本排序", "/ledger/ledger_sort"}};
    for (const auto& row : rows) {
        backToToolbox();
        QPushButton* go = toolbox()->button(QString::fromUtf8(row.row), QStringLiteral("跳转页面"));
        ASSERT_NE(go, nullptr) << row.row;
        go->click();
        waitFor(2000, [&] { return route() == QString::fromLatin1(row.route); });
        EXPECT_EQ(route(), QString::fromLatin1(row.route)) << row.row;
        // The category sort sorts one ledger's tree: it is given the ledger (none open here).
        EXPECT_EQ(stack()->currentPage()->arguments().toMap().contains(QStringLiteral("familyId")),
                  QString::fromLatin1(row.route) == QStringLiteral("/chatroom/settings/category_sort"))
            << row.row;
    }
    // The splash opens as a preview: it shows itself and starts nothing.
    backToToolbox();
    toolbox()->button(QStringLiteral("Splash:"), QStringLiteral("弹出"))->click();
    waitFor(2000, [&] { return route() == QStringLiteral("/splash"); });
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    backToToolbox();
    toolbox()->button(QStringLiteral("chatRoom"), QStringLiteral("show"))->click();
    waitFor(200);
    EXPECT_EQ(stack()->currentPage()->name(), QStringLiteral("chatRoom"));
    EXPECT_EQ(stack()->currentPage()->kind(), RouteKind::page);
}

TEST_F(DeveloperPagesTest, EveryActionRunsAndNoSpeechCredentialIsShownOrLogged) {
    SpeechSettingsScope speech;
    ScriptedDialogs dialogs;
    LogScope logs;
    ScopedRecordingToast toasts;
    // "停录" without a running client does nothing.
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("停录"))->click();
    EXPECT_FALSE(toolbox()->keepsSpeechClient());
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("开录"))->click();
    EXPECT_TRUE(toolbox()->keepsSpeechClient());
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("停录"))->click();
    EXPECT_FALSE(toolbox()->keepsSpeechClient());
    // A recognition without a result says so.
    toolbox()->button(QStringLiteral("语音识别:"), QStringLiteral("文件识别"))->click();
    waitFor(5000, [&] { return !toasts->shown.empty(); });
    ASSERT_FALSE(toasts->shown.empty());
    EXPECT_EQ(toasts->shown.back().text, QStringLiteral("[NA]"));

    // Every other button, one at a time, from the toolbox: whatever it opens is closed again.
    const QStringList skipped = {QStringLiteral("跳转页面"), QStringLiteral("show"), QStringLiteral("弹出")};
    QList<std::pair<QString, QString>> buttons;
    for (QPushButton* button : toolbox()->findChildren<QPushButton*>()) {
        for (const QString& row : {QStringLiteral("语音识别:"), QStringLiteral("日期选择:"), QStringLiteral("日期范围:"),
                                   QStringLiteral("icon选择:"), QStringLiteral("日期时间:"), QStringLiteral("月份选择:"),
                                   QStringLiteral("周度选择:"), QStringLiteral("图片选择:"), QStringLiteral("长按弹出"), QString(),
                                   QStringLiteral("sse"), QStringLiteral("邀请弹窗"), QStringLiteral("汇率"),
                                   QStringLiteral("timezone")}) {
            if (toolbox()->button(row, button->text()) == button && !skipped.contains(button->text())) {
                buttons.append({row, button->text()});
            }
        }
    }
    EXPECT_GE(buttons.size(), 20);
    for (const auto& [row, text] : buttons) {
        backToToolbox();
        QPushButton* button = toolbox()->button(row, text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        button->click();
        waitFor(100);
    }
    // The three picture buttons each asked for one picture.
    int pickers = 0;
    for (const auto& call : dialogs.calls()) {
        pickers += call.kind == ScriptedDialogs::Kind::imagePicker ? 1 : 0;
    }
    EXPECT_EQ(pickers, 3);
    backToToolbox();
    toolbox()->button(QStringLiteral("长按弹出"), QStringLiteral("关闭弹窗"))->click();
    waitFor(100);

    const QString secrets[] = {QString::fromLatin1(SpeechSettingsScope::key), QString::fromLatin1(SpeechSettingsScope::appId)};
    for (const QString& secret : secrets) {
        EXPECT_FALSE(Log::lastLogs().contains(secret));
        for (const auto& shown : toasts->shown) {
            EXPECT_FALSE(shown.text.contains(secret));
        }
        for (QLabel* label : window.findChildren<QLabel*>()) {
            EXPECT_FALSE(label->text().contains(secret));
        }
    }
}

TEST(LocalTestPageRules, TheCurrencyDialogKeepsTheCodeWithoutAChoice) {
    const struct {
        const char* current;
        std::optional<QString> submitted;
        const char* next;
    } rows[] = {{"CNY", std::nullopt, "CNY"}, {"CNY", QString(), "CNY"}, {"CNY", QStringLiteral("EUR"), "EUR"},
                {"EUR", std::nullopt, "EUR"}};
    for (const auto& row : rows) {
        EXPECT_EQ(LocalTestPage::nextCurrency(QString::fromLatin1(row.current), row.submitted),
                  QString::fromLatin1(row.next));
    }
}

TEST_F(DeveloperPagesTest, TheScrollTestKeepsRowsInPlaceAndTheBadgeFindsItsRow) {
    RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/test_scroll_page"));
    waitFor(50);
    auto* page = qobject_cast<TestScrollPage*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->items().size(), 5);
    QScrollBar* bar = page->list()->verticalScrollBar();

    // Reaching the end loads ten after a second.
    page->loadMore();
    page->loadMore();
    waitFor(50);
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(page->items().size(), 25);
    waitFor(3000, [&] { return page->items().size() == 35; });
    EXPECT_EQ(page->items().size(), 35);
    EXPECT_EQ(page->items().at(34), TestScrollPage::itemText(35));

    // A row inserted at the top leaves the rows on screen where they were.
    bar->setValue(bar->maximum() / 2);
    waitFor(20);
    QWidget* visible = page->row(12);
    const int before = visible->mapTo(page, QPoint()).y();
    page->submitButton()->click();
    waitFor(50);
    EXPECT_EQ(page->items().first(), TestScrollPage::itemText(36));
    EXPECT_EQ(visible->mapTo(page, QPoint()).y(), before);

    // Without the 77th row the badge inserts at the top and scrolls nowhere.
    const int scrolled = bar->value();
    const int count = int(page->items().size());
    page->tapBadge();
    waitFor(50);
    EXPECT_EQ(page->items().first(), QStringLiteral("新消息"));
    EXPECT_EQ(page->items().size(), count + 1);
    EXPECT_FALSE(page->badge()->isVisible());
    EXPECT_GE(bar->value(), scrolled);  // moved only to keep the rows in place
}

TEST_F(DeveloperPagesTest, AfterEightLoadsTheBadgeInsertsAfterTheRowAndShowsIt) {
    RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/test_scroll_page"));
    waitFor(50);
    auto* page = qobject_cast<TestScrollPage*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < 8; ++i) {
        page->loadMore();
    }
    waitFor(50);
    const int found = int(page->items().indexOf(QStringLiteral("列表项测试数据77")));
    ASSERT_GE(found, 0);
    EXPECT_TRUE(page->badge()->isVisible());
    QScrollBar* bar = page->list()->verticalScrollBar();
    const int from = bar->value();
    page->badge()->findChild<QPushButton*>()->click();
    EXPECT_EQ(page->items().at(found + 1), QStringLiteral("新消息"));
    EXPECT_FALSE(page->badge()->isVisible());
    // The list moves to the row over a short while, not in one jump.
    const int target = std::min(page->row(found)->y(), bar->maximum());
    ASSERT_NE(target, from);
    EXPECT_EQ(bar->value(), from);
    waitFor(3000, [&] { return bar->value() == target; });
    // The found row is on screen.
    const QRect shown = page->list()->viewport()->rect();
    const QPoint at = page->row(found)->mapTo(page->list()->viewport(), QPoint());
    EXPECT_TRUE(shown.contains(at)) << at.y();
    EXPECT_GT(bar->value(), 0);
}

namespace {

// A phone's privacy screen that records what it is asked.
class RecordingPrivacyScreen : public PrivacyScreenService {
public:
    QStringList calls;
    QList<PrivacyScreenOptions> enabled;
    QCoro::Task<bool> enable(PrivacyScreenOptions options) override {
        calls << QStringLiteral("enable %1").arg(options.autoLockSeconds);
        enabled << options;
        co_return true;
    }
    QCoro::Task<bool> disable() override {
        calls << QStringLiteral("disable");
        co_return true;
    }
    QCoro::Task<bool> pauseAutoLock() override {
        calls << QStringLiteral("pause");
        co_return true;
    }
    QCoro::Task<bool> resumeAutoLock() override {
        calls << QStringLiteral("resume");
        co_return true;
    }
};

}  // namespace

TEST_F(DeveloperPagesTest, ThePrivacyScreenDemoCallsOneServiceOperationPerButton) {
    ScopedRecordingToast toasts;
    toolbox()->button(QStringLiteral("PrivacyScreen"), QStringLiteral("goto"))->click();
    waitFor(100);
    auto* page = qobject_cast<PrivacyScreenPage*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    // No service on this system: every operation says so and nothing else happens.
    page->button(QStringLiteral("Enable dark"))->click();
    waitFor(50);
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown.front().text, QStringLiteral("No privacy screen on this system"));

    auto screen = std::make_shared<RecordingPrivacyScreen>();
    ScopedService<PrivacyScreenService> registered{screen};
    const struct {
        const char* button;
        const char* call;
    } rows[] = {{"Enable extraLight", "enable 2"}, {"Enable light", "enable 2"}, {"Enable dark", "enable 2"},
                {"Disable", "disable"},            {"Pause Auto Lock", "pause"},   {"Resume Auto Lock", "resume"}};
    for (const auto& row : rows) {
        screen->calls.clear();
        page->button(QString::fromLatin1(row.button))->click();
        waitFor(20);
        EXPECT_EQ(screen->calls, QStringList{QString::fromLatin1(row.call)}) << row.button;
    }
    // Each enable button hands the service its own cover: colour, opacity and blur.
    using Blur = PrivacyScreenOptions::Blur;
    const struct {
        Qt::GlobalColor colour;
        double opacity;
        Blur blur;
    } covers[] = {{Qt::black, 0.0001, Blur::dark}, {Qt::green, 0.000002, Blur::light}, {Qt::blue, 0.4, Blur::dark}};
    ASSERT_EQ(screen->enabled.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PrivacyScreenOptions& sent = screen->enabled.at(i);
        EXPECT_EQ(sent.background, QColor(covers[i].colour)) << i;
        EXPECT_DOUBLE_EQ(sent.opacity, covers[i].opacity) << i;
        EXPECT_EQ(sent.blur, covers[i].blur) << i;
        EXPECT_FALSE(sent.secureWindow) << i;
        EXPECT_EQ(sent.switcherImage, QStringLiteral("LaunchImage")) << i;
        EXPECT_TRUE(sent.lockOnBackground) << i;
    }
    EXPECT_EQ(toasts->shown.size(), 1u);

    // Locking covers the application at once; with the user's lock switch off the cover lets go
    // after its first frame.
    ASSERT_NE(root->privacyGate(), nullptr);
    page->button(QStringLiteral("Lock"))->click();
    EXPECT_TRUE(root->privacyGate()->isLocked());
    waitFor(2000, [&] { return !root->privacyGate()->isLocked(); });
    EXPECT_FALSE(root->privacyGate()->isLocked());
    // Locking goes through the application's gate, not the system service.
    EXPECT_EQ(screen->calls, QStringList{QStringLiteral("resume")});
}

TEST_F(DeveloperPagesTest, TheScreenshotMakerFramesTheSignInPageAndWritesNothing) {
    toolbox()->button(QString(), QStringLiteral("make Screen shots"))->click();
    waitFor(100);
    auto* maker = qobject_cast<MakeScreenShots*>(stack()->currentPage()->widget());
    ASSERT_NE(maker, nullptr);
    SimpleScreenShot* frame = maker->frame();
    EXPECT_NE(qobject_cast<LoginPage*>(frame->child()), nullptr);
    EXPECT_TRUE(frame->child()->isVisible());
    EXPECT_FALSE(frame->flag());
    EXPECT_DOUBLE_EQ(frame->scale(), 0.8);
    EXPECT_EQ(frame->orientation(), Qt::Vertical);
    EXPECT_EQ(frame->device(), QStringLiteral("iphone14promax"));
    // After the first frame the locale is the page's.
    EXPECT_EQ(frame->localeName(), QStringLiteral("zh_CN"));
    EXPECT_FALSE(QFile::exists(QStringLiteral("d:\\xxxx.png")));
}

TEST_F(DeveloperPagesTest, ThePushPageShowsEachEventAndListensOnlyWhileOpen) {
    toolbox()->button(QStringLiteral("友盟推送"), QStringLiteral("弹出"))->click();
    waitFor(100);
    QPointer<UmengPush> page = qobject_cast<UmengPush*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->listens());
    // Without a push service the alias and tag calls answer nothing.
    page->button(QStringLiteral("addTags"))->click();
    waitFor(20);
    EXPECT_EQ(page->result(), QStringLiteral("null"));
    // A message replaces whatever the field shows.
    eventBus().fireMessage<QString>(XEvent::pushMessage, QStringLiteral("hello from push"));
    waitFor(20);
    EXPECT_EQ(page->result(), QStringLiteral("hello from push"));
    eventBus().fireMessage<QString>(XEvent::pushMessage, QString(150, QLatin1Char('x')));
    waitFor(20);
    EXPECT_EQ(page->result().size(), UmengPush::kResultMaxLength);
    page->button(QStringLiteral("getDeviceToken"))->click();
    waitFor(200, [&] { return page->result().startsWith(QStringLiteral("token:")); });
    EXPECT_TRUE(page->result().startsWith(QStringLiteral("token:")));
    // Leaving the page ends both subscriptions: a later message reaches nothing.
    backToToolbox();
    waitFor(50);
    EXPECT_TRUE(page.isNull());
    eventBus().fireMessage<QString>(XEvent::pushMessage, QStringLiteral("after"));
    waitFor(20);
}

namespace {

// A phone's push service that records the alias and tag calls and answers each with its name.
class AliasRecordingPushBridge : public DesktopPushBridge {
public:
    QStringList calls;
    QCoro::Task<QVariant> alias(AliasCall call, QString alias, QString type) override {
        const char* names[] = {"add", "remove", "set"};
        calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(names[int(call)]), alias, type);
        co_return QVariant(QStringLiteral("alias ok"));
    }
    QCoro::Task<QVariant> tags(TagsCall call, QStringList tags) override {
        const char* names[] = {"add", "remove", "getAll"};
        calls << QStringLiteral("%1 [%2]").arg(QLatin1String(names[int(call)]), tags.join(QLatin1Char(',')));
        co_return call == TagsCall::getAll ? QVariant(QStringList{QStringLiteral("myTag1"), QStringLiteral("myTag2")})
                                           : QVariant(true);
    }
};

}  // namespace

TEST_F(DeveloperPagesTest, ThePushPageAsksTheServiceForItsAliasesAndTags) {
    OsScope phone(QStringLiteral("android"));
    auto bridge = std::make_shared<AliasRecordingPushBridge>();
    ScopedService<PushBridge> registered{bridge};
    toolbox()->button(QStringLiteral("友盟推送"), QStringLiteral("弹出"))->click();
    waitFor(100);
    QPointer<UmengPush> page = qobject_cast<UmengPush*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    const struct {
        const char* button;
        const char* call;
        const char* shown;
    } rows[] = {{"addAlias", "add myAlias SINA_WEIBO", "alias ok"},
                {"removeAlias", "remove myAlias SINA_WEIBO", "alias ok"},
                {"setAlias", "set myAlias SINA_WEIBO", "alias ok"},
                {"addTags", "add [myTag1,myTag2,myTag3]", "true"},
                {"removeTags", "remove [myTag1,myTag2,myTag3]", "true"},
                {"getAllTags", "getAll []", "[myTag1, myTag2]"}};
    for (const auto& row : rows) {
        bridge->calls.clear();
        page->button(QString::fromLatin1(row.button))->click();
        waitFor(200, [&] { return !bridge->calls.isEmpty(); });
        waitFor(20);
        EXPECT_EQ(bridge->calls, QStringList{QString::fromLatin1(row.call)}) << row.button;
        EXPECT_EQ(page->result(), QString::fromLatin1(row.shown)) << row.button;
    }
    backToToolbox();
}

TEST_F(DeveloperPagesTest, Looks) {
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page"), [&](Look& look) {
        S::provide(root, S::load(QLocale(LocaleMessages::currentCode())));
        root->rebuild();
        backToToolbox();
        waitFor(300);
        look.grab(&window);
        look.showsTexts({QStringLiteral("Local Test Page"), S::current()->devSpeechRow(), S::current()->devDateRow()});
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page_end"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        waitFor(200);
        if (auto* scroll = toolbox()->body()->findChild<QScrollArea*>()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        } else if (auto* area = qobject_cast<QScrollArea*>(toolbox()->body())) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        waitFor(100);
        look.grab(&window);
        look.showsTexts({S::current()->devWeatherRow(), QStringLiteral("PrivacyScreen")});
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("privacy_screen_page"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("PrivacyScreen"), QStringLiteral("goto"))->click();
        waitFor(200);
        look.grab(&window);
        look.showsTexts(
            {QStringLiteral("Plugin example app"), QStringLiteral("Lock"), QStringLiteral("Resume Auto Lock")});
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("make_screen_shots"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QString(), QStringLiteral("make Screen shots"))->click();
        waitFor(300);
        look.grab(&window);
        look.shows<MakeScreenShots>();
        look.nothingClipped();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("push_test_page"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("友盟推送"), QStringLiteral("弹出"))->click();
        waitFor(200);
        look.grab(&window);
        look.showsTexts({QStringLiteral("PushSample"), QStringLiteral("PermissionCheck")});
        look.nothingClipped();
    });
    for (const char* name : {"test_scroll_page", "frag_test_page", "pellam_test_page"}) {
        LookGrabs::everyLook(QStringLiteral("developer"), QString::fromLatin1(name), [&](Look& look) {
            root->rebuild();
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/") + QString::fromLatin1(name));
            waitFor(200);
            look.grab(&window);
            if (QString::fromLatin1(name) == QLatin1String("test_scroll_page")) {
                look.showsTexts({S::current()->devScrollTest(), TestScrollPage::itemText(1)});
                // The bottom bar speaks the language of the page.
                look.showsText(look.chinese() ? QStringLiteral("提交") : QStringLiteral("Submit"));
            } else if (QString::fromLatin1(name) == QLatin1String("pellam_test_page")) {
                look.showsTexts({QStringLiteral("TestPage"), QStringLiteral("Test Button A")});
            } else {
                look.showsText(QStringLiteral("FragTestPage"));
            }
            look.nothingClipped();
        });
    }
}

namespace {

// A phone's location service: started, it hands over `fix` at once; the test delivers the others.
class FakeLocationSource : public LocationSource {
public:
    bool isSupportedPlatform() const override { return true; }
    void setUp(const QString&, bool) override {}
    void setFixHandler(std::function<void(const LocationFix&)> h) override { handler = std::move(h); }
    QCoro::Task<bool> start() override {
        ++starts;
        if (fix) {
            deliver(*fix);
        }
        co_return true;
    }
    QCoro::Task<bool> stop() override {
        ++stops;
        co_return true;
    }
    QCoro::Task<PermissionAnswer> permissionStatus(LocationPermission) override { co_return PermissionAnswer::granted; }
    QCoro::Task<PermissionAnswer> requestPermission(LocationPermission) override { co_return PermissionAnswer::granted; }
    void deliver(const LocationFix& next) {
        if (handler) {
            handler(next);
        }
    }

    int starts = 0;
    int stops = 0;
    std::optional<LocationFix> fix;
    std::function<void(const LocationFix&)> handler;
};

class OnlineConnectivity : public NetworkConnectivity {
public:
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override { co_return QList<ConnectivityKind>{ConnectivityKind::wifi}; }
};

LocationFix fixIn(const QString& city, const QString& time) {
    LocationFix fix;
    fix.latitude = 39.915;
    fix.longitude = 116.404;
    fix.country = QStringLiteral("中国");
    fix.province = QStringLiteral("北京市");
    fix.city = city;
    fix.district = QStringLiteral("东城区");
    fix.street = QStringLiteral("东长安街");
    fix.address = QStringLiteral("中国北京市东城区东长安街");
    fix.locationDescription = QStringLiteral("在天安门附近");
    fix.time = time;
    return fix;
}

// The toolbox's location pieces: the demo pages and the weather row, on the desktop's source or a
// fake phone's.
class LocationDemoTest : public DeveloperPagesTest {
protected:
    void SetUp() override {
        DeveloperPagesTest::SetUp();
        // The weather answer is read as the application reads it.
        if (SerializerUtil::instance() == nullptr) {
            SerializerUtil::install(std::make_shared<SerializerUtil>(
                std::shared_ptr<const SerializerRegistry>(&serializers(), [](auto*) {}), QList<std::type_index>{}));
        }
        BaiduLocationUtil::reset();
        runTask(SharedPreferenceUtils::saveIsAgreePrivacy(true));
    }
    void TearDown() override {
        backToToolbox();
        BaiduLocationUtil::reset();
        BaiduLocationUtil::accessKeys().clear();
        DeveloperPagesTest::TearDown();
    }

    SeriesLocationPage* openSeriesPage() {
        toolbox()->button(QStringLiteral("百度地图"), QStringLiteral("打开"))->click();
        waitFor(100);
        auto* home = qobject_cast<BaiduMapHome*>(stack()->currentPage()->widget());
        EXPECT_NE(home, nullptr);
        if (home == nullptr) {
            return nullptr;
        }
        // The entry opens on a tap.
        FunctionItem* entry = home->demo()->items().value(0);
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(entry->findChild<TapArea*>(), Qt::LeftButton);
        waitFor(100);
        return qobject_cast<SeriesLocationPage*>(stack()->currentPage()->widget());
    }

    ScopedService<NetworkConnectivity> online{std::make_shared<OnlineConnectivity>()};
};

}  // namespace

TEST_F(LocationDemoTest, TheSeriesPageListsEachFixAndLeavingStopsLocation) {
    auto source = std::make_shared<FakeLocationSource>();
    ScopedService<LocationSource> registered{source};
    const QString key = QStringLiteral("Lk4Tq9Wz2Xc7Vb1Nm8");
    BaiduLocationUtil::accessKeys().insert(QStringLiteral("android"), key);
    QPointer<SeriesLocationPage> page = openSeriesPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->rows().isEmpty());

    page->startButton()->click();
    waitFor(20);
    EXPECT_EQ(source->starts, 1);
    source->deliver(fixIn(QStringLiteral("北京市"), QStringLiteral("2026-03-01 10:00:00")));
    waitFor(20);
    const QStringList shown = {
        QStringLiteral("latitude: 39.915"),       QStringLiteral("longitude: 116.404"),
        QStringLiteral("altitude: null"),          QStringLiteral("country: 中国"),
        QStringLiteral("province: 北京市"),         QStringLiteral("city: 北京市"),
        QStringLiteral("district: 东城区"),         QStringLiteral("town: "),
        QStringLiteral("street: 东长安街"),          QStringLiteral("streetNumber: "),
        QStringLiteral("address: 中国北京市东城区东长安街"), QStringLiteral("locationDescribe: 在天安门附近"),
        QStringLiteral("locTime: 2026-03-01 10:00:00")};
    EXPECT_EQ(page->rows(), shown);
    // The service's access key is never shown.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(key));
    }
    // Each fix draws the whole list anew; one without a time shows nothing.
    source->deliver(fixIn(QStringLiteral("天津市"), QStringLiteral("2026-03-01 10:00:05")));
    waitFor(20);
    ASSERT_EQ(page->rows().size(), shown.size());
    EXPECT_EQ(page->rows().at(5), QStringLiteral("city: 天津市"));
    EXPECT_EQ(page->rows().last(), QStringLiteral("locTime: 2026-03-01 10:00:05"));
    source->deliver(fixIn(QStringLiteral("天津市"), QString()));
    waitFor(20);
    EXPECT_TRUE(page->rows().isEmpty());

    page->stopButton()->click();
    waitFor(20);
    EXPECT_EQ(source->stops, 1);
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
    // Started again and left by the back arrow without "停止定位": the page stops it.
    page->startButton()->click();
    waitFor(20);
    EXPECT_EQ(source->starts, 2);
    ASSERT_NE(page->findChild<BMFAppBar*>()->backButton(), nullptr);
    page->findChild<BMFAppBar*>()->backButton()->click();
    waitFor(100, [&] { return page.isNull(); });
    EXPECT_TRUE(page.isNull());
    EXPECT_NE(qobject_cast<BaiduMapHome*>(stack()->currentPage()->widget()), nullptr);
    EXPECT_EQ(source->stops, 2);
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
}

TEST_F(LocationDemoTest, OnTheDesktopNothingLocatesAndTheWeatherIsNeverAsked) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    EnvScope env{QStringLiteral("develop"), QString::fromStdString(server.rootUrl())};
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    // No source registered: the desktop's.
    QPointer<SeriesLocationPage> page = openSeriesPage();
    ASSERT_NE(page, nullptr);
    page->startButton()->click();
    page->stopButton()->click();
    waitFor(50);
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
    EXPECT_EQ(BaiduLocationUtil::status().value(), BaiduLocationStatus::none);

    backToToolbox();
    toolbox()->button(QStringLiteral("天气"), QStringLiteral("get"))->click();
    waitFor(500);
    EXPECT_TRUE(server.http().requestsTo("/api/weather").empty());
    EXPECT_EQ(common->lastWeather().value(), std::nullopt);
}

TEST_F(LocationDemoTest, TheWeatherRowAsksTheWeatherWhereTheDeviceIs) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    EnvScope env{QStringLiteral("develop"), QString::fromStdString(server.rootUrl())};
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    auto source = std::make_shared<FakeLocationSource>();
    source->fix = fixIn(QStringLiteral("北京市"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ScopedService<LocationSource> registered{source};
    backToToolbox();  // a toolbox that follows this controller's weather
    auto* text = toolbox()->findChild<QLabel*>(QStringLiteral("weatherText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().isEmpty());

    toolbox()->button(QStringLiteral("天气"), QStringLiteral("get"))->click();
    waitFor(5000, [&] { return common->lastWeather().value().has_value(); });
    ASSERT_TRUE(common->lastWeather().value().has_value());
    const auto asked = server.http().requestsTo("/api/weather");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().queryValue("latitude"), "39.915");
    EXPECT_EQ(common->lastWeather().value()->location(), QStringLiteral("39.91,116.40"));
    // The live part follows: the line and the record's text form, at most 20 lines.
    text = toolbox()->findChild<QLabel*>(QStringLiteral("weatherText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("39.91,116.40")));
    EXPECT_LE(text->text().count(QLatin1Char('\n')), 19);
    auto* line = toolbox()->findChild<WeatherWidget*>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->data().isEmpty());
}

// A refused weather is told by the row that asked, once; no weather is kept.
TEST_F(LocationDemoTest, ARefusedWeatherIsToldByTheRow) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    EnvScope env{QStringLiteral("develop"), QString::fromStdString(server.rootUrl())};
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    auto source = std::make_shared<FakeLocationSource>();
    source->fix = fixIn(QStringLiteral("北京市"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ScopedService<LocationSource> registered{source};
    server.failWithEnvelope("/weather", 50000, "busy");
    ScopedRecordingToast toasts;
    backToToolbox();
    toolbox()->button(QStringLiteral("天气"), QStringLiteral("get"))->click();
    waitFor(5000, [&] { return !toasts->shown.empty(); });
    ASSERT_EQ(server.http().requestsTo("/api/weather").size(), 1u);
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_TRUE(toasts->shown.front().text.contains(QStringLiteral("busy"))) << toasts->shown.front().text.toStdString();
    EXPECT_EQ(common->lastWeather().value(), std::nullopt);
}

TEST_F(LocationDemoTest, Looks) {
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("baidu_map_home"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("百度地图"), QStringLiteral("打开"))->click();
        waitFor(200);
        look.grab(&window);
        look.showsTexts({S::current()->devBaiduMapTitle(), S::current()->devSeriesLocation()});
        look.nothingClipped();
    });
    // The weather row with a weather of the server's form.
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    common->lastWeather().set(CommonResponseWeather::fromMap(nlohmann::ordered_json{
        {"updateTime", "2026-03-01T10:00+08:00"}, {"country", "中国"}, {"location", "39.91,116.40"}, {"text", "多云"},
        {"icon", "101"}, {"temperature", "24"}, {"windDirection", "北风"}, {"windScale", "2"}, {"windSpeed", "9"},
        {"humidity", "50"}, {"dew", "18"}, {"pressure", "1012"}}));
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page_weather"), [&](Look& look) {
        S::provide(root, S::load(QLocale(LocaleMessages::currentCode())));
        root->rebuild();
        backToToolbox();
        waitFor(200);
        // The page's own scroll area (the weather line scrolls too).
        auto* area = qobject_cast<QScrollArea*>(toolbox()->body());
        if (area == nullptr) {
            area = toolbox()->body()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        }
        if (area != nullptr) {
            area->ensureWidgetVisible(toolbox()->findChild<QWidget*>(QStringLiteral("weatherView")));
        }
        waitFor(100);
        look.grab(&window);
        look.showsTexts({QStringLiteral("多云"), QStringLiteral("北风")});
        look.nothingClipped();
    });
    BaiduLocationUtil::onLocatingCallback(fixIn(QStringLiteral("北京市"), QStringLiteral("2026-03-01 10:00:00")));
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("series_location_page"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        openSeriesPage();
        waitFor(200);
        look.grab(&window);
        look.showsTexts({S::current()->devSeriesLocation(), S::current()->devLocationStart(),
                         S::current()->devLocationStop(), QStringLiteral("北京市")});
        look.nothingClipped();
    });
}

TEST(HelloShimmerTest, FadesAndSlidesInEachTurnAndRunsOnlyWhileShown) {
    QWidget holder;
    auto* hello = new HelloShimmer(QStringLiteral("Hello World"), &holder);
    EXPECT_EQ(hello->loop()->periodMs(), 1200);
    EXPECT_FALSE(hello->loop()->isRunning());
    holder.show();
    EXPECT_TRUE(hello->loop()->isRunning());
    // A turn starts invisible and below its place and ends in place, fully shown.
    EXPECT_DOUBLE_EQ(hello->opacityAt(0), 0);
    EXPECT_GT(hello->offsetAt(0), 0);
    EXPECT_NEAR(hello->opacityAt(0.999), 1, 1e-3);
    EXPECT_NEAR(hello->offsetAt(0.999), 0, 0.1);
    holder.hide();
    EXPECT_FALSE(hello->loop()->isRunning());
}
