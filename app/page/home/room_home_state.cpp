#include "app/page/home/room_home_state.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/controller/user_controller.h"
#include "app/core/room/chat_room.h"
#include "common/utils/runtime/service_registry.h"

#include <QAbstractScrollArea>
#include <QSet>

RoomHomeState::RoomHomeState(FamilyController& families, QObject* parent)
    : HomeState(parent), _families(families), _followed(&families) {
    // The ledger list (a new cover, name or member list comes with the ledger's room).
    connect(&families, &FamilyController::familiesChanged, this, [this] {
        _followRooms();
        Q_EMIT changed();
    });
    // The chat state as a whole (a load ended) and the options of the totals across ledgers.
    if (auto* chat = ServiceRegistry::instance().find<ChatController>()) {
        connect(chat, &ChatController::updated, this, [this] {
            _followRooms();
            Q_EMIT changed();
        });
        connect(chat, &ChatController::chargeOptionChanged, this, &HomeState::changed);
    }
    _followRooms();
}

RoomHomeState::~RoomHomeState() = default;

bool RoomHomeState::follows(const FamilyController* families) const {
    return _followed != nullptr && _followed.data() == families;
}

void RoomHomeState::_followRooms() {
    QSet<qint64> listed;
    for (const std::shared_ptr<ChatRoom>& room : _families.families()) {
        if (room == nullptr) {
            continue;
        }
        const qint64 id = room->familyId();
        listed.insert(id);
        Following& following = _following[id];
        if (following.room.lock() == room) {
            continue;  // followed already
        }
        for (const QMetaObject::Connection& connection : following.connections) {
            disconnect(connection);
        }
        following = Following{room, {}};
        const auto changedLedger = [this, id] {
            _held.remove(id);
            Q_EMIT ledgerChanged(id);
        };
        ChatRoom* followed = room.get();
        QList<QMetaObject::Connection>& connections = following.connections;
        connections << connect(followed, &ChatRoom::counterChanged, this, changedLedger);
        connections << connect(followed, &ChatRoom::lastMessageChanged, this, changedLedger);
        connections << connect(followed, &ChatRoom::detailChanged, this, changedLedger);
        connections << connect(followed, &ChatRoom::categoriesChanged, this, changedLedger);
        connections << connect(followed, &ChatRoom::statisticsChanged, this, changedLedger);
        connections << connect(followed, &ChatRoom::viewSettingsChanged, this, changedLedger);
        connections << connect(followed, &ChatRoom::inputStateChanged, this, changedLedger);
    }
    // Rooms that left the list are no longer followed, and read afresh should they come back.
    _following.removeIf([&](const auto& entry) {
        if (listed.contains(entry.key())) {
            return false;
        }
        for (const QMetaObject::Connection& connection : entry.value().connections) {
            disconnect(connection);
        }
        return true;
    });
    _held.removeIf([&](const auto& held) { return !listed.contains(held.key()); });
}

std::shared_ptr<const HomeLedger> RoomHomeState::_read(const std::shared_ptr<ChatRoom>& room) const {
    const qint64 id = room->familyId();
    if (const auto found = _held.constFind(id); found != _held.cend() && found->room.lock() == room) {
        return found->ledger;
    }
    auto ledger = HomeLedger::of(room);
    _held.insert(id, Held{room, ledger});
    return ledger;
}

HomeLedgerList RoomHomeState::ledgers() const {
    HomeLedgerList list;
    for (const std::shared_ptr<ChatRoom>& room : _families.families()) {
        if (room == nullptr) {
            continue;
        }
        list.append(_read(room));
    }
    return list;
}

std::shared_ptr<const HomeLedger> RoomHomeState::ledger(qint64 familyId) const {
    for (const std::shared_ptr<ChatRoom>& room : _families.families()) {
        if (room != nullptr && room->familyId() == familyId) {
            return _read(room);
        }
    }
    return nullptr;
}

Rx<bool>& RoomHomeState::hasNewMessage() {
    return _families.newMessageFlag();
}

qint64 RoomHomeState::activeFamilyId() const {
    return _families.activeFamilyId().value_or(0);
}

void RoomHomeState::setActiveFamilyId(qint64 familyId) {
    _families.setActiveFamilyId(familyId);
}

ChargeGlobalOption RoomHomeState::chargeOption() const {
    const auto* chat = ServiceRegistry::instance().find<ChatController>();
    return chat != nullptr ? chat->chargeOption() : defaultChargeGlobalOption();
}

qint64 RoomHomeState::createFamilyCount() const {
    return _families.createFamilyCount();
}

qint64 RoomHomeState::userId() const {
    return _families.userId();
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
