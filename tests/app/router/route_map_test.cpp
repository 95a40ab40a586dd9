/*
 * Tests the application's route table by opening its pages in a MyApp root with a page stack. The
 * fixture prepares preferences, global state and consent, then makeRoot builds the RouteMap and
 * the root that shows its pages. A test usually calls offAllNamed to start from a single page,
 * pushes others with open() or a helper, and then reads the route text and the widget on top.
 * Build flavour, parameter reading, address building, the splash and the charge detail dialog are
 * covered this way. Much of this state is shared by the process, so TearDown puts it back in a
 * fixed order.
 */
#include "tests/support/registry_context.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_start.h"
#include "app/core/init/my_app.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/charge_category_routes.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/family/join/join_the_family_page.h"
#include "app/page/family/member/add_family_role_page.h"
#include "app/page/family/member/view_family_role_page.h"
#include "app/page/family/transfer/delete_the_family_page.h"
#include "app/page/family/transfer/transfer_the_family_page.h"
#include "app/page/ledger/add/add_ledger_page.h"
#include "app/page/ledger/add/select_ledger_classification_page.h"
#include "app/page/ledger/settings/chatroom_settings_page.h"
#include "app/page/category_settings/category_editor_pages.h"
#include "app/page/ledger_looks/text_list_editor_page.h"
#include "app/page/chat_statistics/export/chatroom_export_items_page.h"
#include "app/page/chat_statistics/screen/chatroom_deleted_items_page.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/page/home/my_home_page.h"
#include "app/page/mine/mine_page_frame.h"
#include "app/page/splash/splash_page.h"
#include "app/page/user/profile_editor_page.h"
#include "app/page/user/login_page.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/utils/config/flavor_config_util.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/web_view/web_view_main.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/support/env_scope.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QLabel>
#include <QAbstractButton>
#include <QToolButton>

#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one, and not in the unnamed namespace below. Failed comparisons then print
// the text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The application's routes in table order.
const QStringList allRoutes = {
    "/splash",
    "/home",
    "/web",
    "/user/forget_password",
    "/login",
    "/user/profile_editor",
    "/accountNumberSettings",
    "/user/change_password",
    "/user/cancel_account",
    "/user/authentication",
    "/setting/contact",
    "/setting/chargePreference",
    "/setting/frag_test_page",
    "/setting/pellam_test_page",
    "/setting/download",
    "/chatroom",
    "/chatroom/settings",
    "/chatroom/settings/remove_member",
    "/chatroom/settings/classification_settings",
    "/chatroom/settings/todos",
    "/ledger/add_ledger_classification",
    "/chatroom/settings/new_category",
    "/chatroom/settings/edit_category",
    "/chatroom/settings/category_sort",
    "/chatroom/settings/set_cover",
    "/chatroom/settings/chats_background",
    "/chatroom/statistics",
    "/chatroom/deleted",
    "/chatroom/export",
    "/setting/local_test_page",
    "/setting/test_scroll_page",
    "/chatroom/charge/detail",
    "/ledger/add_ledger",
    "/ledger/select_ledger_classification",
    "/ledger/ledger_sort",
    "/chatroom/member_add",
    "/chatroom/member_view",
    "/family/add_join",
    "/family/delete",
    "/family/transfer",
    "/family/chooseRole",
    "/family/text_list_editor",
};

// The names a product build leaves out: allRoutes has 42 entries, and 42 - 4 gives the 38 expected
// there.
const QStringList developerRoutes = {"/setting/frag_test_page", "/setting/pellam_test_page", "/setting/local_test_page",
                                   "/setting/test_scroll_page"};

// Writes the result only when the task finishes, so until then the target keeps the value the
// caller put in it. The target has to outlive the task.
QCoro::Task<void> keep(QCoro::Task<QVariant> task, QVariant* result) {
    *result = co_await std::move(task);
}

// The parameters are taken by value so that they live in the coroutine's frame. It may stay
// suspended while the page is open, long after the caller's temporaries are gone.
QCoro::Task<void> openRoute(QString name, RouteParameters parameters, QVariant arguments) {
    ToNamedOptions options;
    options.parameters = std::move(parameters);
    options.arguments = std::move(arguments);
    co_await RouteMapBase::instance()->toNamed(std::move(name), std::move(options));
}

