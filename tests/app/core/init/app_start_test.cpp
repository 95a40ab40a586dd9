#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/chat_charge_parser.h"
#include "app/core/controller/common_controller.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/core/data_manager/charge_icon_catalogue.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_services.h"
#include "app/core/init/app_start.h"
#include "app/core/network_api/user/user_api.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/core/provider/remote_reload.h"
#include "app/core/init/assets_lib.h"
#include "app/core/init/my_app.h"
#include "app/core/init/serializer_types.h"
#include "app/core/init/signed_out_guard.h"
#include "app/core/init/startup_error_view.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/mine/download_app_page.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/start/state_store.h"
#include "common/ui/web_view/web_view_main.h"
#include "app/page/splash/splash_page.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/utils/config/app_env.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/file_logger.h"
#include "common/utils/logger/log.h"
#include "common/utils/media/image_util.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/start/state_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/theme/app_theme.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/server/loopback_server.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLabel>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Every step of the wiring in its binding order, whether built yet or not.
const QStringList wiringOrder = {
    "NetworkConstants",       "XHttp.init",        "RouteMap",           "SerializerUtil",
    "AssetsLib",              "SocialShareUtil.init", "StorageUtil.openListAsync", "UserApi",
    "UserController",         "UserController.register", "AppTheme",     "CommonApi",
    "CommonController",       "AppMainTabStatus",  "ChatRoomDataManager", "ChatMessageDataManager",
    "FamilyApi",              "ChargeCategoryApi", "ChargeOverviewApi",  "FamilyController",
    "ChatApi",                "SSEConnectionController", "ChatController",     "AppLifecycleWatcher",
    "ChargeCategoryController", "VerifyCodeController",
};

// The types answers are read into, in their fixed order.
const QStringList serializerOrder = {
    "String", "UserResponseLoginByPhone", "UserResponseLoginByPassword", "UserResponseProfile",
    "FamilyResponseCreate", "FamilyResponseDetail", "FamilyResponseJoinMemberList", "FamilyResponseMemberAdd",
    "FamilyResponseMember", "CommonResponseIconList", "CommonResponseIconKind", "CommonResponseIconItem",
    "CommonResponseImageUpload", "CommonResponseMediaVOItem", "CommonResponseVideoUpload", "CommonResponseWeather",
    "ChatResponseList", "ChatResponseSend", "ChatResponseSendAccoutingItem", "ChatResponseSendLoadData",
    "ChatResponseLoadStatusDelete", "ChatResponseLoadStatusFamilyChanged", "ChatResponseLoadStatusCategoryChanged",
    "ChatInputStateData", "ChatInputCategoryShortcutData", "SseResponseMessageNew", "ChatRoom", "ChatRoomCounter",
    "ChatMember", "ChatMessageItem", "ChatMessageCacheList", "ChatMessageChargeItem", "ChargeResponseCategoryItem",
    "ChargeResponseCategoryList", "ChargeOverviewResponseStatistics", "ChargeOverviewResponseCharts",
    "ChargeOverviewResponseChartsDay", "ChargeOverviewResponseChartsCategory", "ChargeOverviewResponseChartsMember",
    "ChargeOverviewResponseChartsTextField", "ChargeOverviewResponseChartsLocation",
    "ChargeResponseCategoryTemplateList", "ChargeResponseCategoryTemplateListSubItem", "ChargeResponseCategoryAdd",
    "ChargeGlobalOption", "StatisticsFilterData", "FamilyResponseSettingResouces", "FamilyResponseCoverImageList",
    "FamilyResponseAnimationList", "UserResponseInviteInfo", "UserResponseInviteCode",
    "FamilyResponseMemberInvitedRecord", "FamilyResponseMemberInvitingMessage", "MessageResponseGroupMessages",
    "MessageResponseGroupMessagesListDatas", "LocationResult", "ChargeShareInOutBalance",
};

// Whether `part` appears in `whole` in the same order (gaps allowed).
bool isInOrder(const QStringList& part, const QStringList& whole) {
    qsizetype at = 0;
    for (const QString& name : part) {
        at = whole.indexOf(name, at);
        if (at < 0) {
            return false;
        }
        ++at;
    }
    return true;
}

