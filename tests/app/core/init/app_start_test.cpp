// Start-up: the services wired in their order, the splash and the page after it, signing out, the
// errors start-up meets, and the sign-outs the core announces.

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/chat_charge_parser.h"
#include "app/core/controller/common_controller.h"
#include "app/core/controller/sse_connection_controller.h"
#include "app/core/data_manager/charge_icon_catalogue.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/init/app_services.h"
#include "app/core/init/assets_lib.h"
#include "app/core/init/my_app.h"
#include "app/core/init/serializer_types.h"
#include "app/core/init/signed_out_guard.h"
#include "app/core/network_api/user/user_api.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/core/provider/remote_reload.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/splash/splash_page.h"
#include "common/ui/start/state_store.h"
#include "common/utils/config/app_env.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/file_logger.h"
#include "common/utils/media/image_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "tests/app/core/init/app_start_fixture.h"
#include "tests/server/loopback_server.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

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
    // The search position only moves forward, so each name has to be found after the match of the
    // one before it. With a whole of A, B, C, the part A, C matches at 0 and 2. The part C, A
    // fails, because the search for A begins at 3, past the end. An empty part counts as in order,
    // so callers that need certain names must check for them separately.
    qsizetype at = 0;
    for (const QString& name : part) {
        at = whole.indexOf(name, at);
        if (at < 0) {
            return false;
        }
        // Stepping past the match keeps one entry of whole from serving twice: a name listed twice
        // in part needs two entries in whole.
        ++at;
    }
    return true;
}

// The name is taken by value so that the coroutine keeps its own copy across the wait. The list is
// only pointed to, so it must outlive the task. A null list turns this into a plain delay, which
// is how the loading tests use it.
QCoro::Task<void> finishAfter(int ms, QStringList* order, QString name) {
    co_await Clock::delay(ms);
    if (order != nullptr) {
        *order << name;
    }
}

// The co_return is what makes this a coroutine, so it can fill a slot that expects a task even
// though it waits for nothing.
QCoro::Task<void> countCall(int* calls) {
    ++*calls;
    co_return;
}

// The wait of 1 ms puts the throw after the caller has received the task, so the error surfaces
// when a test advances the clock by 1 and not inside the call that starts it. The text is taken by
// value because it is read only after that wait.
QCoro::Task<void> failWith(QString text) {
    co_await Clock::delay(1);
    throw std::runtime_error(text.toStdString());
}

}  // namespace

// A static member needs one definition outside its class; it stays null until something assigns
// it.
FakeClock* AppStartTest::fakeClock = nullptr;

