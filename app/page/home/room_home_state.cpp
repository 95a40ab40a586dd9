#include "app/page/home/room_home_state.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "common/utils/runtime/service_registry.h"

#include <QAbstractScrollArea>

RoomHomeState::RoomHomeState(ChatRoomDataManager& manager, QObject* parent) : HomeState(parent), _manager(manager) {
    // The chat controller's merges, loads and sends change what the cards show.
    if (auto* chat = ServiceRegistry::instance().find<ChatController>()) {
        connect(chat, &ChatController::updated, this, &RoomHomeState::notifyChanged);
    }
    // So do the ledger controller's: a new cover, name or member list.
    if (auto* families = FamilyController::instance()) {
        connect(families, &FamilyController::familiesChanged, this, &RoomHomeState::notifyChanged);
    }
}

HomeLedgerList RoomHomeState::ledgers() const {
    HomeLedgerList list;
    for (const std::shared_ptr<ChatRoom>& room : _manager.families()) {
        if (room == nullptr) {
            continue;
        }
        auto ledger = std::make_shared<HomeLedger>();
        ledger->id = room->familyId();
        ledger->detail = room->familyDetail();
        ledger->newMsgCount = room->newMsgCount();
        ledger->lastMessage = room->lastMessage();
        ledger->draft = room->lastInputDarft().value_or(QString());
        ledger->statistics = room->statistics();
        ledger->statisticsMap = room->statisticsMap();
        ledger->hideStatisticsExpense = room->hideStatisticsExpense();
        ledger->hideStatisticsIncome = room->hideStatisticsIncome();
        ledger->room = room;
        list.append(ledger);
    }
    return list;
}

Rx<bool>& RoomHomeState::hasNewMessage() {
    return _manager.newMessageFlag;
}

qint64 RoomHomeState::activeFamilyId() const {
    return _manager.activeFamilyId().value_or(0);
}

void RoomHomeState::setActiveFamilyId(qint64 familyId) {
    _manager.setActiveFamilyId(familyId);
}

ChargeGlobalOption RoomHomeState::chargeOption() const {
    const auto* chat = ServiceRegistry::instance().find<ChatController>();
    return chat != nullptr ? chat->chargeOption() : defaultChargeGlobalOption();
}

qint64 RoomHomeState::createFamilyCount() const {
    qint64 count = 0;
    for (const std::shared_ptr<ChatRoom>& room : _manager.families()) {
        count += room != nullptr && room->userIsAdmin() ? 1 : 0;
    }
    return count;
}

qint64 RoomHomeState::userId() const {
    return _manager.userId().value_or(0);
}

std::optional<qint64> RoomHomeState::maxAccountSize() const {
    const auto* user = ServiceRegistry::instance().find<UserController>();
    return user != nullptr ? user->maxAccountSize() : std::nullopt;
}

bool RoomHomeState::signedInThisRun() const {
    const auto* user = ServiceRegistry::instance().find<UserController>();
    return user != nullptr && user->loginTime().has_value();
}

void RoomHomeState::setHomeList(QAbstractScrollArea* list) {
    _homeList = list;
}

QAbstractScrollArea* RoomHomeState::homeList() const {
    return _homeList;
}
