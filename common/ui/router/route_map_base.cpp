/*
 * Turns route names into routes from a fixed page table and carries out the navigation on the main
 * page stack. A name may carry a query: the part before "?" picks the page, while the whole text
 * becomes the route's name, which later calls compare with the current page. Calls made before a
 * page stack exists, or with an unknown name, are logged and open nothing. Web addresses and the
 * loading indicator are handled here too.
 */
#include "common/ui/router/route_map_base.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

namespace {

RouteQuery queryOf(const RouteParameters& parameters) {
    RouteQuery query;
    for (const auto& [key, value] : parameters) {
        // A null value keeps its key with an empty text, so the page can still see that the
        // parameter was given.
        query.append({key, isNullVariant(value) ? QStringLiteral("") : variantText(value)});
    }
    return query;
}

// The address with "?t=" or "&t=" and the current minute, so the address changes once a minute.
QString withMinuteStamp(const QString& url) {
    // Addresses of another scheme, and texts without one, come back unchanged.
    if (!url.startsWith(QStringLiteral("http://")) && !url.startsWith(QStringLiteral("https://"))) {
        return url;
    }
    const QString stamp = Clock::instance().now().toString(QStringLiteral("yyyyMMddHHmm"));
    return url + (url.contains(QChar('?')) ? QStringLiteral("&t=") : QStringLiteral("?t=")) + stamp;
}

}  // namespace

RouteMapBase::RouteMapBase(QList<RoutePage> pages, RouteNames names)
    : _pages(std::move(pages)), _names(std::move(names)) {}

RouteMapBase::~RouteMapBase() {
    // Another table may have been registered since; only the one still registered takes itself
    // out.
    if (instance() == this) {
        ServiceRegistry::instance().remove<RouteMapBase>(true);
    }
}

RouteMapBase* RouteMapBase::instance() {
    return ServiceRegistry::instance().find<RouteMapBase>();
}

void RouteMapBase::registerInstance(RouteMapBase* table) {
    // The registry does not own the table: whoever made it keeps it alive, and its destructor
    // unregisters it.
    ServiceRegistry::instance().put<RouteMapBase>(unowned(table));
}

QString RouteMapBase::currentRouteText() {
    const PageStack* stack = PageStack::main();
    // Overlays are skipped, so an open dialog does not change the answer. Without a stack or a
    // page the text is null.
    const PageRoute* route = stack == nullptr ? nullptr : stack->currentPage();
    return route == nullptr ? QString() : route->name();
}

QString RouteMapBase::targetText(const QString& name, const RouteParameters& parameters) {
    if (parameters.isEmpty()) {
        return name;
    }
    // "/a" continues with "?" and "/a?x=1" with "&", so a query already in the name is kept.
    return name + (name.contains(QChar('?')) ? QChar('&') : QChar('?')) + PageRoute::encodeQuery(queryOf(parameters));
}

// For "/a?id=5" the table is searched for "/a", and the first match wins. The caller gets a new
// route and has to hand it to the stack, which takes it over; null means no page has that path.
PageRoute* RouteMapBase::_makeRoute(const QString& text, const QVariant& arguments) const {
    const qsizetype mark = text.indexOf(QChar('?'));
    const QString path = mark < 0 ? text : text.left(mark);
    for (const RoutePage& page : _pages) {
        if (page.name == path) {
            auto* route = new PageRoute(RouteKind::page, text, arguments, page.page, true);
            route->setLeavesInPlace(path == _names.splash);
            return route;
        }
    }
    Log::e(QStringLiteral("toNamed: no page is named ") + path);
    return nullptr;
}

