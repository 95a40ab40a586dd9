/*
 * Ties a dialog's content to the route that shows it. pushDialogRoute makes an overlay route whose
 * builder hands the content a DialogCloser, and then waits on the page stack for the result.
 * Closer and route are linked by a shared QPointer, so copies of the closer follow the same route
 * and see null once it is deleted.
 */
#include "common/ui/dialog/dialog_route.h"

#include "common/utils/logger/log.h"
#include "common/ui/router/page_stack.h"

// A route whose result is completed counts as closed even while its object still exists.
bool DialogCloser::isOpen() const {
    return route() != nullptr && !route()->result().isCompleted();
}

void DialogCloser::close(const QVariant& result) const {
    PageRoute* open = route();
    // The first close wins; a later one, such as a second tap, cannot change the result.
    if (open == nullptr || open->result().isCompleted()) {
        return;
    }
    if (auto* stack = qobject_cast<PageStack*>(open->parent())) {
        stack->remove(open, result);
        return;
    }
    // Outside a page stack there is nothing to remove the route from, so the result is completed
    // directly.
    open->result().complete(result);
}

QCoro::Task<QVariant> pushDialogRoute(RouteKind kind, QString name,
                                      std::function<QWidget*(const DialogCloser& closer)> build, OverlayLayout layout) {
    std::function<QWidget*(const DialogCloser&, QWidget*)> parented =
        [build = std::move(build)](const DialogCloser& closer, QWidget*) { return build(closer); };
    co_return co_await pushDialogRoute(kind, std::move(name), std::move(parented), std::move(layout));
}

QCoro::Task<QVariant> pushDialogRoute(RouteKind kind, QString name,
                                      std::function<QWidget*(const DialogCloser& closer, QWidget* parent)> build,
                                      OverlayLayout layout) {
    PageStack* stack = PageStack::main();
    if (stack == nullptr) {
        Log::e(QStringLiteral("dialog: there is no page stack to show it on"));
        // Callers see the same null as after a tap outside.
        co_return QVariant();
    }
    // The builder captures the handle before the route exists; the assignment below fills it for
    // every closer sharing it.
    auto handle = std::make_shared<QPointer<PageRoute>>();
    auto* route = new PageRoute(kind, std::move(name), {},
                                PageRoute::Builder([handle, build = std::move(build)](QWidget* parent) {
                                    return build(DialogCloser(handle), parent);
                                }),
                                false);
    *handle = route;
    route->setOverlayLayout(std::move(layout));
    co_return co_await stack->push(route);
}
