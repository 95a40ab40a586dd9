#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/network_api/chat/family_message_request.h"
#include "common/utils/http/api_response.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ChatController;
class ChatRoom;
class ChatRoomController;
class ClockTimer;

// The chat's sync with the caches and the server: the signed-in user's rooms from the caches first,
// then the server (profile, ledger list, every room's newest messages, the event stream), pages of a
// room, one charge; and the one merge path every batch of messages takes, with the read receipts
// it sends for the open room.
//
// Every change to a room's messages goes through `_updateMessage`: last message and unread counter,
// the merge into the room's list, the follow-up reloads, the read receipt of the open room and the
// room's events.
class ChatSync {
public:
    static constexpr int kTimerIntervalMs = 500;

    explicit ChatSync(ChatController& chat);
    ~ChatSync();

    // ---- the merge path ----
    void _updateMessage(std::optional<qint64> familyId, const ChatMessages& messages, bool doNotify = true,
                        std::shared_ptr<ChatRoom> room = {}, std::shared_ptr<ChatRoomController> roomController = {});
    // Emits `update` on the room controller (the given one, else the ledger's, made when the ledger
    // has a room); without one, notifies the chat controller's own listeners.
    void doUpdate(std::optional<qint64> familyId = std::nullopt, std::shared_ptr<ChatRoomController> roomController = {});
    // Merges a message-list reply: the rooms counted, 0 without data; a failed reply is an error.
    ChatLoadResult _processListMessages(const ApiResponse<ImmutableList<ChatResponseList>>& response);

    // ---- read receipts ----
    // Sends the read receipt of the room (the given one, else the ledger's) when something is unread
    // or `forced`, then marks the room read. False without a room (logged, no toast) or when the
    // server refused.
    QCoro::Task<bool> sendMessageReaded(std::shared_ptr<ChatRoom> room, qint64 familyId, bool forced = false);
    void doMessageReaded(ChatRoom& room, qint64 msgId);

    // ---- loading ----
    bool isInited() const;
    // Loads the signed-in user's data: the caches at once, the server now or right after. False when
    // already loaded or nobody is signed in.
    QCoro::Task<bool> init();
    QCoro::Task<void> _loadCache();
    QCoro::Task<bool> loadCachedRoomsMessages();
    // One load at a time: a call while one runs returns at once.
    QCoro::Task<void> loadRemote(bool forced = false);
    bool isLoadingRemote() const { return _busy; }
    QCoro::Task<ChatLoadResult> loadAllRoomsMessages();
    QList<FamilyMessageRequest> getFamilyMessageRequest();
    qint64 getMaxMsgIdForRequest(qint64 familyId);
    QCoro::Task<ChatLoadResult> loadRoomNextPage(std::shared_ptr<ChatRoom> room);
    QCoro::Task<ChatLoadResult> loadRoomPrePage(std::shared_ptr<ChatRoom> room);
    // One charge from the server, merged into its room when the user has the ledger; the reply as is.
    QCoro::Task<ApiResponse<ChatResponseSend>> getChargeDetail(QString id);

    // Sign-out: loads and receipts in progress end, the stream's timer stops.
    void reset();

private:
    QCoro::Task<void> _loadRemoteSteps(bool forced);
    QCoro::Task<ChatLoadResult> _loadRoomPage(std::shared_ptr<ChatRoom> room, qint64 msgId, MessageDirection direction);
    void _notifyIfPastSplash();

    ChatController& _chat;
    bool _busy = false;
    ClockTimer* _timer = nullptr;
    // The signed-in session's loads and receipts; sign-out ends them.
    Lifetime _session;
    Lifetime _life;
};