// Compares three lists: the steps that start-up logged, the table it works through, and the
// binding order written out above. It then looks up what the steps left behind in the registry and
// under the root.
TEST_F(AppStartTest, RegistersTheServicesInTheirOrder) {
    startApp();
    QStringList logged;
    for (const QString& line : LogScope::lines()) {
        const qsizetype at = line.indexOf(QStringLiteral("d: onAppInit: "));
        if (at >= 0) {
            // The searched prefix is 14 characters long, so what is left of the line is the bare
            // entry name.
            logged << line.mid(at + 14);
        }
    }
    QStringList table;
    for (const ServiceEntry& entry : appServiceEntries()) {
        table << QString::fromLatin1(entry.name);
    }
    // The log shows every entry of the table, in table order, and the table keeps the binding order.
    EXPECT_EQ(logged, table);
    // The table may leave out steps of the full order but may not swap any, hence a check with
    // gaps allowed and not an equality.
    EXPECT_TRUE(isInOrder(table, wiringOrder)) << table.join(", ").toStdString();
    // A table with entries missing would still pass the order check, even an empty one, so the
    // entries that must be there are named one by one.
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
    // Two lookups by different types have to lead to one object. Two empty results would also
    // compare equal, which is why the controller is checked for null a few lines above.
    EXPECT_EQ(ServiceRegistry::instance().find<ChargeIconCatalogue>(), ServiceRegistry::instance().find<CommonController>());
    EXPECT_TRUE(StorageUtil::openNames().contains(StorageUtil::kCommonBoxName));
    // Stops the test here if the manager is missing; otherwise both sides of the next comparison
    // would be null and it would pass. The cast there compares addresses as the directory type,
    // since a base part need not share the address of the whole object.
    ASSERT_NE(ServiceRegistry::instance().find<ChatRoomDataManager>(), nullptr);
    EXPECT_EQ(ServiceRegistry::instance().find<ChatRoomDirectory>(),
              static_cast<ChatRoomDirectory*>(ServiceRegistry::instance().find<ChatRoomDataManager>()));
    EXPECT_NE(ServiceRegistry::instance().find<ChatMessageDataManager>(), nullptr);
    EXPECT_NE(ServiceRegistry::instance().find<ChargeIconCatalogue>(), nullptr);
    ASSERT_NE(SerializerUtil::instance(), nullptr);
    // The text type has to be the first one registered; the serializer test below checks the same
    // for the table of names.
    EXPECT_EQ(SerializerUtil::instance()->types().front(), std::type_index(typeid(QString)));
    EXPECT_EQ(AppStart::current(), start.get());
    ASSERT_NE(ServiceRegistry::instance().find<SSEConnectionController>(), nullptr);
    EXPECT_EQ(ServiceRegistry::instance().find<SSEConnectionController>()->sseStatus(),
              SSEConnectionStatus::disconnected);
    // Checks only that start-up put something callable in the slot; it is not called here.
    EXPECT_TRUE(start->controllers().disconnectEventStream);
    EXPECT_NE(ServiceRegistry::instance().find<LocaleModel::ChangedLoader>(), nullptr);
    // The home screen's double tap and network bar reach the chat controller.
    EXPECT_NE(ServiceRegistry::instance().find<NextUnreadScroller>(), nullptr);
    EXPECT_NE(ServiceRegistry::instance().find<RemoteReload>(), nullptr);
    // Sentences typed or spoken in a room are read as charges.
    const auto parsed = ServiceRegistry::instance().find<ChatChargeParser>()->parseCharge(
        QStringLiteral("记账12"), true, TextToChargeInputs{.today = QDate(2024, 3, 1)});
    // The day is handed in with the sentence, so the result does not depend on when the test runs.
    // The assertion is needed because the next line reads through the result.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->chargeMoney(), Money(12));
    // The root provides the theme and the language model to the views.
    EXPECT_NE(StateStore::of<AppTheme>(start->root()), nullptr);
    EXPECT_NE(StateStore::of<LocaleModel>(start->root()), nullptr);
    EXPECT_EQ(StateStore::of<AppMainTabStatus>(start->root()), ServiceRegistry::instance().find<AppMainTabStatus>());
    // The equality above would also hold for two nulls, so the status is required to exist as
    // well.
    EXPECT_NE(StateStore::of<AppMainTabStatus>(start->root()), nullptr);
}

// Needs neither the fixture nor a started app, because it reads the type table directly.
TEST(SerializerTypes, KeepTheirFixedOrderWithTheTextTypeFirst) {
    QStringList names;
    std::set<std::type_index> types;
    for (const SerializerType& type : appSerializerTypes()) {
        names << type.name;
        // The set drops repeats, so its size equals the number of names at the end only if no type
        // is listed twice under different names.
        types.insert(type.type);
    }
    // Both sizes are pinned because the order check below allows gaps. With 57 names on each side
    // there is no room for a gap, so passing it means that the two lists are identical.
    EXPECT_EQ(serializerOrder.size(), 57);
    EXPECT_EQ(names.size(), 57);
    EXPECT_EQ(names.front(), QStringLiteral("String"));
    EXPECT_TRUE(isInOrder(names, serializerOrder)) << names.join(", ").toStdString();
    EXPECT_EQ(types.size(), std::size_t(names.size()));
}