// Finishes with the result of the opened route, so a caller that awaits it waits until that route
// closes. A null result also comes back at once when nothing was opened. The parameters are taken
// by value because the coroutine can outlive the caller's own variables.
QCoro::Task<QVariant> RouteMapBase::toNamed(QString name, ToNamedOptions options) {
    Log::d(QStringLiteral("toNamed: ") + name + QStringLiteral(", current:") + currentRouteText());
    PageStack* stack = PageStack::main();
    if (stack == nullptr) {
        Log::e(QStringLiteral("toNamed: there is no page stack yet"));
        co_return QVariant();
    }
    const QString target = targetText(name, options.parameters);
    // Only a plain open is dropped when its target is already the current page; the replacing
    // modes may open the same page again. The query counts, so "/a?id=2" opens above "/a?id=1",
    // but `arguments` are not compared.
    if (options.mode == RouteMode::toNamed && target == currentRouteText()) {
        co_return QVariant();
    }
    PageRoute* route = _makeRoute(target, options.arguments);
    // The route is made before the stack is touched, so an unknown name leaves the pages as they
    // are, in the replacing modes too.
    if (route == nullptr) {
        co_return QVariant();
    }
    switch (options.mode) {
    case RouteMode::offNamed:
        co_return co_await stack->pushReplacement(route);
    case RouteMode::offAndToNamed:
        co_return co_await stack->popAndPush(route);
    case RouteMode::toNamed:
        break;
    }
    co_return co_await stack->push(route);
}

QCoro::Task<void> RouteMapBase::back(QVariant result) {
    // The loading indicator goes first, then the route closes with `result`. The stack keeps its
    // last route, so on the bottom page only the indicator changes.
    co_await hideLoading();
    if (PageStack* stack = PageStack::main()) {
        stack->pop(result);
    }
}

void RouteMapBase::offAllNamed(const QString& name, const QVariant& arguments) {
    Log::d(QStringLiteral("offAllNamed: ") + name + QStringLiteral(", current:") + currentRouteText());
    PageStack* stack = PageStack::main();
    if (stack == nullptr) {
        Log::e(QStringLiteral("offAllNamed: there is no page stack yet"));
        return;
    }
    // The route's result is not awaited, so this returns as soon as the stack has changed.
    if (PageRoute* route = _makeRoute(name, arguments)) {
        stack->pushAndRemoveAll(route);
    }
}

void RouteMapBase::backHome() {
    // The depth comes from the observer's mirror, so it is right only while that observer is
    // installed on the main stack. With fewer than two routes the home page replaces whatever is
    // there; with more, the stack pops down to its bottom route, whichever page that is.
    if (PageStackNavigatorObserver::length() < 2) {
        offAllNamed(QStringLiteral("/home"));
        return;
    }
    if (PageStack* stack = PageStack::main()) {
        stack->popUntilFirst();
    }
}

QCoro::Task<void> RouteMapBase::gotoWebPage(QString url, std::optional<LaunchMode> mode, QString title) {
    const QString address = withMinuteStamp(url);
    // Only the mobile systems have an in-app web view: there an in-app link opens the web page
    // route. The desktop hands every address to the system's browser; the web page never shows.
    const bool inApp = !mode || *mode == LaunchMode::inAppWebView;
    if (PlatformUtil::isNativeMobile() && inApp) {
        ToNamedOptions options;
        // The address travels in the arguments and not in the query, so the route's name stays
        // exactly `_names.web` and the comparison below recognises an open web page whatever it
        // shows.
        options.arguments = QVariantMap{{QStringLiteral("url"), address}, {QStringLiteral("title"), title}};
        // A link followed from the web page takes its place (the same route would not be pushed
        // twice).
        if (currentRouteText() == _names.web) {
            options.mode = RouteMode::offNamed;
        }
        // Opened, not awaited: the page answers nothing.
        startGuarded(toNamed(_names.web, std::move(options)), QStringLiteral("gotoWebPage"));
        co_return;
    }
    // Reached on the desktop for every mode, and on mobile only when a mode other than the in-app
    // view was asked for.
    co_await UrlUtil::launch(address, mode.value_or(LaunchMode::inAppWebView), title);
}

QCoro::Task<void> RouteMapBase::showLoading() {
    if (LoadingIndicator* loading = LoadingIndicator::current()) {
        loading->showLoading();
    }
    co_return;
}

QCoro::Task<void> RouteMapBase::hideLoading() {
    if (LoadingIndicator* loading = LoadingIndicator::current()) {
        // Without a current indicator there is nothing to hide, and callers such as `back` simply
        // go on.
        loading->hideLoading();
    }
    co_return;
}

bool RouteMapBase::isLoadingShown() {
    const LoadingIndicator* loading = LoadingIndicator::current();
    return loading != nullptr && loading->isShowing();
}