QCoro::Task<void> finishAfter(int ms, QStringList* order, QString name) {
    co_await Clock::delay(ms);
    if (order != nullptr) {
        *order << name;
    }
}

QCoro::Task<void> countCall(int* calls) {
    ++*calls;
    co_return;
}

QCoro::Task<void> failWith(QString text) {
    co_await Clock::delay(1);
    throw std::runtime_error(text.toStdString());
}

QCoro::Task<void> openRoute(QString name, RouteParameters parameters) {
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    co_await RouteMapBase::instance()->toNamed(std::move(name), std::move(options));
}

class AppStartTest : public ::testing::Test {
protected:
    // One clock for the suite: the storage keeps its commit timer from one test to the next.
    static void SetUpTestSuite() { fakeClock = new FakeClock; }
    static void TearDownTestSuite() {
        StorageUtil::shutdown();
        SharedPreferenceUtils::close();
        delete fakeClock;
    }

    void SetUp() override {
        window.resize(1000, 700);
        window.show();
        // Consent given in this run: the sign-in page opens no dialog over the stack.
        PrivacyUtils::isAgreePrivacy().set(true);
        // Loading the user's data is the chat controller's (tested with it); here it ends at once
        // unless a test scripts it.
        start->controllers().loadUserData = []() -> QCoro::Task<void> { co_return; };
    }

    void TearDown() override {
        PrivacyUtils::isAgreePrivacy().set(false);
        start.reset();
        routes.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the application in the window with the stored profile signed in or not, and runs
    // start-up until the root shows the splash. Gives the clock's time the splash wait began.
    qint64 startApp(bool signedIn = false) {
        storeProfile(signedIn);
        start->appStart(&window);
        QElapsedTimer waited;
        waited.start();
        while (start->root() == nullptr && waited.elapsed() < 5000 && !initFailed()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        // From here on the test's presenter, over what start-up registered.
        ServiceRegistry::instance().put<ToastPresenter>(toasts);
        return clock.elapsedMs();
    }

    bool initFailed() const { return window.findChild<StartupErrorView*>() != nullptr; }

    static void storeProfile(bool signedIn) {
        SharedPreferenceUtils::close();
        runTask(SharedPreferenceUtils::init());
        // A complete session: id, sign-in time stamp and token (kept by the credential store).
        const QVariantMap session{{QStringLiteral("userId"), 7},
                                  {QStringLiteral("token"), QStringLiteral("tok-7")},
                                  {QStringLiteral("loginTimestamp"), 1700000000000LL},
                                  {QStringLiteral("isLogined"), true}};
        runTask(SharedPreferenceUtils::saveUserProfileJson(signedIn ? session : QVariantMap{}));
        SharedPreferenceUtils::close();
    }

    static QString route() { return RouteMapBase::currentRouteText(); }
    static AppLifeStage stage() { return AppGlobalVarsBase::instance()->appLifeStage(); }
    PageStack* stack() const { return start->root()->navigator(); }
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
    }

    static FakeClock* fakeClock;
    FakeClock& clock = *fakeClock;
    LogScope logs{true};
    ScopedService<CredentialStore> credentials{std::make_shared<FakeCredentialStore>()};
    ScopedService<AbstractLogger> loggerScope{std::shared_ptr<AbstractLogger>()};
    ScopedService<ToastPresenter> toastScope{std::shared_ptr<ToastPresenter>()};
    std::shared_ptr<RecordingToast> toasts = std::make_shared<RecordingToast>();
    // The application itself in the window (a develop run on the desktop would show the device
    // preview around it: its own test says so).
    ScopedService<DevicePreviewUtil::BuildDefine> preview{
        std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{false})};
    std::unique_ptr<RouteMap> routes;
    ScopedService<AppStart::RouteTableMaker> routeMaker{std::make_shared<AppStart::RouteTableMaker>(
        AppStart::RouteTableMaker{[this](const AppContext& context) { routes = std::make_unique<RouteMap>(context); }})};
    QWidget window;
    std::unique_ptr<AppStart> start = std::make_unique<AppStart>();
};

FakeClock* AppStartTest::fakeClock = nullptr;

