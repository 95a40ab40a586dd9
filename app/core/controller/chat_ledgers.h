#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/controller/family_results.h"

#include <qcoro/qcorotask.h>

#include <memory>

class ChatRoom;

// The ledgers the chat asks for: their list and detail, their category trees and the invitations.
// The application registers the family controller's answers; this default opens the user's rooms
// from the cache and fetches nothing.
class ChatLedgers {
public:
    virtual ~ChatLedgers();

    // Whether the ledger list of `userId` is loaded (its rooms are open).
    virtual bool isFamilyInited(qint64 userId) const;
    // Opens the user's room boxes and reads the cached ledger list; `ledgersUnread` when they could
    // not be read.
    virtual QCoro::Task<ChatSyncResult<>> initFamilies(qint64 userId);
    // The ledger list from the server (no error toast, no overlay); `ledgersFailed` when it did not load.
    virtual QCoro::Task<ChatSyncResult<>> loadRemoteFamilies(bool forced);
    // Started without waiting: the ledger's detail or category tree when older than the minutes.
    virtual void refreshFamilyDetail(qint64 familyId, int timeOutMinutes);
    virtual void refreshFamilyCategories(qint64 familyId, int timeOutMinutes);
    // Started without waiting: the invitations waiting for the user.
    virtual void processInvitations();
    // The ledger list's screens rebuild.
    virtual void notifyFamilies();
    // The ledger's detail fetched now; its room, none when the ledger is gone.
    virtual QCoro::Task<std::shared_ptr<ChatRoom>> reloadFamilyDetail(qint64 familyId);
    // Started without waiting: the ledger's category tree, fetched now.
    virtual void reloadFamilyCategories(qint64 familyId);
    // Shows the invitations waiting for the user and sends the answers; the default has none.
    virtual QCoro::Task<FamilyResult<FamilyInvitationAnswers>> handleInvitations();

    // The registered implementation, else the default.
    static ChatLedgers& instance();
};
