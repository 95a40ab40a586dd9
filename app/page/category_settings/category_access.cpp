/*
 * Decides whether the user may change a ledger's categories, and starts the reload that follows a
 * change. canEditCategories() gives the bare answer; checkCategoryAccess() adds the toast and,
 * when asked, the way back from the page.
 */
#include "app/page/category_settings/category_access.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/generated/l10n.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

bool canEditCategories(const FamilyController* families, qint64 familyId) {
    // A missing controller and a room that is not listed both end as null, and so as a refusal.
    const std::shared_ptr<ChatRoom> room = families != nullptr ? listedOnly(families->roomDirectory().find(familyId)) : nullptr;
    if (room == nullptr) {
        return false;
    }
    const std::optional<FamilyResponseDetail> detail = room->familyDetail();
    if (!detail) {
        return false;
    }
    // An admin passes whatever the ledger's setting says, but only once the detail is known.
    return room->userIsAdmin() || !FamilyResponseDetailExtenstion::optionForbidMemberEditSetting(*detail);
}

bool checkCategoryAccess(const FamilyController* families, qint64 familyId, QWidget* page, bool leave) {
    if (canEditCategories(families, familyId)) {
        return true;
    }
    ToastUtils::error(S::current()->family_manage_privilege());
    if (leave && page != nullptr) {
        QPointer<QWidget> alive(page);
        // Pages call this from their constructors, so going back waits for the event loop, when
        // the page has been built. With the page as context, the timer's call is dropped if the
        // page is deleted first.
        QTimer::singleShot(0, page, [alive] {
            RouteMapBase* routes = RouteMapBase::instance();
            // Only while the refused page is still the one on top.
            PageStack* stack = PageStack::main();
            QWidget* top = stack != nullptr && stack->top() != nullptr ? stack->top()->widget() : nullptr;
            // The page may be the stack's top widget itself or lie somewhere inside it.
            if (alive && routes != nullptr && top != nullptr && (top == alive || top->isAncestorOf(alive))) {
                startGuarded(routes->back(), QStringLiteral("category page refused"));
            }
        });
    }
    return false;
}

void startCategoriesReload(ChargeCategoryController* categories, qint64 familyId) {
    if (categories != nullptr) {
        startGuarded(loggedFailure(categories->loadFamilyCategories(familyId), QStringLiteral("reloading the categories")),
                     QStringLiteral("category page reload"));
    }
}
