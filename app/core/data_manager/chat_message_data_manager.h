#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_message_list.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ChatRoom;
class ChatRoomDataManager;

// The operations on the message lists of the signed-in user's ledger rooms, by ledger id. Each room
// owns its list, bound to its own cache box ("room-messages-<user>-<ledger>"); a ledger id without a
// room gets one (not listed) on first use, so the list lives with the room until sign-out. Every
// change of a room's messages passes through here; the list itself (the room's message store)
// announces its rows.
class ChatMessageDataManager {
public:
    // `rooms` holds the rooms, and with them their lists; it outlives the manager.
    explicit ChatMessageDataManager(ChatRoomDataManager& rooms);
    ~ChatMessageDataManager();
    ChatMessageDataManager(const ChatMessageDataManager&) = delete;
    ChatMessageDataManager& operator=(const ChatMessageDataManager&) = delete;

    // The registered manager; nullptr before start-up made it.
    static ChatMessageDataManager* find();

    std::optional<qint64> userId() const { return _userId; }
    // The ledger ids that have a list (a room), in the order the rooms were made.
    std::vector<qint64> familyIds() const;

    // Binds the manager to the user; another user's lists are saved and closed first.
    QCoro::Task<void> init(qint64 userId);
    // Saves and closes the user's lists; no user afterwards (the rooms drop the lists at sign-out).
    QCoro::Task<void> doLogout();

    // The room's list; for a ledger the user does not have (or before sign-in) a new empty list that
    // nobody keeps: reading makes no room.
    std::shared_ptr<ChatMessageList> getMessageList(qint64 familyId);
    int getMessageCount(qint64 familyId);
    std::optional<qint64> getMaxMsgId(qint64 familyId);
    std::optional<qint64> getMinMsgId(qint64 familyId);
    // Reads the room's cached messages once; true when some were read.
    QCoro::Task<bool> loadRoomCached(qint64 familyId);
    // Writes every list's cache, one after the other.
    QCoro::Task<void> saveCache();
    // Starts writing the room's cache.
    void leaveRoom(qint64 familyId);
    // The room's list with the unread marker placed after the last read message.
    std::shared_ptr<ChatMessageList> enterRoom(const ChatRoom& room);

private:
    void _markUnreadMessage(const ChatRoom& room, ChatMessageList& list) const;
    // The lists of the rooms held now that belong to the manager's user.
    std::vector<std::shared_ptr<ChatMessageList>> _userLists() const;

    ChatRoomDataManager& _rooms;
    std::optional<qint64> _userId;
    // Counts sign-ins and sign-outs: a sign-out overtaken by a sign-in leaves the new user's lists.
    quint64 _session = 0;
    Lifetime _life;
};
