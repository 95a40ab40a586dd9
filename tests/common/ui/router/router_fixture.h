#pragma once

// A page stack on a window with a small route table, a recorded log, toasts and URL launcher, for
// the router's tests.

#include "common/ui/router/page_stack.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/router/url_util.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/recording_toast.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class RecordingLogger : public AbstractLogger {
public:
    void d(const QString& text) override { lines << QStringLiteral("d: ") + text; }
    void w(const QString& text) override { lines << QStringLiteral("w: ") + text; }
    void e(const QString& text) override { lines << QStringLiteral("e: ") + text; }
    QStringList lines;
};

// A page with an Escape of its own (as home's prompt to quit) and a field.
class OwnEscapePage : public QWidget {
public:
    OwnEscapePage() : field(new QLineEdit(this)) {}
    QLineEdit* const field;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

class TestVars : public AppGlobalVarsBase {};

// A page that remembers the family id it was built for.
inline QWidget* makePage(const QString& path) {
    auto* page = new QWidget;
    page->setObjectName(path);
    page->setProperty("familyId", routeIntParam(QStringLiteral("familyId")));
    return page;
}

class TestRouteMap : public RouteMapBase {
public:
    TestRouteMap()
        : RouteMapBase(pagesFor({"/splash", "/home", "/login", "/web", "/chatroom", "/a", "/b"}),
                       RouteNames{"/splash", "/home", "/login", "/web", "/setting/local_test_page"}) {
        registerInstance(this);
    }

private:
    static QList<RoutePage> pagesFor(std::initializer_list<const char*> names) {
        QList<RoutePage> pages;
        for (const char* name : names) {
            const QString path = QString::fromLatin1(name);
            pages.append({path, [path](QWidget*) { return makePage(path); }});
        }
        return pages;
    }
};

class FakeLauncher : public UrlLauncher {
public:
    bool canLaunch(const QUrl&) override { return canOpen; }
    bool launch(const QUrl& url, LaunchMode mode, const QString&) override {
        opened << url.toString(QUrl::FullyEncoded);
        modes.push_back(mode);
        return true;
    }
    bool canOpen = true;
    QStringList opened;
    std::vector<LaunchMode> modes;
};

class RouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(800, 600);
        makeStack();
        window.show();
        vars.changeAppLifeStage(AppLifeStage::showSplash);
    }

    void TearDown() override {
        // Listeners first: they may hold references to the test body's locals, and the stack tells
        // them its routes leave as it goes.
        PageStackNavigatorObserver::clearListeners();
        delete stack;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocaleMessages::setup(QStringLiteral("zh"));
    }

    void makeStack() {
        delete stack;
        stack = new PageStack(&window);
        stack->resize(800, 600);
        stack->addObserver(std::make_shared<PageStackNavigatorObserver>());
        stack->show();
    }

    QStringList mirrorNames() const {
        QStringList names;
        for (const auto& route : PageStackNavigatorObserver::routeStack()) {
            names << (route ? route->name() : QStringLiteral("<gone>"));
        }
        return names;
    }

    QStringList stackNames() const {
        QStringList names;
        for (const PageRoute* route : stack->routes()) {
            names << route->name();
        }
        return names;
    }

    // Starts a navigation; the task stays pending while the opened page is on the stack.
    QCoro::Task<QVariant> open(const QString& name, ToNamedOptions options = {}) {
        return routes.toNamed(name, std::move(options));
    }

    static void flush() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Pushes a page with an Escape of its own, in the active window.
    OwnEscapePage* pushOwnEscapePage() {
        OwnEscapePage* page = nullptr;
        stack->push(new PageRoute(
            RouteKind::page, QStringLiteral("/lower"), {}, [&]() -> QWidget* { return page = new OwnEscapePage; }, false));
        QApplication::setActiveWindow(&window);
        flush();
        return page;
    }

    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    ScopedService<AbstractLogger> loggerScope{logger};
    ScopedRecordingToast toasts;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    ScopedService<UrlLauncher> launcherScope{launcher};
    QWidget window;
    PageStack* stack = nullptr;
    TestRouteMap routes;
    TestVars vars;
};
