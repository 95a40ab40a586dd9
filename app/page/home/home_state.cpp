#include "app/page/home/home_state.h"

#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/page/home/room_home_state.h"
#include "common/utils/runtime/service_registry.h"

#include <memory>

HomeState& HomeState::current() {
    if (auto* registered = ServiceRegistry::instance().find<HomeState>()) {
        return *registered;
    }
    // Without a state of their own, the controllers' rooms serve through the data manager.
    if (ChatRoomDataManager* manager = ChatRoomDataManager::find()) {
        static std::unique_ptr<RoomHomeState> rooms;
        if (rooms == nullptr || &rooms->manager() != manager) {
            rooms = std::make_unique<RoomHomeState>(*manager);
        }
        return *rooms;
    }
    static EmptyHomeState empty;
    return empty;
}

void HomeState::chooseLedger(qint64 familyId) {
    setActiveFamilyId(familyId);
    Q_EMIT activeLedgerChanged(familyId);
}

ChargeGlobalOption EmptyHomeState::chargeOption() const {
    return defaultChargeGlobalOption();
}
