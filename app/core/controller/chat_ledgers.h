#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/controller/family_results.h"

#include <qcoro/qcorotask.h>

#include <memory>

class ChatRoom;
class ChatRoomDataManager;

// The ledgers the chat asks for: their list and detail, their category trees and the invitations.
// The application hands the chat the family controller's answers; this default opens the user's rooms
// (those the chat controller hands it, `useRooms`) from the cache and fetches nothing.
class ChatLedgers {
public:
    virtual ~ChatLedgers();

    // Whether the ledger list of `userId` is loaded (its rooms are open).
    virtual bool isFamilyInited(qint64 userId) const;
    // Opens the user's room boxes and reads the cached ledger list.
    virtual QCoro::Task<FamilyResult<>> initFamilies(qint64 userId);
    // The ledger list from the server (no error toast, no overlay).
    virtual QCoro::Task<FamilyResult<>> loadRemoteFamilies(bool forced);
    // The ledger's detail or category tree when older than the minutes.
    virtual QCoro::Task<FamilyResult<>> refreshFamilyDetail(qint64 familyId, int timeOutMinutes);
    virtual QCoro::Task<FamilyResult<>> refreshFamilyCategories(qint64 familyId, int timeOutMinutes);
    // The invitations waiting for the user, told over the home screen once it shows.
    virtual QCoro::Task<FamilyResult<>> processInvitations();
    // The ledger list's screens rebuild.
    virtual void notifyFamilies();
    // The ledger's detail fetched now; its room, none when the ledger is gone.
    virtual QCoro::Task<std::shared_ptr<ChatRoom>> reloadFamilyDetail(qint64 familyId);
    // The ledger's category tree, fetched now.
    virtual QCoro::Task<FamilyResult<>> reloadFamilyCategories(qint64 familyId);
    // Shows the invitations waiting for the user and sends the answers; the default has none.
    virtual QCoro::Task<FamilyResult<FamilyInvitationAnswers>> handleInvitations();
    // Tells the user, over the home screen, of a failure nobody waits for; the default logs it.
    virtual void announceFailure(const Failure<FamilyError>& failure);

    // Awaits `task`, started by the chat without waiting, and tells its failure as above. The caller
    // keeps these ledgers alive until `task` ends (a guard of its own life around `task`).
    QCoro::Task<void> announcedFailure(QCoro::Task<FamilyResult<>> task);

    // The rooms the chat works on, handed over by the chat controller made with these ledgers.
    void useRooms(std::weak_ptr<ChatRoomDataManager> rooms) { _rooms = std::move(rooms); }

protected:
    std::shared_ptr<ChatRoomDataManager> rooms() const { return _rooms.lock(); }

private:
    std::weak_ptr<ChatRoomDataManager> _rooms;
};
