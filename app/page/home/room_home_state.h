#pragma once

#include "app/page/home/home_state.h"

#include <QPointer>

class ChatController;
class FamilyController;
class UserController;

// The home screen's state over the controllers it is handed: the family controller's listed rooms
// (the rooms themselves, in list order), the new-message flag and the active ledger; the user
// controller's ledger limit and sign-in of this run; the chat controller's charge options (their
// defaults without one).
//
// The ledger list, the charge options or the chat state as a whole changing is `changed`; what one
// room announces the home list follows on the room itself.
class RoomHomeState : public HomeState {
    Q_OBJECT
public:
    RoomHomeState(FamilyController& families, ChatController* chat, UserController* user, QObject* parent = nullptr);
    ~RoomHomeState() override;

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

private:
    FamilyController& _families;
    QPointer<ChatController> _chat;
    QPointer<UserController> _user;
    QPointer<QAbstractScrollArea> _homeList;
};
