/*
 * Tests the loading overlay on a real page stack with a dialog open over the home page. One test
 * goes through RouteMapBase, which reaches the stack by way of the registered indicator, and
 * follows text, size and removal. The other drives the controller directly and follows the
 * keyboard focus. Both flush events before they look at the result of hiding.
 */
#include "common/ui/loading/loading_overlay.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/language_scope.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Outside a running event loop processEvents() does not carry out deleteLater(), so deferred
// deletions are sent by hand. Without that a hidden overlay could still be found as a child.
void flush() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(LoadingOverlay, SpeaksTheCurrentLanguageOverTheMainStackAndLeavesOverlayPages) {
    QWidget window;
    window.resize(800, 600);
    auto* stack = new PageStack(&window);
    stack->resize(800, 600);
    window.show();
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/home"), {}, [] { return new QWidget; }, false));
    stack->push(new PageRoute(RouteKind::dialog, QString(), {}, [] { return new QWidget; }, false));
    auto indicator = std::make_shared<PageStackLoadingIndicator>();
    ScopedService<LoadingIndicator> registered(indicator);

    {
        LanguageScope zh(QStringLiteral("zh"));
        runTask(RouteMapBase::showLoading());
    }
    auto* overlay = stack->findChild<LoadingOverlay*>();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(RouteMapBase::isLoadingShown());
    EXPECT_EQ(overlay->text(), QStringLiteral("努力加载中..."));
    EXPECT_EQ(overlay->geometry(), stack->rect());
    {
        LanguageScope en(QStringLiteral("en"));
        // A second call while the overlay is up must change its text and keep the same object, not
        // stack another on top.
        runTask(RouteMapBase::showLoading());
    }
    EXPECT_EQ(stack->findChild<LoadingOverlay*>(), overlay);
    EXPECT_EQ(overlay->text(), QStringLiteral("loading..."));

    runTask(RouteMapBase::hideLoading());
    flush();
    EXPECT_FALSE(RouteMapBase::isLoadingShown());
    EXPECT_EQ(stack->findChild<LoadingOverlay*>(), nullptr);
    EXPECT_EQ(stack->routes().size(), 2);
}

// The overlay holds the keys while it shows, also over a dialog that holds them otherwise, and
// hands them back to where they were as it goes, not to the next control of the window.
TEST(LoadingOverlay, HoldsTheKeysAndGivesThemBack) {
    QWidget window;
    window.resize(800, 600);
    auto* stack = new PageStack(&window);
    stack->resize(800, 600);
    window.show();
    // QApplication::focusWidget() is null unless a window of the application is active.
    QApplication::setActiveWindow(&window);
    QLineEdit* field = nullptr;
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/home"), {}, [] { return new QWidget; }, false));
    stack->push(new PageRoute(RouteKind::dialog, QString(), {}, [&field]() -> QWidget* {
        auto* content = new QWidget;
        field = new QLineEdit(content);
        // Gives the focus another place to go, so a return to the wrong control would be noticed.
        new QPushButton(QStringLiteral("next"), content);
        return content;
    }, false));
    flush();
    field->setFocus();
    flush();
    LoadingOverlayController controller;
    controller.show(stack, QStringLiteral("loading"));
    flush();
    EXPECT_EQ(QApplication::focusWidget(), controller.overlay());
    controller.hide();
    flush();
    EXPECT_EQ(QApplication::focusWidget(), field);
}

}  // namespace
