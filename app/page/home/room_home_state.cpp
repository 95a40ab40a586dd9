/*
 * Answers the home screen's reads and writes by passing them to the controllers and keeps no copy
 * of their data, so a value is as current as its controller. The family controller is held by
 * reference and has to outlive this object. The chat and user controllers are QPointers that may
 * start null or turn null when their object is destroyed, so the getters test them and fall back.
 */
#include "app/page/home/room_home_state.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/room/chat_room.h"

#include <QAbstractScrollArea>

RoomHomeState::RoomHomeState(FamilyController& families, ChatController* chat, UserController* user, QObject* parent)
    : HomeState(parent), _families(families), _chat(chat), _user(user) {
    // The ledger list (a joined or left ledger, a new order).
    connect(&families, &FamilyController::familiesChanged, this, &HomeState::changed);
    // The chat state as a whole (a load ended) and the options of the totals across ledgers.
    if (chat != nullptr) {
        connect(chat, &ChatController::updated, this, &HomeState::changed);
        connect(chat, &ChatController::chargeOptionChanged, this, &HomeState::changed);
    }
}

RoomHomeState::~RoomHomeState() = default;

HomeLedgerList RoomHomeState::ledgers() const {
    HomeLedgerList list = _families.families();
    // Null entries go before positions are handed out: {A, null, B} becomes {A, B}, so B stands at
    // 1.
    list.removeAll(nullptr);
    return list;
}

Rx<bool>& RoomHomeState::hasNewMessage() {
    return _families.newMessageFlag();
}

qint64 RoomHomeState::activeFamilyId() const {
    // No active ledger reads as 0, so callers compare plain ids.
    return _families.activeFamilyId().value_or(0);
}

void RoomHomeState::setActiveFamilyId(qint64 familyId) {
    _families.setActiveFamilyId(familyId);
}

ChargeGlobalOption RoomHomeState::chargeOption() const {
    return _chat != nullptr ? _chat->chargeOption() : defaultChargeGlobalOption();
}

qint64 RoomHomeState::createFamilyCount() const {
    return _families.createFamilyCount();
}

qint64 RoomHomeState::userId() const {
    return _families.userId();
}

std::optional<qint64> RoomHomeState::maxAccountSize() const {
    return _user != nullptr ? _user->maxAccountSize() : std::nullopt;
}

bool RoomHomeState::signedInThisRun() const {
    return _user != nullptr && _user->loginTime().has_value();
}

void RoomHomeState::setHomeList(QAbstractScrollArea* list) {
    _homeList = list;
}

QAbstractScrollArea* RoomHomeState::homeList() const {
    return _homeList;
}
