#pragma once

// The start-up shell in a window: a stored profile signed in or not, one fake clock for the suite, the
// route table the shell makes, and the toasts it shows.

#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_start.h"
#include "app/core/init/startup_error_view.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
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
