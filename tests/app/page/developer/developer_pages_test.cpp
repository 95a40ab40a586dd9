// The developer pages in a develop build: the toolbox's rows lead where they say and its actions
// run offscreen without showing or logging a speech credential; pictures of each page.

#include "app/core/init/app_global_vars.h"
#include "app/core/init/my_app.h"
#include "app/generated/l10n.h"
#include "app/page/developer/local_test_page.h"
#include "app/page/developer/make_screen_shots.h"
#include "app/page/developer/privacy_screen_page.h"
#include "app/page/developer/push_test_page.h"
#include "app/page/user/login_page.h"
#include "app/page/developer/test_pages.h"
#include "app/core/init/privacy_gate.h"
#include "app/page/mine/privacy_lock.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/support/env_scope.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"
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
    void SetUp() override {
        LookGrabs::setUp();
        AppGlobalVars::instance();
        PrivacyUtils::isAgreePrivacy().set(true);
        routes = std::make_unique<RouteMap>();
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
    void backToToolbox() {
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/local_test_page"));
        waitFor(20);
    }

    EnvScope env{QStringLiteral("develop"), QStringLiteral("http://127.0.0.1:9")};
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    LanguageScope language{QStringLiteral("zh")};
    QWidget window;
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
    page->badge()->findChild<QPushButton*>()->click();
    waitFor(50);
    EXPECT_EQ(page->items().at(found + 1), QStringLiteral("新消息"));
    EXPECT_FALSE(page->badge()->isVisible());
    // The found row is on screen.
    const QRect shown = page->list()->viewport()->rect();
    const QPoint at = page->row(found)->mapTo(page->list()->viewport(), QPoint());
    EXPECT_TRUE(shown.contains(at)) << at.y();
    EXPECT_GT(page->list()->verticalScrollBar()->value(), 0);
}

namespace {

// A phone's privacy screen that records what it is asked.
class RecordingPrivacyScreen : public PrivacyScreenService {
public:
    QStringList calls;
    QCoro::Task<bool> enable(int autoLockSeconds) override {
        calls << QStringLiteral("enable %1").arg(autoLockSeconds);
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
    QPointer<PushTestPage> page = qobject_cast<PushTestPage*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->listens());
    page->button(QStringLiteral("addTags"))->click();
    waitFor(20);
    EXPECT_TRUE(page->result().startsWith(QStringLiteral("addTags: ")));
    // A message replaces whatever the field shows.
    eventBus().fireMessage<QString>(XEvent::pushMessage, QStringLiteral("hello from push"));
    waitFor(20);
    EXPECT_EQ(page->result(), QStringLiteral("hello from push"));
    eventBus().fireMessage<QString>(XEvent::pushMessage, QString(150, QLatin1Char('x')));
    waitFor(20);
    EXPECT_EQ(page->result().size(), PushTestPage::kResultMaxLength);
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

TEST_F(DeveloperPagesTest, Looks) {
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page"), [&] {
        S::provide(root, S::load(QLocale(LocaleMessages::currentCode())));
        root->rebuild();
        backToToolbox();
        waitFor(300);
        return window.grab().toImage();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page_end"), [&] {
        root->rebuild();
        backToToolbox();
        waitFor(200);
        if (auto* scroll = toolbox()->body()->findChild<QScrollArea*>()) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        } else if (auto* area = qobject_cast<QScrollArea*>(toolbox()->body())) {
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        }
        waitFor(100);
        return window.grab().toImage();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("privacy_screen_page"), [&] {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("PrivacyScreen"), QStringLiteral("goto"))->click();
        waitFor(200);
        return window.grab().toImage();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("make_screen_shots"), [&] {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QString(), QStringLiteral("make Screen shots"))->click();
        waitFor(300);
        return window.grab().toImage();
    });
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("push_test_page"), [&] {
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("友盟推送"), QStringLiteral("弹出"))->click();
        waitFor(200);
        return window.grab().toImage();
    });
    for (const char* name : {"test_scroll_page", "frag_test_page", "pellam_test_page"}) {
        LookGrabs::everyLook(QStringLiteral("developer"), QString::fromLatin1(name), [&] {
            root->rebuild();
            RouteMapBase::instance()->offAllNamed(QStringLiteral("/setting/") + QString::fromLatin1(name));
            waitFor(200);
            return window.grab().toImage();
        });
    }
}
