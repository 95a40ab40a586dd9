#pragma once

#include "app/page/home/home_state.h"

#include <QPointer>

class ChatRoomDataManager;

// The home screen's state over the room data manager: the manager's rooms in list order, its
// new-message flag and its active ledger; the user controller's ledger limit and sign-in of this run;
// the chat controller's charge options (their defaults without one).
// Whoever changes the rooms tells the list with notifyChanged / notifyLedgerChanged.
class RoomHomeState : public HomeState {
    Q_OBJECT
public:
    explicit RoomHomeState(ChatRoomDataManager& manager, QObject* parent = nullptr);

    HomeLedgerList ledgers() const override;
    Rx<bool>& hasNewMessage() override;
    qint64 activeFamilyId() const override;
    void setActiveFamilyId(qint64 familyId) override;
    ChargeGlobalOption chargeOption() const override;
    std::optional<qint64> maxAccountSize() const override;
    // The ledgers in which the user holds a manager member.
    qint64 createFamilyCount() const override;
    qint64 userId() const override;
    bool signedInThisRun() const override;
    void setHomeList(QAbstractScrollArea* list) override;
    QAbstractScrollArea* homeList() const;

    void notifyChanged() { Q_EMIT changed(); }
    void notifyLedgerChanged(qint64 familyId) { Q_EMIT ledgerChanged(familyId); }

    const ChatRoomDataManager& manager() const { return _manager; }

private:
    ChatRoomDataManager& _manager;
    QPointer<QAbstractScrollArea> _homeList;
};