// Steps to 499 ms and then by 1 more, so a move that comes too early fails as surely as one that
// comes too late.
TEST_F(AppStartTest, WithoutAProfileTheSignInPageFollowsAfter500Ms) {
    const qint64 began = startApp(false);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    EXPECT_EQ(qobject_cast<SplashPage*>(stack()->currentPage()->widget())->isPreview(), false);
    // Nothing to load: the data counts as loaded at once.
    EXPECT_EQ(stage(), AppLifeStage::dataLoaded);
    clock.advance(499);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    clock.advance(1);
    // Measured from the moment startApp returned, as the clock need not stand at zero by then.
    EXPECT_EQ(clock.elapsedMs() - began, 500);
    EXPECT_EQ(route(), QStringLiteral("/login"));
    EXPECT_EQ(stage(), AppLifeStage::gotoLogin);
    // The sign-in page has to replace the splash, not lie on top of it; a second route would let
    // the user go back to the splash.
    EXPECT_EQ(stack()->routes().size(), 1);
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(AppStartTest, SignedInHomeFollowsAtTheFirstCheckAfterTheDataLoaded) {
    // Set before startApp, because loading is already under way when that returns, as the stage
    // check right after it shows.
    start->controllers().loadUserData = [] { return finishAfter(1200, nullptr, {}); };
    startApp(true);
    EXPECT_EQ(stage(), AppLifeStage::dataLoading);
    clock.advance(1199);
    EXPECT_EQ(stage(), AppLifeStage::dataLoading);
    clock.advance(1);
    EXPECT_EQ(stage(), AppLifeStage::dataLoaded);
    // Loaded at 1.2 s: the check at 1.7 s goes on, not the one at 1.1 s.
    clock.advance(499);
    // The clock stands at 1200 + 499 = 1699 ms here. The data has been ready for almost half a
    // second, yet the page changes only at a check.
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
    // Closed again so that start-up meets the storage shut, with the odd profile already in it.
    SharedPreferenceUtils::close();
    start->appStart(&window);
    // Wiring goes on through the event loop, so the loop is turned until the root exists or
    // start-up has failed. The limit of 500 rounds of up to 10 ms, about five seconds, keeps a
    // start-up that never ends from hanging the test.
    for (int i = 0; i < 500 && start->root() == nullptr && !initFailed(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_NE(start->root(), nullptr);
    clock.advance(500);
    // The flag in the stored profile says signed in, so the sign-in page shows that the flag alone
    // is not enough when the id cannot be read.
    EXPECT_EQ(route(), QStringLiteral("/login"));
}

TEST_F(AppStartTest, TheSplashGivesUpAtTheFirstCheckAfterTenSeconds) {
    // Sixty seconds is far beyond the limit, so the splash can only end here by giving up, not
    // because the data arrived.
    start->controllers().loadUserData = [] { return finishAfter(60000, nullptr, {}); };
    startApp(true);
    // The checks come at 500 ms and then every 600 ms: 500 + 15 × 600 = 9500 is still within ten
    // seconds, and 500 + 16 × 600 = 10100 is the first one beyond. Hence the splash still stands
    // at 10099 and is gone 1 ms later.
    clock.advance(10099);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
    EXPECT_EQ(stage(), AppLifeStage::dataLoading);
    clock.advance(1);
    // The stored profile alone decides.
    EXPECT_EQ(route(), QStringLiteral("/home"));
    // Exactly one line: giving up is logged, and not repeated by later checks.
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
    // The slot is tested before it is called, because an empty one cannot be called.
    ASSERT_TRUE(controllers.isUserSignedIn && controllers.isUserSignedIn());
    // Only this step takes time. Its 100 ms open a gap in which the test can see what ran before
    // it and what waits for it.
    controllers.userLogout = [&order] { return finishAfter(100, &order, QStringLiteral("user")); };
    controllers.familyLogout = [&order] { order << QStringLiteral("family"); };
    controllers.chatLogout = [&order] { order << QStringLiteral("chat"); };
    // What calls the server stops while the token is still there.
    controllers.stopChatSession = [&order] { order << QStringLiteral("chat stops"); };
    controllers.disconnectEventStream = [&order]() -> QCoro::Task<void> {
        order << QStringLiteral("stream");
        co_return;
    };
    // Made here so that the null check at the end proves that signing out dropped the key, and not
    // that there never was one.
    start->makeMainScaffoldKey();

    bool done = false;
    std::optional<bool> answer;
    // The lambda captures nothing and gets its pointers as arguments. Captures live in the lambda
    // object, which is gone at the end of this statement, while arguments are copied into the
    // coroutine and survive its waits. What they point to belongs to the test, so the sign-out has
    // to finish before the test returns.
    startGuarded(
        [](AppStart* s, bool* done, std::optional<bool>* answer) -> QCoro::Task<void> {
            *answer = co_await s->doUserLogout();
            *done = true;
        }(start.get(), &done, &answer),
        QStringLiteral("test"));
    // The user's sign-out is awaited, after the chat and its stream have stopped.
    EXPECT_EQ(order, QStringList({"chat stops", "stream"}));
    clock.advance(100);
    // Storage writes still pending are carried through first, so that the results below are not
    // read halfway through the sign-out.
    EXPECT_TRUE(runTask(StorageUtil::flushAll()));
    settle();
    EXPECT_EQ(order, QStringList({"chat stops", "stream", "user", "family", "chat"}));
    EXPECT_TRUE(done);
    // The optional tells an answer of false apart from no answer at all.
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
    // A harmless text needs both the stream's connect path, in upper or lower case, and words for
    // a closed or cancelled connection. The last three rows each lack one half: no path, a timeout
    // instead of a close, and another path.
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
    // One millisecond is the delay in failWith, so the error is thrown and handled within this
    // step.
    clock.advance(1);
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(toasts->shown.empty());

    LocaleMessages::setup(QStringLiteral("en"));
    startGuarded(failWith(QStringLiteral("GET /user/profile at /srv/quillbook/db: connection closed")),
                 QStringLiteral("profile"));
    clock.advance(1);
    // Not the stream's: shown, briefly, and the stream is left alone; the raw text is in the log only.
    EXPECT_EQ(disconnects, 1);
    // An assertion and not an expectation, because the lines below read the first toast.
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
    EXPECT_FALSE(toasts->shown[0].text.contains(QStringLiteral("/srv/quillbook")));
    EXPECT_FALSE(LogScope::lines().filter(QStringLiteral("/srv/quillbook/db")).isEmpty());
}

TEST_F(AppStartTest, AFailedWiringShowsTheErrorWindowWithTheLogFile) {
    // Put in place before startApp, because the route table is made while the services are being
    // wired.
    ScopedService<AppStart::RouteTableMaker> broken(std::make_shared<AppStart::RouteTableMaker>(
        AppStart::RouteTableMaker{[](const AppContext&) { throw std::runtime_error("route table broke reading /srv/quillbook/routes"); }}));
    startApp();
    auto* view = window.findChild<StartupErrorView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->logFilePath(), FileLogger::defaultFilePath());
    bool pathShown = false;
    // The path may stand in any label of the view, but it must be the whole text of that label.
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        pathShown = pathShown || label->text() == FileLogger::defaultFilePath();
    }
    EXPECT_TRUE(pathShown);
    // The root never came and nothing after the failed step ran.
    EXPECT_EQ(start->root(), nullptr);
    // The theme comes after the route table in the wiring order, so the missing log line shows
    // that the wiring stopped at the failed step.
    EXPECT_TRUE(LogScope::lines().filter(QStringLiteral("onAppInit: AppTheme")).isEmpty());
    EXPECT_EQ(stage(), AppLifeStage::initializing);
    EXPECT_FALSE(LogScope::lines().filter(QStringLiteral("route table broke")).isEmpty());
    // A picture of the window is kept only if the variable names a folder, which is created if
    // needed. It has no bearing on the outcome of the test.
    if (const QString out = qEnvironmentVariable("QB_TEST_OUTPUT"); !out.isEmpty()) {
        QDir().mkpath(out);
        window.grab().save(out + QStringLiteral("/startup_error.png"));
    }
}

TEST_F(AppStartTest, SignedOutGuardSendsTheUserToSignInOncePerScreen) {
    startApp(true);
    clock.advance(500);
    ASSERT_EQ(route(), QStringLiteral("/home"));
    // The guard is asked about a particular widget, so this one stands for a single screen through
    // all its rebuilds.
    QWidget screen;
    EXPECT_TRUE(SignedOutGuard::signedIn(&screen));
    // A full second passes so that a delayed notice would have had time to show.
    clock.advance(1000);
    EXPECT_TRUE(toasts->shown.empty());

    // Signed out while the screen lives: however often it is rebuilt, one notice and one move.
    runTask(SharedPreferenceUtils::saveUserProfileJson({}));
    S::load(CatalogueLocale{QStringLiteral("en"), std::nullopt, std::nullopt});
    for (int build = 0; build < 3; ++build) {
        EXPECT_FALSE(SignedOutGuard::signedIn(&screen));
    }
    EXPECT_EQ(SignedOutGuard::notice(), QStringLiteral("You must login first."));
    // The notice and the move come together 100 ms after the first refused build: nothing at 99,
    // both at 100. The two rebuilds in between neither add a second notice nor start the wait
    // again.
    clock.advance(99);
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_EQ(route(), QStringLiteral("/home"));
    clock.advance(1);
    ASSERT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("You must login first.")});
    EXPECT_EQ(toasts->shown[0].milliseconds, 3000);
    EXPECT_EQ(route(), QStringLiteral("/login"));
    EXPECT_EQ(stack()->routes().size(), 1);
    // The screen is still told that nobody is signed in, but the second that follows brings no
    // further toast.
    EXPECT_FALSE(SignedOutGuard::signedIn(&screen));
    clock.advance(1000);
    EXPECT_EQ(toasts->shown.size(), 1u);

    // A new screen instance starts afresh.
    S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
    QWidget another;
    EXPECT_FALSE(SignedOutGuard::signedIn(&another));
    clock.advance(100);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("您需要先注册登录，才能使用本服务"));
    // Two in all, one for each screen; a count kept per app would have stopped at one, and one
    // kept per build would have gone higher.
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
    // All calls go to the loopback server, and this has to be arranged before startApp so that
    // start-up already uses it.
    ScopedService<AppEnv> env(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
    startApp(true);
    clock.advance(500);
    ASSERT_EQ(route(), QStringLiteral("/home"));
    auto& controllers = start->controllers();
    int sessionStops = 0;
    // Counts the sign-outs: the shell stops the chat session once in each, so two refused calls
    // must still give 1.
    controllers.stopChatSession = [&sessionStops] { ++sessionStops; };

    // Two quiet calls at once.
    auto first = UserApi().userProfileGet();
    auto second = UserApi().userProfileGet();
    EXPECT_TRUE(runTask(std::move(first)).testErrorCode(QStringLiteral("10005")));
    EXPECT_TRUE(runTask(std::move(second)).testErrorCode(QStringLiteral("10005")));
    // Real time and not the test clock, because the answers come over a real socket. The loop
    // gives up after five seconds, and the route check below then reports the failure.
    QElapsedTimer waited;
    waited.start();
    while (route() != QStringLiteral("/login") && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Gives a second sign-out, if one were under way, the chance to show up before the counts are
    // read.
    settle();
    EXPECT_EQ(route(), QStringLiteral("/login"));
    EXPECT_EQ(stack()->routes().size(), 1);
    EXPECT_EQ(sessionStops, 1);
    EXPECT_FALSE(controllers.isUserSignedIn());
    EXPECT_FALSE(SharedPreferenceUtils::isLogined());
    EXPECT_TRUE(toasts->shown.empty());
}
