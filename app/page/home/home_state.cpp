/*
 * Finds the home state to use, in falling order: a registered one, one made over the registered
 * family controller, an empty one.
 */
#include "app/page/home/home_state.h"

#include "app/core/controller/family_controller.h"
#include "app/page/home/room_home_state.h"
#include "common/utils/runtime/service_registry.h"

#include <memory>

HomeState& HomeState::current() {
    if (auto* registered = ServiceRegistry::instance().find<HomeState>()) {
        return *registered;
    }
    // Without a state of their own, the family controller's rooms serve.
    if (auto* families = ServiceRegistry::instance().find<FamilyController>()) {
        // Kept between calls and made anew when the registered controller is another one;
        // references handed out earlier end with the old object.
        static std::unique_ptr<RoomHomeState> rooms;
        if (rooms == nullptr || !rooms->follows(families)) {
            rooms = std::make_unique<RoomHomeState>(*families);
        }
        return *rooms;
    }
    static EmptyHomeState empty;
    return empty;
}

std::shared_ptr<const HomeLedger> HomeState::ledger(qint64 familyId) const {
    for (const auto& ledger : ledgers()) {
        if (ledger->id == familyId) {
            return ledger;
        }
    }
    return nullptr;
}

void HomeState::chooseLedger(qint64 familyId) {
    // Set before the signal, as receivers such as MyHomePage read activeFamilyId() back.
    setActiveFamilyId(familyId);
    Q_EMIT activeLedgerChanged(familyId);
}

ChargeGlobalOption EmptyHomeState::chargeOption() const {
    return defaultChargeGlobalOption();
}
