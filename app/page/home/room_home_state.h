#pragma once

#include "app/page/home/home_state.h"

#include <QHash>
#include <QList>
#include <QPointer>

class ChatRoom;
class FamilyController;

// The home screen's state over the family controller: its ledgers' rooms in list order (each read
// once and held until its room announces a change), the
// new-message flag and the active ledger; the user controller's ledger limit and sign-in of this run;
// the chat controller's charge options (their defaults without one).
//
// It follows what the rooms announce: a room's counter, last message, detail, totals, view settings
// categories or draft changing is `ledgerChanged` for that ledger; the ledger list, the charge options or the
// chat state as a whole changing is `changed`.
class RoomHomeState : public HomeState {
    Q_OBJECT
public:
    explicit RoomHomeState(FamilyController& families, QObject* parent = nullptr);
    ~RoomHomeState() override;

    HomeLedgerList ledgers() const override;
    std::shared_ptr<const HomeLedger> ledger(qint64 familyId) const override;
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

    // Whether the state follows this family controller (the one it was made for, still there).
    bool follows(const FamilyController* families) const;

private:
    // Follows the rooms of the list as it is now.
    void _followRooms();
    // The room's ledger as held, read anew when the room changed since.
    std::shared_ptr<const HomeLedger> _read(const std::shared_ptr<ChatRoom>& room) const;

    struct Held {
        std::weak_ptr<ChatRoom> room;
        std::shared_ptr<const HomeLedger> ledger;
    };

    FamilyController& _families;
    QPointer<QObject> _followed;
    QPointer<QAbstractScrollArea> _homeList;
    // The listed rooms followed, by ledger: a room made anew for a ledger is followed anew.
    struct Following {
        std::weak_ptr<ChatRoom> room;
        QList<QMetaObject::Connection> connections;
    };
    QHash<qint64, Following> _following;
    mutable QHash<qint64, Held> _held;
};