TEST_F(AppStartTest, RegistersTheServicesInTheirOrder) {
    startApp();
    QStringList logged;
    for (const QString& line : LogScope::lines()) {
        const qsizetype at = line.indexOf(QStringLiteral("d: onAppInit: "));
        if (at >= 0) {
            logged << line.mid(at + 14);
        }
    }
    QStringList table;
    for (const ServiceEntry& entry : appServiceEntries()) {
        table << QString::fromLatin1(entry.name);
    }
    // The log shows every entry of the table, in table order, and the table keeps the binding order.
    EXPECT_EQ(logged, table);
    EXPECT_TRUE(isInOrder(table, wiringOrder)) << table.join(", ").toStdString();
    for (const char* built : {"XHttp.init", "RouteMap", "SerializerUtil", "AssetsLib", "StorageUtil.openListAsync",
                              "UserController", "UserApi", "UserController.register", "AppTheme", "CommonApi",
                              "CommonController", "ChargeCategoryApi", "ChargeCategoryController",
                              "ChatRoomDataManager", "ChatMessageDataManager", "SSEConnectionController"}) {
        EXPECT_TRUE(table.contains(QString::fromLatin1(built))) << built;
    }

    // What the entries made is there for the ones after them.
    EXPECT_EQ(RouteMapBase::instance(), routes.get());
    EXPECT_EQ(AssetsLibBase::instance(), &AssetsLib::instance());
    EXPECT_NE(AppTheme::instance(), nullptr);
    EXPECT_NE(ServiceRegistry::instance().find<CommonController>(), nullptr);
    EXPECT_NE(ServiceRegistry::instance().find<ChargeCategoryController>(), nullptr);
    // The common controller is the application's image-address hook.
    EXPECT_NE(ServiceRegistry::instance().find<MakeImageUriHook>(), nullptr);
    EXPECT_EQ(ServiceRegistry::instance().find<ChargeIconCatalogue>(), ServiceRegistry::instance().find<CommonController>());
    EXPECT_TRUE(StorageUtil::openNames().contains(StorageUtil::kCommonBoxName));
    ASSERT_NE(ServiceRegistry::instance().find<ChatRoomDataManager>(), nullptr);
    EXPECT_EQ(ServiceRegistry::instance().find<ChatRoomDirectory>(),
              static_cast<ChatRoomDirectory*>(ServiceRegistry::instance().find<ChatRoomDataManager>()));
    EXPECT_NE(ServiceRegistry::instance().find<ChatMessageDataManager>(), nullptr);
    EXPECT_NE(ServiceRegistry::instance().find<ChargeIconCatalogue>(), nullptr);
    ASSERT_NE(SerializerUtil::instance(), nullptr);
    EXPECT_EQ(SerializerUtil::instance()->types().front(), std::type_index(typeid(QString)));
    EXPECT_EQ(AppStart::current(), start.get());
    ASSERT_NE(ServiceRegistry::instance().find<SSEConnectionController>(), nullptr);
    EXPECT_EQ(ServiceRegistry::instance().find<SSEConnectionController>()->sseStatus(),
              SSEConnectionStatus::disconnected);
    EXPECT_TRUE(start->controllers().disconnectEventStream);
    EXPECT_NE(ServiceRegistry::instance().find<LocaleModel::ChangedLoader>(), nullptr);
    // The home screen's double tap and network bar reach the chat controller.
    EXPECT_NE(ServiceRegistry::instance().find<NextUnreadScroller>(), nullptr);
    EXPECT_NE(ServiceRegistry::instance().find<RemoteReload>(), nullptr);
    // Sentences typed or spoken in a room are read as charges.
    const auto parsed = ServiceRegistry::instance().find<ChatChargeParser>()->parseCharge(
        QStringLiteral("记账12"), true, TextToChargeInputs{.today = QDate(2024, 3, 1)});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->chargeMoney(), Money(12));
    // The root provides the theme and the language model to the views.
    EXPECT_NE(StateStore::of<AppTheme>(start->root()), nullptr);
    EXPECT_NE(StateStore::of<LocaleModel>(start->root()), nullptr);
    EXPECT_EQ(StateStore::of<AppMainTabStatus>(start->root()), ServiceRegistry::instance().find<AppMainTabStatus>());
    EXPECT_NE(StateStore::of<AppMainTabStatus>(start->root()), nullptr);
}

