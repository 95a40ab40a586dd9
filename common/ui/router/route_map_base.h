#pragma once

#include "common/ui/router/route_mode.h"
#include "common/ui/router/url_util.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PageRoute;
class PageStack;

// A page of the route table: its name and how to build it. The page is built while its route is
// already current, so it reads its own parameters with `getParam` and `getArguments`, and below
// `parent` (the page stack), so it reads the catalogue of the root above.
struct RoutePage {
    QString name;
    std::function<QWidget*(QWidget* parent)> page;
};

// The five route names the kit knows the application by.
struct RouteNames {
    QString splash;     // "/splash"
    QString home;       // "/home"
    QString login;      // "/login"
    QString web;        // "/web"
    QString localTest;  // "/setting/local_test_page"
};

// Route parameters in their order; each value becomes the text of a query parameter.
using RouteParameters = QList<std::pair<QString, QVariant>>;

struct ToNamedOptions {
    QVariant arguments{};
    RouteParameters parameters{};
    RouteMode mode = RouteMode::toNamed;
};

// The navigation facade. The application's route table derives from it, fills the pages and the
// route names, and registers its one instance; all navigation goes through that instance and the
// main page stack.
class RouteMapBase {
public:
    virtual ~RouteMapBase();

    // The route table registered in the ServiceRegistry; nullptr before the shell made it.
    static RouteMapBase* instance();

    const QList<RoutePage>& pages() const { return _pages; }
    const RouteNames& routeNames() const { return _names; }

    // Opens the page `name` and gives what it hands back when it closes (null when it gives
    // nothing). In the default mode a page whose name and query equal the current route's text is
    // not pushed again: null at once.
    QCoro::Task<QVariant> toNamed(QString name, ToNamedOptions options = {});
    // Closes the loading overlay, then the current page, handing `result` to whoever awaits it.
    QCoro::Task<void> back(QVariant result = {});
    // Replaces the whole page stack with the page `name`. Nobody waits for that page to close.
    void offAllNamed(const QString& name, const QVariant& arguments = {});
    // Back to the home page: pops to the bottom page, or replaces everything with "/home" when
    // there is at most one page.
    void backHome();
    // Opens an address: http and https addresses get a minute stamp so that caches do not serve a
    // stale page. On Android and iOS, without a mode (or in the in-app web view mode), it opens the
    // route table's web page with the arguments "url" and "title" (not awaiting it). Everything else,
    // and every address on the desktop, goes to the system's handler (UrlUtil::launch, in the in-app
    // mode when none is given).
    QCoro::Task<void> gotoWebPage(QString url, std::optional<LaunchMode> mode = std::nullopt, QString title = {});

    // The shared loading overlay (the registered LoadingIndicator: "努力加载中..." / "loading..."
    // over the main page stack); nothing without one.
    static QCoro::Task<void> showLoading();
    // Closes the loading overlay only; overlay pages stay.
    static QCoro::Task<void> hideLoading();
    static bool isLoadingShown();

    // The text of the current route: its name with the query; empty without a page.
    static QString currentRouteText();
    // The text of a target route: `name`, followed by "?" (or "&" when `name` has a query already)
    // and the parameters as a URL query when there are any.
    static QString targetText(const QString& name, const RouteParameters& parameters);

protected:
    RouteMapBase(QList<RoutePage> pages, RouteNames names);
    // Registers `table` (not owned; it leaves the registry when destroyed) as the instance all
    // navigation goes through.
    static void registerInstance(RouteMapBase* table);

private:
    // A route for the page named by `text`'s path; nullptr (logged) when the table has no such page.
    PageRoute* _makeRoute(const QString& text, const QVariant& arguments) const;

    QList<RoutePage> _pages;
    RouteNames _names;
};