// A root with its navigator in a window of the host's size, in a develop build, with the route table.
class RouteMapTest : public ::testing::Test {
protected:
    // TearDown undoes these steps, and the preferences opened first are closed last. The window
    // gets its size before makeRoot, which copies it to the root; no layout would adjust the root
    // later.
    void SetUp() override {
        runTask(SharedPreferenceUtils::init());
        AppGlobalVars::instance();
        // Consent given in this run: the sign-in page used as the base page opens no dialog over it.
        PrivacyUtils::isAgreePrivacy().set(true);
        window.resize(1280, 720);
        makeRoot();
    }

    // The root goes before the route table whose pages it shows. Objects handed to deleteLater
    // would otherwise wait for an event loop, so they are deleted here while the preferences are
    // still open. Consent is shared by the process and is withdrawn for the next test.
    void TearDown() override {
        PrivacyUtils::isAgreePrivacy().set(false);
        delete root.data();
        routes.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SharedPreferenceUtils::close();
    }

    // Can be called again in a test to build everything for a changed environment. On the first
    // call the root is null and the delete does nothing. The old table is gone before the new one
    // is made, so two never exist together, and the new one is in place before MyApp, which is
    // handed only the window.
    void makeRoot() {
        delete root.data();
        routes.reset();
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
        root = new MyApp(&window);
        root->resize(window.size());
        window.show();
    }

    PageStack* stack() const { return root->navigator(); }
    // The text includes the query, for example
    // "/chatroom/member_add?familyId=3&forChild=0&action=add".
    static QString route() { return RouteMapBase::currentRouteText(); }
    // The current page is the topmost page proper: a dialog route lying above it does not count,
    // as the test of the charge detail sheet shows.
    QWidget* top() const { return stack()->currentPage()->widget(); }
    WebViewMain* webPage() const { return qobject_cast<WebViewMain*>(top()); }

    // Starts the navigation and returns without waiting for the page to close. The tests rely on
    // the new page being on the stack by then and read top() straight away.
    void open(const QString& name, RouteParameters parameters = {}, QVariant arguments = {}) {
        startGuarded(openRoute(name, std::move(parameters), std::move(arguments)), QStringLiteral("open"));
    }

    // The pages speak `language` from now on, as after a language switch.
    void speak(const QString& language) {
        // Both steps are needed: the first switches the current language, the second gives the
        // root a catalogue in that language for its pages to read.
        LanguageScope::switchLanguage(language);
        S::provide(root, S::load(QLocale(language)));
    }

    // The environment, assets and language are declared before the widgets, so they are set up
    // first and restored last, after the window is gone.
    EnvScope env{QStringLiteral("develop"), QStringLiteral("http://127.0.0.1:9")};
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    LanguageScope language{QStringLiteral("zh")};
    QWidget window;
    AppContext routeContext;
    std::unique_ptr<RouteMap> routes;
    // Not an owner: the root is a child of the window. The pointer clears itself when the root is
    // deleted, so deleting through it a second time does nothing.
    QPointer<MyApp> root;
};