TEST(SerializerTypes, KeepTheirFixedOrderWithTheTextTypeFirst) {
    QStringList names;
    std::set<std::type_index> types;
    for (const SerializerType& type : appSerializerTypes()) {
        names << type.name;
        types.insert(type.type);
    }
    EXPECT_EQ(serializerOrder.size(), 57);
    EXPECT_EQ(names.size(), 57);
    EXPECT_EQ(names.front(), QStringLiteral("String"));
    EXPECT_TRUE(isInOrder(names, serializerOrder)) << names.join(", ").toStdString();
    EXPECT_EQ(types.size(), std::size_t(names.size()));
}

TEST_F(AppStartTest, WithoutAProfileTheSignInPageFollowsAfter500Ms) {
    const qint64 began = startApp(false);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    EXPECT_EQ(qobject_cast<SplashPage*>(stack()->currentPage()->widget())->isPreview(), false);
    // Nothing to load: the data counts as loaded at once.
    EXPECT_EQ(stage(), AppLifeStage::dataLoaded);
    clock.advance(499);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    clock.advance(1);
    EXPECT_EQ(clock.elapsedMs() - began, 500);
    EXPECT_EQ(route(), QStringLiteral("/login"));
    EXPECT_EQ(stage(), AppLifeStage::gotoLogin);
    EXPECT_EQ(stack()->routes().size(), 1);
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(AppStartTest, SignedInHomeFollowsAtTheFirstCheckAfterTheDataLoaded) {
    start->controllers().loadUserData = [] { return finishAfter(1200, nullptr, {}); };
    startApp(true);
    EXPECT_EQ(stage(), AppLifeStage::dataLoading);
    clock.advance(1199);
    EXPECT_EQ(stage(), AppLifeStage::dataLoading);
    clock.advance(1);
    EXPECT_EQ(stage(), AppLifeStage::dataLoaded);
    // Loaded at 1.2 s: the check at 1.7 s goes on, not the one at 1.1 s.
    clock.advance(499);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    clock.advance(1);
    EXPECT_EQ(route(), QStringLiteral("/home"));
    // The home screen, once made, is the last stage.
    EXPECT_EQ(stage(), AppLifeStage::homeShowed);
}

TEST_F(AppStartTest, AStoredProfileThatCannotBeReadStartsSignedOut) {
    // Written by something else: the stored flag says signed in, the id is no number.
    SharedPreferenceUtils::close();
    runTask(SharedPreferenceUtils::init());
    runTask(SharedPreferenceUtils::saveUserProfileJson({{QStringLiteral("userId"), QStringLiteral("abc")},
                                                        {QStringLiteral("token"), QStringLiteral("tok")},
                                                        {QStringLiteral("loginTimestamp"), 1},
                                                        {QStringLiteral("isLogined"), true}}));
    SharedPreferenceUtils::close();
    start->appStart(&window);
    for (int i = 0; i < 500 && start->root() == nullptr && !initFailed(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_NE(start->root(), nullptr);
    clock.advance(500);
    EXPECT_EQ(route(), QStringLiteral("/login"));
}

TEST_F(AppStartTest, TheSplashGivesUpAtTheFirstCheckAfterTenSeconds) {
    start->controllers().loadUserData = [] { return finishAfter(60000, nullptr, {}); };
    startApp(true);
    clock.advance(10099);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    EXPECT_EQ(stage(), AppLifeStage::dataLoading);
    clock.advance(1);
    // The stored profile alone decides.
    EXPECT_EQ(route(), QStringLiteral("/home"));
    EXPECT_TRUE(LogScope::lines().filter(QStringLiteral("等待初使化超时")).size() == 1);
}

TEST_F(AppStartTest, SignOutClearsUserLedgersAndChatsInOrderThenReturnsToSignIn) {
    QStringList order;
    startApp(true);
    clock.advance(500);
    ASSERT_EQ(route(), QStringLiteral("/home"));
    // The user and family controllers filled their slots at start-up; the steps are replaced here to see
    // their order.
    auto& controllers = start->controllers();
    ASSERT_TRUE(controllers.userLogout);
    ASSERT_TRUE(controllers.familyLogout);
    ASSERT_TRUE(controllers.isUserSignedIn && controllers.isUserSignedIn());
    controllers.userLogout = [&order] { return finishAfter(100, &order, QStringLiteral("user")); };
    controllers.familyLogout = [&order] { order << QStringLiteral("family"); };
    controllers.chatLogout = [&order] { order << QStringLiteral("chat"); };
    // What calls the server stops while the token is still there.
    controllers.stopChatSession = [&order] { order << QStringLiteral("chat stops"); };
    controllers.disconnectEventStream = [&order]() -> QCoro::Task<void> {
        order << QStringLiteral("stream");
        co_return;
    };
    start->makeMainScaffoldKey();

    bool done = false;
    std::optional<bool> answer;
    startGuarded(
        [](AppStart* s, bool* done, std::optional<bool>* answer) -> QCoro::Task<void> {
            *answer = co_await s->doUserLogout();
            *done = true;
        }(start.get(), &done, &answer),
        QStringLiteral("test"));
    // The user's sign-out is awaited, after the chat and its stream have stopped.
    EXPECT_EQ(order, QStringList({"chat stops", "stream"}));
    clock.advance(100);
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    settle();
    EXPECT_EQ(order, QStringList({"chat stops", "stream", "user", "family", "chat"}));
    EXPECT_TRUE(done);
    EXPECT_EQ(answer, std::optional<bool>(true));
    EXPECT_EQ(route(), QStringLiteral("/login"));
    EXPECT_EQ(stage(), AppLifeStage::gotoLogin);
    EXPECT_EQ(start->mainScaffoldKey(), nullptr);
}

TEST(AppStartErrors, OnlyADroppedEventStreamCountsAsHarmless) {
    struct Case {
        const char* text;
        bool harmless;
    };
    const Case cases[] = {
        {"GET http://127.0.0.1/SSE/client/connect: Connection closed before full header was received", true},
        {"/sse/client/connect: connection attempt cancelled", true},
        {"HttpException: Connection closed while receiving data, uri = /sse/client/connect?uid=3", true},
        {"Connection closed before full header was received", false},
        {"/sse/client/connect: timed out", false},
        {"/user/profile: connection closed", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AppStart::isEventStreamDrop(QString::fromUtf8(c.text)), c.harmless) << c.text;
    }
}

TEST_F(AppStartTest, AStreamDropIsCutQuietlyWhileOtherErrorsShowAShortToast) {
    int disconnects = 0;
    startApp();
    // In place of the supervisor start-up registered.
    start->controllers().disconnectEventStream = [&disconnects] { return countCall(&disconnects); };
    startGuarded(failWith(QStringLiteral("GET /sse/client/connect: Connection closed before full header")),
                 QStringLiteral("stream"));
    clock.advance(1);
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(toasts->shown.empty());

    LocaleMessages::setup(QStringLiteral("en"));
    startGuarded(failWith(QStringLiteral("GET /user/profile at /srv/quillbook/db: connection closed")),
                 QStringLiteral("profile"));
    clock.advance(1);
    // Not the stream's: shown, briefly, and the stream is left alone; the raw text is in the log only.
    EXPECT_EQ(disconnects, 1);
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
    EXPECT_FALSE(toasts->shown[0].text.contains(QStringLiteral("/srv/quillbook")));
    EXPECT_FALSE(LogScope::lines().filter(QStringLiteral("/srv/quillbook/db")).isEmpty());
}

TEST_F(AppStartTest, AFailedWiringShowsTheErrorWindowWithTheLogFile) {
    ScopedService<AppStart::RouteTableMaker> broken(std::make_shared<AppStart::RouteTableMaker>(
        AppStart::RouteTableMaker{[](const AppContext&) { throw std::runtime_error("route table broke reading /srv/quillbook/routes"); }}));
    startApp();
    auto* view = window.findChild<StartupErrorView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->logFilePath(), FileLogger::defaultFilePath());
    bool pathShown = false;
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        pathShown = pathShown || label->text() == FileLogger::defaultFilePath();
    }
    EXPECT_TRUE(pathShown);
    // The root never came and nothing after the failed step ran.
    EXPECT_EQ(start->root(), nullptr);
    EXPECT_TRUE(LogScope::lines().filter(QStringLiteral("onAppInit: AppTheme")).isEmpty());
    EXPECT_EQ(stage(), AppLifeStage::initializing);
    EXPECT_FALSE(LogScope::lines().filter(QStringLiteral("route table broke")).isEmpty());
    if (const QString out = qEnvironmentVariable("QB_TEST_OUTPUT"); !out.isEmpty()) {
        QDir().mkpath(out);
        window.grab().save(out + QStringLiteral("/startup_error.png"));
    }
}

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

TEST_F(AppStartTest, SignedOutGuardSendsTheUserToSignInOncePerScreen) {
    startApp(true);
    clock.advance(500);
    ASSERT_EQ(route(), QStringLiteral("/home"));
    QWidget screen;
    EXPECT_TRUE(SignedOutGuard::signedIn(&screen));
    clock.advance(1000);
    EXPECT_TRUE(toasts->shown.empty());

    // Signed out while the screen lives: however often it is rebuilt, one notice and one move.
    runTask(SharedPreferenceUtils::saveUserProfileJson({}));
    S::load(CatalogueLocale{QStringLiteral("en"), std::nullopt, std::nullopt});
    for (int build = 0; build < 3; ++build) {
        EXPECT_FALSE(SignedOutGuard::signedIn(&screen));
    }
    EXPECT_EQ(SignedOutGuard::notice(), QStringLiteral("You must login first."));
    clock.advance(99);
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_EQ(route(), QStringLiteral("/home"));
    clock.advance(1);
    ASSERT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("You must login first.")});
    EXPECT_EQ(toasts->shown[0].milliseconds, 3000);
    EXPECT_EQ(route(), QStringLiteral("/login"));
    EXPECT_EQ(stack()->routes().size(), 1);
    EXPECT_FALSE(SignedOutGuard::signedIn(&screen));
    clock.advance(1000);
    EXPECT_EQ(toasts->shown.size(), 1u);

    // A new screen instance starts afresh.
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
    QWidget another;
    EXPECT_FALSE(SignedOutGuard::signedIn(&another));
    clock.advance(100);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("您需要先注册登录，才能使用本服务"));
    EXPECT_EQ(toasts->shown.size(), 2u);
}

