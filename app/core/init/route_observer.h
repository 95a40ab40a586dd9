#pragma once

#include "common/ui/router/navigator_observer.h"

#include <QPointer>

#include <map>
#include <set>

class PageRoute;

// A screen that wants to know when its route is covered by another or uncovered again.
class RouteAware {
public:
    virtual ~RouteAware() = default;
    // The route was pushed (also called at once when subscribing).
    virtual void didPush() {}
    // The route was popped off.
    virtual void didPop() {}
    // A route was pushed above it.
    virtual void didPushNext() {}
    // The route above it was popped: it shows again.
    virtual void didPopNext() {}
};

// Tells subscribed screens about the routes they are subscribed to. Subscribers must unsubscribe
// before they go.
class RouteObserver : public NavigatorObserver {
public:
    void subscribe(RouteAware* aware, PageRoute* route);
    void unsubscribe(RouteAware* aware);

    void didPush(PageRoute* route, PageRoute* previousRoute) override;
    void didPop(PageRoute* route, PageRoute* previousRoute) override;
    void didRemove(PageRoute* route, PageRoute* previousRoute) override;
    void didReplace(PageRoute* newRoute, PageRoute* oldRoute) override;
    void didStopUserGesture() override {}

private:
    template <typename F>
    void _tell(PageRoute* route, F&& call);

    std::map<PageRoute*, std::set<RouteAware*>> _subscribers;
};
