#pragma once

#include "app/core/model/chat/charge_global_option.h"
#include "app/page/home/home_ledger.h"
#include "common/utils/runtime/rx.h"

#include <QObject>

#include <optional>

class QAbstractScrollArea;

// What the home screen reads of the application state, in one place: the listed rooms, the
// new-message flag, the ledger opened beside the list, the user's charge options and ledger limit.
// The family, chat and user controllers serve it (RoomHomeState); the home screen makes it over the
// controllers it was handed, and hands it to its parts. Without a family controller the home screen
// shows an empty list (EmptyHomeState).
class HomeState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The listed rooms in the room list's order.
    virtual HomeLedgerList ledgers() const = 0;
    // Whether the ledger is listed now.
    bool lists(qint64 familyId) const;
    virtual Rx<bool>& hasNewMessage() = 0;
    // The ledger opened beside the list; 0 or less for none.
    virtual qint64 activeFamilyId() const = 0;
    virtual void setActiveFamilyId(qint64 familyId) = 0;
    virtual ChargeGlobalOption chargeOption() const = 0;
    // The most ledgers the user may create; none for no limit.
    virtual std::optional<qint64> maxAccountSize() const = 0;
    // The ledgers in which the user is an administrator.
    virtual qint64 createFamilyCount() const = 0;
    virtual qint64 userId() const = 0;
    // Whether the user signed in during this run (not a sign-in taken over from the last run).
    virtual bool signedInThisRun() const = 0;
    // The home list's scroll area, for scrolling to a ledger; null when the list goes.
    virtual void setHomeList(QAbstractScrollArea* list) = 0;

    // Opens `familyId` beside the list: it becomes the active ledger, and the views are told.
    void chooseLedger(qint64 familyId);

Q_SIGNALS:
    // The ledger list, the charge options or the chat state as a whole changed (a room's own change
    // is the room's signal).
    void changed();
    // Another ledger was opened beside the list.
    void activeLedgerChanged(qint64 familyId);
};

// The state without ledgers that stands in while none is registered.
class EmptyHomeState : public HomeState {
    Q_OBJECT
public:
    using HomeState::HomeState;
    HomeLedgerList ledgers() const override { return {}; }
    Rx<bool>& hasNewMessage() override { return _hasNewMessage; }
    qint64 activeFamilyId() const override { return _active; }
    void setActiveFamilyId(qint64 familyId) override { _active = familyId; }
    ChargeGlobalOption chargeOption() const override;
    std::optional<qint64> maxAccountSize() const override { return std::nullopt; }
    qint64 createFamilyCount() const override { return 0; }
    qint64 userId() const override { return 0; }
    bool signedInThisRun() const override { return false; }
    void setHomeList(QAbstractScrollArea*) override {}

private:
    Rx<bool> _hasNewMessage{false};
    qint64 _active = 0;
};