// A call the server refuses for an expired sign-in, whoever made it (here one nobody reports), signs
// the user out once: the user controller announces it, and the shell stops what calls the server and
// returns to the sign-in page alone, without a toast. The loopback server does not know the stored
// token, so it answers every call of the stored sign-in with 10005.
TEST_F(AppStartTest, AnExpiredSignInOnAnyCallReturnsToTheSignInPageOnce) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const QString root = QString::fromStdString(server.rootUrl());
    ScopedService<AppEnv> env(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
    startApp(true);
    clock.advance(500);
    ASSERT_EQ(route(), QStringLiteral("/home"));
    auto& controllers = start->controllers();
    int sessionStops = 0;
    controllers.stopChatSession = [&sessionStops] { ++sessionStops; };

    // Two quiet calls at once.
    auto first = UserApi().userProfileGet();
    auto second = UserApi().userProfileGet();
    EXPECT_TRUE(runTask(std::move(first)).testErrorCode(QStringLiteral("10005")));
    EXPECT_TRUE(runTask(std::move(second)).testErrorCode(QStringLiteral("10005")));
    QElapsedTimer waited;
    waited.start();
    while (route() != QStringLiteral("/login") && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    settle();
    EXPECT_EQ(route(), QStringLiteral("/login"));
    EXPECT_EQ(stack()->routes().size(), 1);
    EXPECT_EQ(sessionStops, 1);
    EXPECT_FALSE(controllers.isUserSignedIn());
    EXPECT_FALSE(SharedPreferenceUtils::isLogined());
    EXPECT_TRUE(toasts->shown.empty());
}

}  // namespace
