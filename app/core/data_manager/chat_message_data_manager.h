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

// The signed-in user's message lists as a whole: binding them to the user, saving and closing them,
// and the unread marker of a room being entered. Each room owns its list (`ChatRoom::messages`),
// bound to its own cache box ("room-messages-<user>-<ledger>"); only a ledger list or a ledger's
// detail makes a room, so a ledger without a room has no list, and whoever works on one ledger's
// messages finds its room first (ChatRoomDataManager::find) and answers itself when there is none.
// The list (the room's message store) announces its rows.
class ChatMessageDataManager {
public:
    // `rooms` holds the rooms, and with them their lists; it outlives the manager.
    explicit ChatMessageDataManager(ChatRoomDataManager& rooms);
    ~ChatMessageDataManager();
    ChatMessageDataManager(const ChatMessageDataManager&) = delete;
    ChatMessageDataManager& operator=(const ChatMessageDataManager&) = delete;


    std::optional<qint64> userId() const { return _userId; }
    // The ledger ids that have a list (a room), in the order the rooms were made.
    std::vector<qint64> familyIds() const;

    // Binds the manager to the user; another user's lists are saved and closed first.
    QCoro::Task<void> init(qint64 userId);
    // Saves and closes the user's lists; no user afterwards (the rooms drop the lists at sign-out).
    QCoro::Task<void> doLogout();

    // Writes every list's cache, one after the other.
    QCoro::Task<void> saveCache();
    // Places the unread marker of the room's list after the last read message.
    void enterRoom(const ChatRoom& room);
    // Removes the messages (by guid) from the room's list and answers how many were removed; the
    // statistics screens hear of it on the event bus (messagesDelete, the guids as given), also when
    // the room's list held none of them (a charge of another month the server deleted).
    int deleteMessages(ChatRoom& room, const ChatMessages& messages);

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
