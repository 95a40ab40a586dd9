#pragma once

#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"

#include <QString>

#include <functional>

// Opens a developer page that has no route: `make` builds it when it is pushed, as `name` on the stack.
inline void pushDeveloperPage(const QString& name, std::function<QWidget*()> make) {
    if (PageStack* stack = PageStack::main()) {
        stack->push(new PageRoute(RouteKind::page, name, QVariant(), std::move(make), false));
    }
}
