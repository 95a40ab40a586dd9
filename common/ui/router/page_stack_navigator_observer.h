#pragma once

#include "common/ui/router/navigator_observer.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class PageRoute;

// Mirrors the page stack so the kit knows how deep it is and can show it as text. The mirror is
// process-wide; the app shell installs one observer on the main page stack.
class PageStackNavigatorObserver : public NavigatorObserver {
public:
    using Listener = std::function<void()>;

    void didPush(PageRoute* route, PageRoute* previousRoute) override;
    void didPop(PageRoute* route, PageRoute* previousRoute) override;
    void didRemove(PageRoute* route, PageRoute* previousRoute) override;
    void didReplace(PageRoute* newRoute, PageRoute* oldRoute) override;
    void didInsert(PageRoute* route, PageRoute* below) override;
    void didStopUserGesture() override;

    // The routes currently on the stack, bottom first.
    static QList<QPointer<PageRoute>>& routeStack();
    // The stack as text; set only from the splash screen on.
    static Rx<QString>& pageStacks();
    static int length();
    // The display name of a route.
    static QString getRouteName(const PageRoute* route);

    // Listeners run after every change, in order; one that fails is logged and the rest still run.
    static void addListener(Listener listener);
    static void clearListeners();

private:
    static void _changed();
    static void _updateStackText();
};
