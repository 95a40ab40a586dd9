/*
 * Puts the sign-in page into a running application for two kinds of test: behaviour tests get a
 * gtest fixture with server and services, picture tests get a lighter scope without the server.
 * Both build the route table and a MyApp in a 420 by 860 window, then open "/login" and flush the
 * events. With consent unset, the consent dialog then lies over the page, so a test answers it
 * before it works the form. The consent flag is reached through static calls and outlives a test,
 * so both destructors set it back to false.
 */
#pragma once

// The sign-in page in the application around it, against the loopback server: the fixture the
// sign-in page's tests share.

#include "tests/support/registry_context.h"
#include "app/core/controller/user_controller.h"
#include "app/core/controller/verify_code_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_start.h"
#include "app/core/init/my_app.h"
#include "app/generated/l10n.h"
#include "app/page/mine/privacy_lock.h"
#include "app/page/user/login_page.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_dialog.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/form/get_code_button.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/views/click_utils.h"
#include "common/ui/views/icon_button_checked_circle.h"
#include "common/utils/config/package_info_util.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/started_task.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace login_test {

using namespace api_test;

inline const std::string kDanPhone = "13900000001";
// Six characters, the shortest length the password check accepts. The password sign-in test
// compares the sent body with a digest of this value, so the two change together.
inline const std::string kDanPassword = "123456";

// Sets the language in two places, LanguageScope and the generated S strings. Calling just one of
// them would leave texts from the other in the earlier language.
inline void speakLogin(const QString& language) {
    LanguageScope::switchLanguage(language);
    S::load(QLocale(language));
}

// Runs the event loop until `done` holds or ten seconds have passed. A timeout isn't reported, so
// callers check the awaited state again afterwards. When `done` holds at once, just the final
// flush runs.
inline void settleLogin(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    flushEvents();
}

// The application around the page: the loopback server, the preferences, the user and code
// controllers, start-up, the route table and the root in a window; "/login" open.
class LoginPageTest : public ::testing::Test {
protected:
    LoginPageTest() {
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // don't compile in a constructor.
        EXPECT_TRUE(dir.isValid());
        world.signOut();
        world.server.edit([](qbtest::ServerState& s) { s.addUser(kDanPhone, kDanPassword, "Dan"); });
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        AppGlobalVars::instance();
        speakLogin(QStringLiteral("zh"));
        // Must come before "/login" opens: the tests count on finding the consent dialog there.
        PrivacyUtils::isAgreePrivacy().set(false);
        ClickUtils::reset();
        user = std::make_shared<UserController>();
        userScope.emplace(user);
        // `start` is a plain member, so the service gets a pointer that must not outlive it. Being
        // declared before `startScope`, it is destroyed after that scope has ended.
        startScope.emplace(unowned<AppStartBase>(&start));
        routeContext = registryContext();
        routes = std::make_unique<RouteMap>(routeContext);
        window.resize(420, 860);
        root = new MyApp(&window);
        root->resize(window.size());
        window.show();
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/login"));
        flushEvents();
    }
    ~LoginPageTest() override {
        // The root goes first, while the routes, the preferences and the services it was built on
        // are still there. Left to its parent `window`, it would be deleted after this body had
        // already taken the routes and preferences away.
        delete root.data();
        routes.reset();
        flushEvents();
        PrivacyUtils::isAgreePrivacy().set(false);
        SharedPreferenceUtils::close();
    }

    PageStack* stack() const { return root->navigator(); }
    // Null when the current page is not the sign-in page, so `fill` and the tests may use it just
    // while "/login" is current. An open consent dialog doesn't change the current page.
    LoginPage* page() const { return qobject_cast<LoginPage*>(stack()->currentPage()->widget()); }
    // The dialog may be the top route's widget itself or lie somewhere inside it. Null means that
    // it is not on top, which the tests read as closed.
    PrivacyDialog* consentDialog() const {
        QWidget* top = stack()->top()->widget();
        if (auto* dialog = qobject_cast<PrivacyDialog*>(top)) {
            return dialog;
        }
        return top != nullptr ? top->findChild<PrivacyDialog*>() : nullptr;
    }
    QStringList routeNames() const {
        QStringList names;
        for (const PageRoute* route : stack()->routes()) {
            names << route->name();
        }
        return names;
    }
    static void tap(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton);
        flushEvents();
    }
    // A failed ASSERT here leaves this method but not the calling test, which goes on with its
    // next line.
    void agree() {
        ASSERT_NE(consentDialog(), nullptr);
        tap(consentDialog()->agreeButton());
        ASSERT_TRUE(PrivacyUtils::isAgreePrivacyValue());
    }
    // Writes to all three texts whatever the mode, so a test can put a bad value in the hidden
    // field and show that it is ignored.
    void fill(const std::string& phone, const QString& code, const QString& password) {
        page()->phone().setText(q(phone));
        page()->code().setText(code);
        page()->password().setText(password);
    }
    // Presses the button and waits until the sign-in has run its course.
    void pressLogin() { runTask(page()->login()); }
    // `path` is given without the "/api" that the recorded requests carry in front.
    std::vector<RecordedRequest> requestsTo(const std::string& path) { return world.requestsTo(path); }
    std::vector<QString> toastTexts() const { return world.toasts->texts(); }

    FakeClock clock;
    QTemporaryDir dir;
    CapturedLog log;
    ApiWorld world;
    ScopedService<CredentialStore> credentials{std::make_shared<FakeCredentialStore>()};
    ScopedService<UserProfileBase> profileBaseScope{std::shared_ptr<UserProfileBase>()};
    ScopedService<UserProfile> profileScope{std::shared_ptr<UserProfile>()};
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    VerifyCodeController codes;
    std::shared_ptr<UserController> user;
    // Optional because the controller is made in the constructor's body, once the server and
    // preferences are ready. The scope can't start with the other members.
    std::optional<ScopedService<UserController>> userScope;
    AppStart start;
    std::optional<ScopedService<AppStartBase>> startScope;
    AppContext routeContext;
    std::unique_ptr<RouteMap> routes;
    QWidget window;
    QPointer<MyApp> root;
};

// What the pictures of the page need around it: the preferences and theme of the pictures, the
// bundle's assets and the route table. `show` opens "/login" in a window of the phone's size.
class LoginLooks {
public:
    LoginLooks() {
        LookGrabs::setUp();
        AppGlobalVars::instance();
        routes = std::make_unique<RouteMap>(routeContext);
    }
    ~LoginLooks() {
        PrivacyUtils::isAgreePrivacy().set(false);
        speakLogin(QStringLiteral("zh"));
        routes.reset();
        LookGrabs::tearDown();
    }

    // The returned root is a child of `window`, which deletes it, so the caller keeps the window
    // alive as long as it uses the root.
    static MyApp* show(QWidget& window) {
        window.resize(420, 860);
        auto* root = new MyApp(&window);
        root->resize(window.size());
        window.show();
        QApplication::setActiveWindow(&window);
        RouteMapBase::instance()->offAllNamed(QStringLiteral("/login"));
        flushEvents();
        return root;
    }

private:
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_ASSETS)})};
    ScopedRecordingToast toasts;
    // Declared before `routes`, so it is ready when the constructor's body builds the table from
    // it and is destroyed after the table.
    const AppContext routeContext = registryContext();
    std::unique_ptr<RouteMap> routes;
};

}  // namespace login_test
