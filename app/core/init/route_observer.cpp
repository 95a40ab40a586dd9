/*
 * Keeps a set of subscribers per route and passes navigator events on to those concerned: a push
 * tells the route being covered, a pop tells the popped route and then the one uncovered. Removed
 * and replaced routes lose their subscribers without a call.
 */
#include "app/core/init/route_observer.h"

void RouteObserver::subscribe(RouteAware* aware, PageRoute* route) {
    if (aware == nullptr || route == nullptr) {
        return;
    }
    // insert() reports false for a pair already held, so subscribing twice gives one didPush().
    if (_subscribers[route].insert(aware).second) {
        aware->didPush();
    }
}

void RouteObserver::unsubscribe(RouteAware* aware) {
    for (auto it = _subscribers.begin(); it != _subscribers.end();) {
        it->second.erase(aware);
        // erase() returns the next valid iterator; routes left without subscribers go too.
        it = it->second.empty() ? _subscribers.erase(it) : std::next(it);
    }
}

template <typename F>
void RouteObserver::_tell(PageRoute* route, F&& call) {
    const auto it = _subscribers.find(route);
    if (it == _subscribers.end()) {
        return;
    }
    // A copy: a subscriber may unsubscribe while being told.
    const std::set<RouteAware*> subscribers = it->second;
    for (RouteAware* aware : subscribers) {
        call(*aware);
    }
}

void RouteObserver::didPush(PageRoute* route, PageRoute* previousRoute) {
    Q_UNUSED(route);
    _tell(previousRoute, [](RouteAware& a) { a.didPushNext(); });
}

void RouteObserver::didPop(PageRoute* route, PageRoute* previousRoute) {
    _tell(route, [](RouteAware& a) { a.didPop(); });
    // Dropped only after the telling, because _tell() finds the subscribers through this entry.
    _subscribers.erase(route);
    _tell(previousRoute, [](RouteAware& a) { a.didPopNext(); });
}

void RouteObserver::didRemove(PageRoute* route, PageRoute* previousRoute) {
    Q_UNUSED(previousRoute);
    _subscribers.erase(route);
}

void RouteObserver::didReplace(PageRoute* newRoute, PageRoute* oldRoute) {
    Q_UNUSED(newRoute);
    _subscribers.erase(oldRoute);
}
