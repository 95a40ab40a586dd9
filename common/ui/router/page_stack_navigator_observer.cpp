/*
 * Keeps one process-wide list of weak route pointers in step with the page stack's callbacks and
 * renders it as text. Each callback that reports a change edits the list first and then calls
 * `_changed`, which rebuilds the text before it runs the listeners, so a listener reads the new
 * state. The list, the text and the listeners are static and shared by every instance, so a second
 * observer on the same stack would record each push twice.
 */
#include "common/ui/router/page_stack_navigator_observer.h"

#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/page_route.h"
#include "common/utils/runtime/guarded_task.h"

#include <vector>

namespace {
std::vector<PageStackNavigatorObserver::Listener>& listeners() {
    static std::vector<PageStackNavigatorObserver::Listener> list;
    return list;
}

// What the text of an unnamed overlay route starts with.
const std::pair<RouteKind, QLatin1StringView> overlayPrefixes[] = {
    {RouteKind::dialog, QLatin1StringView("/Dialog:")},
    {RouteKind::bottomSheet, QLatin1StringView("/BottomSheet:")},
    {RouteKind::popMenu, QLatin1StringView("/PopMenu:")},
};

// Does nothing when the route is not in the list. An entry clears itself when its route is
// destroyed and no longer matches the old address, so a route has to be taken out while it still
// exists.
void removeFirst(PageRoute* route) {
    auto& stack = PageStackNavigatorObserver::routeStack();
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (stack.at(i) == route) {
            stack.removeAt(i);
            return;
        }
    }
}
}  // namespace

QList<QPointer<PageRoute>>& PageStackNavigatorObserver::routeStack() {
    static QList<QPointer<PageRoute>> stack;
    return stack;
}

Rx<QString>& PageStackNavigatorObserver::pageStacks() {
    static Rx<QString> text;
    return text;
}

int PageStackNavigatorObserver::length() {
    return static_cast<int>(routeStack().size());
}

void PageStackNavigatorObserver::addListener(Listener listener) {
    listeners().push_back(std::move(listener));
}

void PageStackNavigatorObserver::clearListeners() {
    listeners().clear();
}

void PageStackNavigatorObserver::didPush(PageRoute* route, PageRoute*) {
    routeStack().append(route);
    _changed();
}

void PageStackNavigatorObserver::didPop(PageRoute* route, PageRoute*) {
    removeFirst(route);
    _changed();
}

void PageStackNavigatorObserver::didRemove(PageRoute* route, PageRoute*) {
    removeFirst(route);
    _changed();
}

// The new route goes to the end, not to the old one's index; the two agree because the stack
// replaces its top route.
void PageStackNavigatorObserver::didReplace(PageRoute* newRoute, PageRoute* oldRoute) {
    removeFirst(oldRoute);
    routeStack().append(newRoute);
    _changed();
}

void PageStackNavigatorObserver::didInsert(PageRoute* route, PageRoute* below) {
    auto& stack = routeStack();
    const qsizetype at = stack.indexOf(below);
    // With routes A, B, C and `below` = A, the index is 0 and the route lands at 1: A, new, B, C.
    // When `below` is not found it goes on top.
    stack.insert(at < 0 ? stack.size() : at + 1, route);
    _changed();
}

void PageStackNavigatorObserver::didStopUserGesture() {
    _updateStackText();
}

void PageStackNavigatorObserver::_changed() {
    _updateStackText();
    // A listener may add or clear listeners while it runs; looping over a copy keeps the iteration
    // valid, and such changes count from the next notification.
    const auto copy = listeners();
    for (const auto& listener : copy) {
        try {
            listener();
        } catch (...) {
            Log::e(QStringLiteral("page stack listener failed: ") + GuardedZone::describe(std::current_exception()));
        }
    }
}

void PageStackNavigatorObserver::_updateStackText() {
    QString text;
    for (const auto& route : routeStack()) {
        text += getRouteName(route) + QStringLiteral(" || ");
    }
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    // Before this stage, or without the globals, the published text keeps its last value; the log
    // line below is still written.
    if (vars != nullptr && vars->appLifeStage() > AppLifeStage::showing) {
        pageStacks().set(text);
    }
    Log::d(QStringLiteral("pageStacks[%1]: %2").arg(length()).arg(text));
}

QString PageStackNavigatorObserver::getRouteName(const PageRoute* route) {
    if (route == nullptr) {
        return QStringLiteral("/null");
    }
    QString name = route->name();
    // A null name with arguments turns into "null?..." here, so it is no longer empty, skips the
    // overlay prefixes and ends as "/null?...".
    if (!route->isPageDefinition() && !isNullVariant(route->arguments())) {
        name = (name.isNull() ? QStringLiteral("null") : name) + QChar('?') + variantText(route->arguments());
    }
    if (name.isEmpty()) {
        // For a dialog, a null name gives "/Dialog:null" and an empty one "/Dialog:". Pages have
        // no prefix: a null name ends as "/null", an empty one as "/".
        const QString nameText = name.isNull() ? QStringLiteral("null") : name;
        for (const auto& [kind, prefix] : overlayPrefixes) {
            if (route->kind() == kind) {
                name = prefix + nameText;
            }
        }
    }
    if (name.isNull()) {
        return QStringLiteral("/null");
    }
    if (!name.startsWith(QChar('/'))) {
        name.prepend(QChar('/'));
    }
    return name;
}
