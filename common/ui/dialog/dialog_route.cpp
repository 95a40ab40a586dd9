#include "common/ui/dialog/dialog_route.h"

#include "common/utils/logger/log.h"
#include "common/ui/router/page_stack.h"

bool DialogCloser::isOpen() const {
    return route() != nullptr && !route()->result().isCompleted();
}

void DialogCloser::close(const QVariant& result) const {
    PageRoute* open = route();
    if (open == nullptr || open->result().isCompleted()) {
        return;
    }
    if (auto* stack = qobject_cast<PageStack*>(open->parent())) {
        stack->remove(open, result);
        return;
    }
    open->result().complete(result);
}

QCoro::Task<QVariant> pushDialogRoute(RouteKind kind, QString name,
                                      std::function<QWidget*(const DialogCloser& closer)> build, OverlayLayout layout) {
    PageStack* stack = PageStack::main();
    if (stack == nullptr) {
        Log::e(QStringLiteral("dialog: there is no page stack to show it on"));
        co_return QVariant();
    }
    auto handle = std::make_shared<QPointer<PageRoute>>();
    auto* route = new PageRoute(
        kind, std::move(name), {}, [handle, build = std::move(build)] { return build(DialogCloser(handle)); }, false);
    *handle = route;
    route->setOverlayLayout(std::move(layout));
    co_return co_await stack->push(route);
}