// Compares the table with allRoutes, order included, then opens each route in both languages and
// checks which widget is on top. Each branch below claims its routes and continues; a route that
// reaches the end fails, so a new entry in allRoutes also needs a branch or a line in the map of
// class names.
TEST_F(RouteMapTest, EveryRouteOpensItsPageInBothLanguages) {
    QStringList names;
    for (const RoutePage& page : RouteMap::getPages(routeContext)) {
        names << page.name;
    }
    EXPECT_EQ(names, allRoutes);
    // Constructing a RouteMap registers it as the shared instance, which is how code without a
    // reference to it navigates.
    EXPECT_EQ(RouteMapBase::instance(), routes.get());
    EXPECT_EQ(routes->routeNames().localTest, QStringLiteral("/setting/local_test_page"));

    for (const QString& name : allRoutes) {
        // Filled only by the screens whose title is compared, one entry for each language; for the
        // other routes it stays empty and the comparison at the end is skipped.
        QStringList titles;
        for (const char* language : {"zh", "en"}) {
            if (name == QStringLiteral("/family/chooseRole") ||
                name == QStringLiteral("/chatroom/settings/remove_member")) {
                continue;  // without the arguments, or the ledger's manager, it goes back at once
            }
            speak(QString::fromLatin1(language));
            // The splash opened as the developer page's preview: it only shows itself.
            routes->offAllNamed(name, name == QStringLiteral("/splash")
                                          ? QVariant(QVariantMap{{QStringLiteral("isDebug"), 1}})
                                          : QVariant());
            // Fatal, because after a failed navigation the checks below would look at the page of
            // the route before.
            ASSERT_EQ(route(), name);
            if (name == QStringLiteral("/splash")) {
                auto* splash = qobject_cast<SplashPage*>(top());
                ASSERT_NE(splash, nullptr);
                EXPECT_TRUE(splash->isPreview());
                continue;
            }
            if (name == QStringLiteral("/login")) {
                EXPECT_NE(qobject_cast<LoginPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/home")) {
                EXPECT_NE(qobject_cast<MyHomePage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/chatroom")) {
                EXPECT_NE(dynamic_cast<ChatRoomPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/chatroom/charge/detail")) {
                EXPECT_NE(qobject_cast<ChargeDetailsPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/chatroom/statistics")) {
                EXPECT_NE(qobject_cast<ChatroomStatisticsPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/chatroom/member_add")) {
                EXPECT_NE(qobject_cast<AddFamilyRolePage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/chatroom/member_view")) {
                EXPECT_NE(qobject_cast<ViewFamilyRolePage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/family/transfer")) {
                EXPECT_NE(qobject_cast<TransferTheFamilyPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/family/delete")) {
                EXPECT_NE(qobject_cast<DeleteTheFamilyPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/family/add_join")) {
                EXPECT_NE(qobject_cast<JoinTheFamilyPage*>(top()), nullptr);
                continue;
            }
            // Screens of their own, by class.
            static const QMap<QString, QString> screens = {
                {QStringLiteral("/chatroom/settings/classification_settings"), QStringLiteral("ClassificationSettingsPage")},
                {QStringLiteral("/ledger/add_ledger_classification"), QStringLiteral("AddLedgerClassificationPage")},
                {QStringLiteral("/chatroom/settings/new_category"), QStringLiteral("NewCategoryPage")},
                {QStringLiteral("/chatroom/settings/edit_category"), QStringLiteral("EditCategoryPage")},
                {QStringLiteral("/chatroom/settings/category_sort"), QStringLiteral("CategorySortPage")},
                {QStringLiteral("/ledger/ledger_sort"), QStringLiteral("LedgerSortPage")},
                {QStringLiteral("/setting/local_test_page"), QStringLiteral("LocalTestPage")},
                {QStringLiteral("/setting/frag_test_page"), QStringLiteral("FragTestPage")},
                {QStringLiteral("/setting/pellam_test_page"), QStringLiteral("PellamTestPage")},
                {QStringLiteral("/setting/test_scroll_page"), QStringLiteral("TestScrollPage")},
                {QStringLiteral("/setting/contact"), QStringLiteral("ContactPage")},
                {QStringLiteral("/chatroom/settings/todos"), QStringLiteral("ChargeTodosPage")},
                {QStringLiteral("/chatroom/settings/set_cover"), QStringLiteral("SetCoverPage")},
                {QStringLiteral("/chatroom/settings/chats_background"), QStringLiteral("ChatsBackgroundPage")},
                {QStringLiteral("/family/text_list_editor"), QStringLiteral("ChargeTextListEditorPage")},
            };
            if (screens.contains(name)) {
                ASSERT_NE(top(), nullptr) << name.toStdString();
                // Compared by meta-object name, so these classes need no header here. className()
                // gives the nearest class with Q_OBJECT, so a page class that loses the macro
                // fails here under its base's name.
                EXPECT_EQ(QString::fromLatin1(top()->metaObject()->className()), screens.value(name));
                continue;
            }
            if (name == QStringLiteral("/chatroom/deleted")) {
                EXPECT_NE(qobject_cast<ChatroomDeletedItemsPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/chatroom/settings")) {
                EXPECT_NE(qobject_cast<ChatroomSettingsPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/ledger/add_ledger")) {
                EXPECT_NE(qobject_cast<AddLedgerPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/ledger/select_ledger_classification")) {
                EXPECT_NE(qobject_cast<SelectLedgerClassificationPage*>(top()), nullptr);
                continue;
            }
            if (name == QStringLiteral("/chatroom/export")) {
                EXPECT_NE(qobject_cast<ChatroomExportItemsPage*>(top()), nullptr);
                continue;
            }
            // The account screens: each opens its own page, titled in the language.
            if (auto* screen = qobject_cast<MinePageFrame*>(top())) {
                screen->rebuild();
                // Widgets replaced in a rebuild can remain children until their deferred deletion
                // runs. Running it now keeps findChild from returning a title in the earlier
                // language.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                auto* title = screen->findChild<QLabel*>(QStringLiteral("appBarTitle"));
                ASSERT_NE(title, nullptr) << name.toStdString();
                titles << title->text();
                continue;
            }
            if (auto* editor = qobject_cast<ProfileEditorPage*>(top())) {
                // Sets the page up again so that its title is read in the language just chosen.
                editor->setUpPage();
                auto* title = editor->findChild<QLabel*>(QStringLiteral("appBarTitle"));
                ASSERT_NE(title, nullptr) << name.toStdString();
                titles << title->text();
                continue;
            }
            // The web page without an address: its title, and nothing handed on.
            if (name == QStringLiteral("/web")) {
                ASSERT_NE(webPage(), nullptr);
                // With no address given the view refuses to load, but it still has to show a
                // title.
                EXPECT_EQ(webPage()->status(), WebViewMain::Status::refused);
                EXPECT_FALSE(webPage()->title().isEmpty());
                continue;
            }
            ADD_FAILURE() << name.toStdString() << " has no screen";
        }
        // Two entries mean that both rounds found a title. Equal ones would mean that the title
        // does not follow the language.
        if (titles.size() == 2) {
            EXPECT_NE(titles[0], titles[1]) << name.toStdString();
        }
    }
    speak(QStringLiteral("zh"));
}

// Each page is built below the root that holds the catalogue, so what it reads in its constructor
// comes from there: opening every route logs no page outside the localization layer.
TEST_F(RouteMapTest, EveryPageIsBuiltInsideTheLocalizationLayer) {
    // Collects the log lines while the scope below lives, so they can be searched once all routes
    // have been opened.
    auto logger = std::make_shared<RecordingLogger>();
    LogScope logs(true, logger);
    speak(QStringLiteral("zh"));
    for (const QString& name : allRoutes) {
        routes->offAllNamed(name, name == QStringLiteral("/splash")
                                      ? QVariant(QVariantMap{{QStringLiteral("isDebug"), 1}})
                                      : QVariant());
        // Lets work queued by the page run, and log, before the next route replaces the page.
        QCoreApplication::processEvents();
    }
    for (const QString& line : logger->texts(LogLevel::error)) {
        // Only this one message counts; other errors that pages log while opening do not fail the
        // test.
        EXPECT_FALSE(line.contains(QStringLiteral("no localization layer"))) << line.toStdString();
    }
}

TEST_F(RouteMapTest, AProductBuildHasNoDeveloperRoutesAndNoBanner) {
    // The develop build comes first as a control: the banner is there and the developer route
    // opens. What is absent later is therefore due to the flavour and not to a wrong name.
    EXPECT_TRUE(FlavorConfigUtil::showsBanner());
    EXPECT_NE(root->findChild<QWidget*>(QStringLiteral("flavorBanner")), nullptr);
    routes->offAllNamed(QStringLiteral("/setting/local_test_page"));
    EXPECT_EQ(route(), QStringLiteral("/setting/local_test_page"));

    // Overrides the fixture's environment until the end of the test body, so it is restored before
    // TearDown runs.
    EnvScope product(QStringLiteral("product"), QStringLiteral("https://api.example.com"));
    // The root and the table from SetUp were made for the develop build; new ones are needed to
    // take up the product environment.
    makeRoot();
    // The build hides the developer entries (the "Test Page" tile) ...
    EXPECT_TRUE(AppEnv::instance().hideDebugConfig());
    EXPECT_FALSE(FlavorConfigUtil::showsBanner());
    EXPECT_EQ(root->findChild<QWidget*>(QStringLiteral("flavorBanner")), nullptr);
    // ... and its table has no developer pages: a route that names one opens nothing.
    QStringList names;
    for (const RoutePage& page : RouteMap::getPages(routeContext)) {
        names << page.name;
    }
    EXPECT_EQ(names.size(), 38);
    for (const QString& name : developerRoutes) {
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        // Each round starts from the sign-in page alone. Replacing the whole stack and pushing on
        // top are then both tried, and neither may change the route or the stack of one page.
        routes->offAllNamed(QStringLiteral("/login"));
        routes->offAllNamed(name);
        open(name);
        EXPECT_EQ(route(), QStringLiteral("/login")) << name.toStdString();
        EXPECT_EQ(stack()->routes().size(), 1);
    }
}

TEST_F(RouteMapTest, ScreensReadTheQueryBeforeTheArgumentMapAndConvertValues) {
    routes->offAllNamed(QStringLiteral("/login"));
    // familyId is given twice to show which one wins: the parameter 7, not 99 from the map. name
    // and type are only in the map. Values are converted on the way: the text "7" becomes a
    // number, "edit" becomes OperationEnum::edit and the type "2" becomes
    // FamilyMemberType::family.
    open(QStringLiteral("/chatroom/member_add"),
         {{QStringLiteral("familyId"), QStringLiteral("7")},
          {QStringLiteral("forChild"), QStringLiteral("true")},
          {QStringLiteral("memId"), 12},
          {QStringLiteral("action"), QStringLiteral("edit")}},
         QVariantMap{{QStringLiteral("familyId"), 99}, {QStringLiteral("name"), QStringLiteral("Ann")},
                     {QStringLiteral("type"), QStringLiteral("2")}});
    auto* editor = qobject_cast<AddFamilyRolePage*>(top());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->familyId(), 7);
    EXPECT_EQ(editor->memId(), 12);
    EXPECT_EQ(editor->action(), OperationEnum::edit);
    EXPECT_EQ(editor->name().text(), QStringLiteral("Ann"));
    // No birthday was passed in either place, so the field stays empty and gets no default.
    EXPECT_TRUE(editor->birthday().text().isEmpty());
    EXPECT_EQ(editor->type(), FamilyMemberType::family);

    // Keys passed only in the argument map ignore the query.
    open(QStringLiteral("/web"), {{QStringLiteral("title"), QStringLiteral("query")}},
         QVariantMap{{QStringLiteral("title"), QStringLiteral("我们家")}, {QStringLiteral("url"), QStringLiteral("3")}});
    ASSERT_NE(webPage(), nullptr);
    EXPECT_EQ(webPage()->title(), QStringLiteral("我们家"));
    EXPECT_EQ(webPage()->url(), QStringLiteral("3"));
    // A flag of "1" reads as true, "0" as false; an empty one as nothing true.
    open(QStringLiteral("/chatroom/settings/todos"), {{QStringLiteral("forSelect"), QStringLiteral("1")}});
    auto* todos = qobject_cast<ChargeTextListEditorPage*>(top());
    ASSERT_NE(todos, nullptr);
    EXPECT_TRUE(todos->args().forSelect);
    open(QStringLiteral("/chatroom/settings/todos"), {{QStringLiteral("forSelect"), QStringLiteral("0")}});
    // Read again because the second open puts another page on top; the old pointer would still
    // mean the page opened with "1".
    todos = qobject_cast<ChargeTextListEditorPage*>(top());
    ASSERT_NE(todos, nullptr);
    EXPECT_FALSE(todos->args().forSelect);
}

TEST_F(RouteMapTest, HelpersOpenTheirScreensWithTheParametersTheyRead) {
    routes->offAllNamed(QStringLiteral("/login"));
    struct Case {
        std::function<void()> call;
        QString route;
    };
    // Each route is replaced before it closes; what a helper hands back is not looked at.
    auto startHelper = [](QCoro::Task<QVariant> task) { startGuarded(std::move(task), QStringLiteral("helper")); };
    // A flag is written as 1 or 0, and an argument left out keeps its key with an empty value:
    // gotoChargeProjectSetting(6) ends in "forSelect=&selected=". The detail helper uses its third
    // argument as the id when there is one, so "d1" takes the place of "m9". The order of the keys
    // is fixed, since the whole address is compared as text.
    const Case cases[] = {
        {[&] { startHelper(RouteMap::gotoChargeProjectSetting(5, true, QStringLiteral("Bank"))); },
         "/family/text_list_editor?familyId=5&field=project&forSelect=1&selected=Bank"},
        {[&] { startHelper(RouteMap::gotoChargeShopSetting(5, false)); },
         "/family/text_list_editor?familyId=5&field=shop&forSelect=0&selected="},
        {[&] { startHelper(RouteMap::gotoChargeProjectSetting(6)); },
         "/family/text_list_editor?familyId=6&field=project&forSelect=&selected="},
        {[&] { startHelper(RouteMap::gotoFamilyMemberAdd(3)); }, "/chatroom/member_add?familyId=3&forChild=0&action=add"},
        {[] { RouteMap::gotoChargeDetailPage(QVariant(), QStringLiteral("m9"), std::nullopt, 4); },
         "/chatroom/charge/detail?familyId=4&id=m9&guid=&canGoFilter=1"},
        {[] { RouteMap::gotoChargeDetailPage(QVariant(), QStringLiteral("m9"), QStringLiteral("d1"), 4); },
         "/chatroom/charge/detail?familyId=4&id=d1&guid=&canGoFilter=1"},
        {[] { RouteMap::gotoAddCategory(ChargeKind::expense, 8, QStringLiteral("https://127.0.0.1:9/i.png"), 3,
                                        QStringLiteral("餐饮")); },
         "/chatroom/settings/edit_category?familyId=8&parentId=3&parentName=%E9%A4%90%E9%A5%AE"
         "&parentIconUrl=https%3A%2F%2F127.0.0.1%3A9%2Fi.png&type=expense"},
        // The charge panel's add cell reaches the same route through the registered pages.
        {[] { ChargeCategoryRoutes::instance().gotoAddCategory(ChargeKind::expense, 8, QStringLiteral("https://127.0.0.1:9/i.png"),
                                                              3, QStringLiteral("餐饮")); },
         "/chatroom/settings/edit_category?familyId=8&parentId=3&parentName=%E9%A4%90%E9%A5%AE"
         "&parentIconUrl=https%3A%2F%2F127.0.0.1%3A9%2Fi.png&type=expense"},
    };
    for (const Case& c : cases) {
        // Back to a single page before each call, so that a stack of 2 means the helper pushed
        // exactly one.
        routes->offAllNamed(QStringLiteral("/login"));
        c.call();
        // The address is compared in its encoded form. The two characters of 餐饮 are six UTF-8
        // bytes, %E9%A4%90 and %E9%A5%AE, and the ":" and "/" of the icon address become %3A and
        // %2F.
        EXPECT_EQ(route(), c.route);
        EXPECT_EQ(stack()->routes().size(), 2);
    }
    // The detail page gets the message in the argument map.
    routes->offAllNamed(QStringLiteral("/login"));
    RouteMap::gotoChargeDetailPage(QVariantMap{{QStringLiteral("guid"), QStringLiteral("g1")}}, QStringLiteral("m9"));
    // The caller did not ask for canGoFilter; the helper adds it to the map beside the message.
    EXPECT_EQ(stack()->currentPage()->arguments().toMap().value(QStringLiteral("canGoFilter")), QVariant(1));
    EXPECT_EQ(stack()->currentPage()->arguments().toMap().value(QStringLiteral("message")).toMap().value(
                  QStringLiteral("guid")),
              QVariant(QStringLiteral("g1")));

    // A category of the expense tree below its parent.
    routes->offAllNamed(QStringLiteral("/login"));
    const ChargeResponseCategoryItem parent([](auto& b) {
        b.categoryId() = 30;
        b.categoryName() = QStringLiteral("餐饮");
        b.iconUrl() = QStringLiteral("https://127.0.0.1:9/p.png");
        b.type() = 2;
    });
    const ChargeResponseCategoryItem category([](auto& b) {
        b.categoryId() = 31;
        b.categoryName() = QStringLiteral("早餐");
        b.iconId() = 4;
        b.type() = 2;
    });
    // Held in the charge panel's grid, the category opens its editor through the registered pages.
    ChargeCategoryRoutes::instance().gotoEditCategory(category, 8, parent);
    auto* editor = qobject_cast<EditCategoryPage*>(top());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->args().familyId, 8);
    // 31 is the id of the category itself; 30 would mean that the parent had been opened for
    // editing.
    EXPECT_EQ(editor->args().categoryId, 31);
    EXPECT_EQ(editor->args().categoryName, QStringLiteral("早餐"));
}

TEST_F(RouteMapTest, TheWebPageGoesBackWithItsAppBar) {
    routes->offAllNamed(QStringLiteral("/web"));
    ASSERT_NE(webPage(), nullptr);
    // Kept to compare by identity: the route text alone cannot tell a page that was kept from one
    // built anew.
    QWidget* first = webPage();
    // Another page of the same route (another query): pushed over the first; its back button
    // returns to it.
    open(QStringLiteral("/web"), {{QStringLiteral("title"), QStringLiteral("second")}});
    ASSERT_NE(webPage(), nullptr);
    ASSERT_NE(webPage(), first);
    auto* backButton = webPage()->findChild<QAbstractButton*>(QStringLiteral("backButton"));
    ASSERT_NE(backButton, nullptr);
    // isVisibleTo asks whether the button would show if the page did, so the answer does not
    // depend on the state of the window.
    EXPECT_TRUE(backButton->isVisibleTo(webPage()));
    backButton->click();
    // Lets anything the click queued finish before the route is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(route(), QStringLiteral("/web"));
    // The same widget has to come back, so the first page stayed alive under the second with its
    // state.
    EXPECT_EQ(top(), first);
}

TEST(SplashPage, ThePictureSitsAtTheBottomCentreScaledToFit) {
    // The scale is the smaller of the two ratios. For 1600 x 900 it is 900 / 1200 = 0.75, giving
    // 900 x 900 at x = (1600 - 900) / 2 = 350. For 375 x 812 it is 375 / 1200, giving 375 x 375 at
    // y = 812 - 375 = 437. A picture without a size gives an empty rectangle.
    EXPECT_EQ(SplashPage::pictureRect(QSize(1600, 900), QSize(1200, 1200)), QRect(350, 0, 900, 900));
    EXPECT_EQ(SplashPage::pictureRect(QSize(375, 812), QSize(1200, 1200)), QRect(0, 437, 375, 375));
    EXPECT_TRUE(SplashPage::pictureRect(QSize(375, 812), QSize()).isEmpty());
}

TEST_F(RouteMapTest, TheSplashPreviewNeitherChangesTheStageNorNavigates) {
    // Sets a known stage first, so that a splash starting up for real would show as a change.
    AppGlobalVars::instance().changeAppLifeStage(AppLifeStage::homeShowed);
    // The value is 0 here and 1 in the other tests, and both give a preview: passing the key is
    // enough.
    routes->offAllNamed(QStringLiteral("/splash"), QVariantMap{{QStringLiteral("isDebug"), 0}});
    EXPECT_TRUE(qobject_cast<SplashPage*>(top())->isPreview());
    EXPECT_EQ(AppGlobalVarsBase::instance()->appLifeStage(), AppLifeStage::homeShowed);
    EXPECT_EQ(route(), QStringLiteral("/splash"));
}

// Pictures of the splash and of the web page for a person to look at; the colours checked here.
TEST_F(RouteMapTest, Screenshots) {
    const QString out = qEnvironmentVariable("QB_TEST_OUTPUT", QDir::tempPath());
    QDir().mkpath(out);
    auto theme = AppTheme::install(materialColors().front(), ThemeMode::light);
    // The pointer away from the window: no hover looks in the pictures.
    QCursor::setPos(4000, 4000);
    window.resize(1280, 720);
    root->resize(window.size());
    for (const auto mode : {ThemeMode::light, ThemeMode::dark}) {
        theme->changeThemeMode(mode);
        QCoreApplication::processEvents();
        const QString suffix = mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");

        routes->offAllNamed(QStringLiteral("/splash"), QVariantMap{{QStringLiteral("isDebug"), 1}});
        QCoreApplication::processEvents();
        stack()->finishTransition();
        const QImage splash = window.grab().toImage();
        splash.save(out + QStringLiteral("/splash_%1.png").arg(suffix));
        // The gradient's top and bottom colours, within a step of the blend.
        const auto near = [](const QColor& a, QRgb b) {
            // Each channel may be off by 2, because the first and last rows of a gradient need not
            // hit its end colours exactly.
            return std::abs(a.red() - qRed(b)) <= 2 && std::abs(a.green() - qGreen(b)) <= 2 &&
                   std::abs(a.blue() - qBlue(b)) <= 2;
        };
        // Sampled near the left and right edges, where the gradient itself shows and not the
        // picture in the bottom centre.
        EXPECT_TRUE(near(splash.pixelColor(5, 0), SplashPage::gradientTop));
        EXPECT_TRUE(near(splash.pixelColor(1275, splash.height() - 1), SplashPage::gradientBottom));

        for (const char* language : {"zh", "en"}) {
            speak(QString::fromLatin1(language));
            routes->offAllNamed(QStringLiteral("/login"));
            open(QStringLiteral("/web"), {}, QVariantMap{{QStringLiteral("title"), QStringLiteral("我们家")}});
            root->rebuild();
            QCoreApplication::processEvents();
            // The picture of the page in place, not of its slide in.
            stack()->finishTransition();
            const QImage page = window.grab().toImage();
            page.save(out + QStringLiteral("/web_page_%1_%2.png").arg(QString::fromLatin1(language), suffix));
            // The grey page under the app bar.
            EXPECT_EQ(page.pixelColor(5, 200).rgb(), theme->c_bg_grayF2().rgb());
        }
    }
    theme->changeThemeMode(ThemeMode::system);
    speak(QStringLiteral("zh"));
}

}  // namespace

namespace {

TEST_F(RouteMapTest, TheChargeDetailSheetIsACentredDialogOnTheDesktop) {
    {
        routes->offAllNamed(QStringLiteral("/login"));
        // A marker value: it stays until the dialog closes, so the check further down shows that
        // the closing value really arrived.
        QVariant result(QStringLiteral("pending"));
        // The task writes into result from outside this scope's control, so the dialog has to be
        // closed before the block ends, as back() does below.
        startGuarded(keep(RouteMap::showChargeDetailBottomDialog(registryContext(), QVariantMap{{QStringLiteral("guid"), QStringLiteral("g1")}}),
                          &result),
                     QStringLiteral("sheet"));
        ASSERT_EQ(stack()->routes().size(), 2);
        PageRoute* sheet = stack()->top();
        EXPECT_EQ(sheet->kind(), RouteKind::dialog);
        // The page below stays the current page; the sheet shows the message's detail in the sheet form.
        EXPECT_EQ(route(), QStringLiteral("/login"));
        // Pending events run first, so that the layout has settled before the size and position
        // are read.
        QCoreApplication::processEvents();
        auto* detail = sheet->widget()->findChild<ChargeDetailsPage*>();
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->message()->guid(), QStringLiteral("g1"));
        // The sheet turns the filter off, whereas gotoChargeDetailPage passes canGoFilter as 1 for
        // the full page.
        EXPECT_FALSE(detail->canGoFilter());
        // The sheet's rectangle in the stack's coordinates, so that it can be compared with the
        // stack's own size.
        const QRect box(sheet->widget()->mapTo(stack(), QPoint(0, 0)), sheet->widget()->size());
        // The extra 1 allows for rounding, as the product is cut to a whole number.
        EXPECT_LE(box.height(), int(stack()->height() * RouteMap::chargeDetailSheetRate) + 1);
        // QRect::center() rounds down, so one pixel is allowed. A box 600 wide at x = 340 in a
        // stack 1280 wide has its centre at (340 + 939) / 2 = 639, against 640.
        EXPECT_NEAR(box.center().x(), stack()->width() / 2, 1);
        runTask(routes->back(QStringLiteral("closed")));
        QCoreApplication::processEvents();
        EXPECT_EQ(result, QVariant(QStringLiteral("closed")));
        EXPECT_EQ(stack()->routes().size(), 1);
    }
    // A message that does not read opens nothing.
    QVariant nothing(QStringLiteral("pending"));
    // The number 5 is no message map. The task has to finish within this call, since no events run
    // before the check: an invalid QVariant replaces the marker, and the stack still holds only
    // the sign-in page.
    startGuarded(keep(RouteMap::showChargeDetailBottomDialog(registryContext(), QVariant(5)), &nothing), QStringLiteral("sheet"));
    EXPECT_EQ(nothing, QVariant());
    EXPECT_EQ(stack()->routes().size(), 1);
}

}  // namespace
