#pragma once

// The developer toolbox of a develop build on a window, opened through the route table.

#include "app/core/init/app_global_vars.h"
#include "app/core/init/my_app.h"
#include "app/generated/l10n.h"
#include "app/page/developer/local_test_page.h"
#include "app/router/route_map.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/env_scope.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/registry_context.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

inline void waitFor(int ms, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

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
        // The toolbox alone on the stack, shown (a loaded machine takes its time).
        waitFor(10000, [this] {
            const PageStack* stack = window.findChild<PageStack*>();
            const PageRoute* top = stack != nullptr && stack->routes().size() == 1 ? stack->top() : nullptr;
            return top != nullptr && qobject_cast<const LocalTestPage*>(top->widget()) != nullptr &&
                   top->widget()->isVisibleTo(&window);
        });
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
