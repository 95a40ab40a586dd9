/*
 * Shows a ledger's room in one of two ways, by the layout of the window it is asked from. The
 * narrow way starts a guarded navigation task and returns without waiting for it. The wide way
 * keeps an order: choose the ledger, bring up the home tab, then clear the pages above home.
 */
#include "app/page/home/home_rooms.h"

#include "app/core/provider/app_main_tab_status.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/runtime/guarded_task.h"

#include <QWidget>

namespace {

// The options are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<void> openRoomPage(RouteMapBase* routes, ToNamedOptions options) {
    co_await routes->toNamed(QStringLiteral("/chatroom"), std::move(options));
}

}  // namespace

void openLedgerRoom(qint64 familyId, QWidget* context, bool replaceTop, AppMainTabStatus* tabs,
                    const std::function<void(qint64)>& choose) {
    RouteMapBase* routes = RouteMapBase::instance();
    if (DeviceInfoUtil::instance().isMobileUIMode(context != nullptr ? context->window() : nullptr)) {
        if (routes == nullptr) {
            return;
        }
        ToNamedOptions options;
        options.parameters = {{QStringLiteral("familyId"), familyId}, {QStringLiteral("from"), QStringLiteral("group")}};
        if (replaceTop) {
            options.mode = RouteMode::offAndToNamed;
        }
        startGuarded(openRoomPage(routes, std::move(options)), QStringLiteral("/chatroom"));
        return;
    }
    if (choose) {
        choose(familyId);
    }
    if (tabs != nullptr) {
        if (tabs->tabKind() != MainTabKind::home) {
            tabs->switchTab(static_cast<int>(MainTabKind::home));
        } else {
            // Home is already the tab, so there is nothing to switch; the listeners are notified
            // directly to take up the ledger just chosen.
            tabs->notifyListeners();
        }
    }
    if (!replaceTop) {
        return;
    }
    // Home is the page at the bottom of the stack: every page above it goes.
    PageStack* stack = PageStack::main();
    if (stack != nullptr && !stack->routes().isEmpty() && stack->routes().first()->name() == QStringLiteral("/home")) {
        stack->popUntilFirst();
    } else if (routes != nullptr) {
        routes->backHome();
    }
}
