#include "app/page/home/home_state.h"

#include "app/core/room/chat_room.h"

bool HomeState::lists(qint64 familyId) const {
    const HomeLedgerList rooms = ledgers();
    return std::any_of(rooms.cbegin(), rooms.cend(),
                       [&](const auto& room) { return room != nullptr && room->familyId() == familyId; });
}

void HomeState::chooseLedger(qint64 familyId) {
    setActiveFamilyId(familyId);
    Q_EMIT activeLedgerChanged(familyId);
}

ChargeGlobalOption EmptyHomeState::chargeOption() const {
    return defaultChargeGlobalOption();
}
