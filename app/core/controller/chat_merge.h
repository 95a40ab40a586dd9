#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/network_api/chat/family_message_request.h"
#include "common/utils/http/api_response.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ChatApi;
class ChatMerge;
class ChatLedgers;
class ChatMessageDataManager;
class ChatRoom;
class ChatRoomDataManager;
class ChatSignedInUser;

// Why a room was not marked read.
enum class ChatReadError {
    noRoom,         // the ledger has no room (logged)
    requestFailed,  // the server refused the receipt, or was not reached; the call is in the failure
};
QB_ENUM_NAMES(ChatReadError, noRoom, requestFailed)

// The message number up to which the room is marked read, or why it was not.
using ChatReadResult = Expected<qint64, Failure<ChatReadError>>;

// What the parts that bring messages in (the sync, the send queue) work with: the merge path, the
// stores they read beside it, and the server.
struct ChatStoreAccess {
    ChatMerge& merge;
    const ChatRoomDataManager& rooms;
    ChatMessageDataManager& messages;
    const ChatApi& api;
};

// The one path every batch of messages takes into its room, whatever its source (a server page, an
// event, the send queue, a local edit): the room's last message and unread counter, the merge into
// the room's message store (which announces the rows it changed), the follow-up reloads of the
// ledger's detail and categories, and the read receipt of the room on screen. The other parts of
// the chat (sync, send queue, event handler) merge through it.
class ChatMerge {
public:
    ChatMerge(ChatRoomDataManager& rooms, const ChatApi& api,
              const ChatSignedInUser& user, ChatLedgers& ledgers);
    ~ChatMerge();

    qint64 userId() const;

    // Merges a batch into the room (the caller found it, and answers for a ledger without one; the
    // merge never looks a room up); nothing for an empty batch.
    void updateMessage(const std::shared_ptr<ChatRoom>& room, const ChatMessages& messages);
    // Merges a message-list reply: the rooms counted, 0 without data; a failed reply is an error.
    // Each room of an entry in `asked` (the requests the reply answers) takes its answer into its
    // sync position; its first page counts as reached when nothing lies below the stretch known
    // whole, and as not reached when a new stretch began.
    ChatLoadResult processListMessages(const ApiResponse<ImmutableList<ChatResponseList>>& response,
                                       const QList<FamilyMessageRequest>& asked = {});

    // Asks the detail of a ledger the server refused again (started without waiting): a membership
    // that changed heals, a ledger no longer the user's closes. One reload per ledger at a time,
    // however many loads and sends were refused meanwhile.
    void reloadRefusedLedger(qint64 familyId);
    // The ledger's detail fetched now and awaited: its room, none when the ledger is gone.
    QCoro::Task<std::shared_ptr<ChatRoom>> reloadDetail(qint64 familyId);

    // Sends the read receipt of the room (the given one, else the ledger's) when something is unread
    // or `forced`, then marks the room read: the message number marked, or `noRoom` / `requestFailed`.
    QCoro::Task<ChatReadResult> sendMessageReaded(std::shared_ptr<ChatRoom> room, qint64 familyId,
                                                  bool forced = false);

    // Sign-out: the receipts and reloads in progress end.
    void reset() {
        _session.renew();
        _reloadingRefused.clear();
    }

private:
    ChatRoomDataManager& _rooms;
    const ChatApi& _api;
    const ChatSignedInUser& _user;
    ChatLedgers& _ledgers;
    QSet<qint64> _reloadingRefused;
    Lifetime _session;
};
