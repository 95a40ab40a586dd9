/*
 * Signs a test user in against a local server and sets up the shell in a window, so that a test
 * can open account screens by route and look at the page on top. The constructor runs in a fixed
 * order: server account, preferences, language, user controller, routes, window, login, first
 * page. Tests then navigate through open() or RouteMapBase and let the event loop run with
 * settleMine() or waitMine(), because pages and requests finish asynchronously. Preferences, the
 * token file and the scoped services belong to one test and are released with it.
 */
#pragma once

// The mine tab's account screens against the loopback server: a user signed in by password, the
// start-up shell's page stack on a window, and waits that let the screens settle.

#include "app/core/controller/user_controller.h"
#include "app/core/controller/verify_code_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_start.h"
#include "app/core/init/my_app.h"
#include "app/generated/l10n.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/file_credential_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/registry_context.h"
#include "tests/support/started_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace api_test;

// The same pair is used for the account created on the server and for the login, so the two must
// change together.
inline const std::string kMinePhone = "13900000001";
inline const std::string kMinePassword = "123456";

// Two places hold the language: the scope that switches the locale and the generated texts in S.
// Both are set here so that they agree. Nothing is restored afterwards; a test that speaks another
// language switches back itself.
inline void speakMine(const QString& language) {
    LanguageScope::switchLanguage(language);
    S::load(QLocale(language));
}

// Checks the condition first, so one that already holds costs no waiting. After ten seconds it
// gives up without a failure, and the caller has to check the result.
inline void settleMine(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

// Runs the event loop instead of sleeping, so timers, replies and repaints go on during the wait.
inline void waitMine(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

class AccountPagesTest : public ::testing::Test {
protected:
    AccountPagesTest() {
        // GoogleTest's ASSERT macros can't be used in a constructor, hence EXPECT here: a failed
        // set-up is reported, but the test body still runs.
        EXPECT_TRUE(dir.isValid());
        world.signOut();
        world.server.edit([](qbtest::ServerState& s) { s.addUser(kMinePhone, kMinePassword, "Dan"); });
        // Opened before the controller and the shell are created, so that whatever they read or
        // store goes to this test's temporary folder.
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        AppGlobalVars::instance();
        speakMine(QStringLiteral("zh"));
        PrivacyUtils::isAgreePrivacy().set(true);
        user = std::make_shared<UserController>();
        userScope.emplace(user);
        startScope.emplace(unowned<AppStartBase>(&start));
        start.controllers().userLogout = [this] { return user->logout(); };
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
        window.resize(420, 860);
        root = new MyApp(&window);
        root->resize(window.size());
        window.show();
        EXPECT_TRUE(runTask(user->loginByPassword(q(kMinePhone), q(kMinePassword))));
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/accountNumberSettings"));
        flushEvents();
    }
    ~AccountPagesTest() override {
        // The shell goes first, while the routes, the services and the window are still there.
        // Events left over are then run before the preferences close. `root` is a QPointer, so it
        // turns null and the window doesn't delete the shell a second time.
        delete root.data();
        routes.reset();
        flushEvents();
        PrivacyUtils::isAgreePrivacy().set(false);
        SharedPreferenceUtils::close();
    }

    PageStack* stack() const { return root->navigator(); }
    // Null when the page on top is of another type, so a caller can use it as a test of which page
    // is shown.
    template <typename Page>
    Page* top() const {
        return qobject_cast<Page*>(stack()->currentPage()->widget());
    }
    void open(const QString& route, const QVariant& arguments = {}) {
        ToNamedOptions options;
        options.arguments = arguments;
        // The navigation is started without waiting for its task to end; what is waited for is the
        // route's name on top of the stack.
        startGuarded(RouteMapBase::instance()->toNamed(route, options), route);
        settleMine([&] { return stack()->currentPage()->name() == route; });
    }
    std::vector<RecordedRequest> requestsTo(const std::string& path) { return world.requestsTo(path); }
    // Empty both for a file that can't be opened and for one without content.
    QString tokenInFile() const {
        QFile file(QDir(dir.path()).filePath(QString::fromLatin1(FileCredentialStore::kFileName)));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Members are built in this order and destroyed in reverse. A fake therefore stands before the
    // scope that publishes it, and `user` before `userScope`, so a service is withdrawn before the
    // object behind it goes.
    FakeClock clock;
    QTemporaryDir dir;
    ApiWorld world;
    // No credential store answers here: the token lives in the owner-only file of the data folder.
    std::shared_ptr<FakeCredentialStore> keychain = [] {
        auto store = std::make_shared<FakeCredentialStore>();
        store->available = false;
        return store;
    }();
    ScopedService<CredentialStore> credentials{keychain};
    ScopedService<UserProfileBase> profileBaseScope{std::shared_ptr<UserProfileBase>()};
    ScopedService<UserProfile> profileScope{std::shared_ptr<UserProfile>()};
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    VerifyCodeController codes;
    std::shared_ptr<UserController> user;
    // Optional because the controller doesn't exist until the constructor's body has opened the
    // preferences; emplace() publishes it then.
    std::optional<ScopedService<UserController>> userScope;
    AppStart start;
    std::optional<ScopedService<AppStartBase>> startScope;
    AppContext routeContext;
    std::unique_ptr<RouteMap> routes;
    QWidget window;
    QPointer<MyApp> root;
};
