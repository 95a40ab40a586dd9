/*
 * Takes a real window through show, minimise, restore and hide, and compares the states heard on
 * the event bus with the expected list. The subscription and the watcher are both in place before
 * the first show, so the opening "resumed" is heard too.
 */
#include "app/core/init/app_lifecycle_watcher.h"
#include "common/utils/event/event_bus.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(AppLifecycleWatcher, TheMainWindowsStateAndTheQuitReachTheBusAsLifecycleStates) {
    QStringList told;
    auto subscription = eventBus().onMessage<XEvent::appLifecycleState>(
        nullptr, [&](const EventMessage<QString>& m) { told << m.data; });
    // Several passes, so that events posted while handling others get their turn as well.
    const auto deliver = [] {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
    };
    QWidget window;
    AppLifecycleWatcher watcher;
    watcher.watch(&window);

    window.show();
    deliver();
    window.showMinimized();
    deliver();
    window.showNormal();
    deliver();
    window.showNormal();  // no change, nothing told
    deliver();
    window.hide();
    deliver();
    window.show();
    deliver();
    EXPECT_EQ(told, (QStringList{QStringLiteral("resumed"), QStringLiteral("paused"), QStringLiteral("resumed"),
                                 QStringLiteral("paused"), QStringLiteral("resumed")}));

    // The quit is delivered at once: the event loop does not run after it.
    told.clear();
    watcher.quitting();
    EXPECT_EQ(told, QStringList{QStringLiteral("detached")});
    // Hiding told "paused" earlier; after quitting() it adds nothing, so "detached" stays the last
    // state.
    window.hide();
    deliver();
    EXPECT_EQ(told, QStringList{QStringLiteral("detached")});
    subscription.cancel();
}

}  // namespace
