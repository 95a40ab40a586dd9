#pragma once

class PageRoute;

// Told about every change of a page stack, after the change.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(PageRoute* route, PageRoute* previousRoute) = 0;
    virtual void didPop(PageRoute* route, PageRoute* previousRoute) = 0;
    virtual void didRemove(PageRoute* route, PageRoute* previousRoute) = 0;
    virtual void didReplace(PageRoute* newRoute, PageRoute* oldRoute) = 0;
    // `route` came in right above `below`, under the routes that were above it (PageStack::insertAbove).
    virtual void didInsert(PageRoute* route, PageRoute* below) {
        (void)route;
        (void)below;
    }
    virtual void didStopUserGesture() = 0;
};
