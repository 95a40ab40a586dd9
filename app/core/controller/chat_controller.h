#pragma once

#include "app/core/controller/chat_results.h"
#include "app/core/controller/family_list_scroller.h"
#include "app/core/controller/message_scroller.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/model/chat_server/sse_response_message_new.h"
#include "app/core/network_api/chat/family_message_request.h"
#include "app/core/network_api/common/api_call.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/api_response.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/runtime/lifetime.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ChatApi;
class ChatEventHandler;
class ChatMessageDataManager;
class ChatRoom;
class ChatRoomController;
class ChatRoomDataManager;
class ChatSendQueue;
class ChatSync;

// The application's chat state: the signed-in user's rooms brought in from the caches and the
// server, one merge path for every batch of messages, the send queue, and one ChatRoomController per
// ledger room. Registered once for the run; screens observe `updated` (and their room's controller).
//
// The facade the screens call: its parts are the sync and merge path (ChatSync), the send queue
// (ChatSendQueue) and the handler of the server's pushed events (ChatEventHandler); the functions
// under their headings forward to them.
class ChatController : public QObject {
    Q_OBJECT
public:

    // Looks up ChatRoomDataManager and ChatMessageDataManager in the service registry (both must be
    // registered) and ChatApi (a default one when none is).
    ChatController();
    ~ChatController() override;

    // Subscribes to the send queue's sources: the lifecycle and HTTP-success events of the bus and
    // the connectivity changes.
    void onReady();
    // Signs out, cancels the bus subscriptions and closes the send queue.
    void onClose();

    // ---- core state ----
    qint64 userId() const;
    std::optional<qint64> activeFamilyId() const;
    // The first room of the ledger id; none for a missing or negative id.
    std::shared_ptr<ChatRoom> findRoom(std::optional<qint64> familyId) const;
    std::vector<std::shared_ptr<ChatRoom>> rooms() const;
    ChatRoomDataManager& roomData() const { return *_rooms; }
    ChatMessageDataManager& messageData() const { return *_messages; }
    const ChatApi& chatApi() const { return *_chatApi; }

    // The ledger's room controller; made for the room (the given one, else the ledger's) when
    // missing and `canCreate`; none otherwise.
    std::shared_ptr<ChatRoomController> getChatRoomController(std::optional<qint64> familyId, bool canCreate = true,
                                                              std::shared_ptr<ChatRoom> room = {});

    // ---- sync and merge (see ChatSync) ----
    ChatSync& sync() const { return *_sync; }
    void _updateMessage(std::optional<qint64> familyId, const ChatMessages& messages, bool doNotify = true,
                        std::shared_ptr<ChatRoom> room = {}, std::shared_ptr<ChatRoomController> roomController = {});
    ChatLoadResult _processListMessages(const ApiResponse<ImmutableList<ChatResponseList>>& response);
    QCoro::Task<bool> sendMessageReaded(std::shared_ptr<ChatRoom> room, qint64 familyId, bool forced = false);
    bool isInited() const;
    QCoro::Task<bool> init();
    QCoro::Task<void> _loadCache();
    QCoro::Task<bool> loadCachedRoomsMessages();
    QCoro::Task<void> loadRemote(bool forced = false);
    bool isLoadingRemote() const;
    QCoro::Task<ChatLoadResult> loadAllRoomsMessages();
    QList<FamilyMessageRequest> getFamilyMessageRequest();
    QCoro::Task<ChatLoadResult> loadRoomPrePage(std::shared_ptr<ChatRoom> room);
    QCoro::Task<ApiResponse<ChatResponseSend>> getChargeDetail(QString id);

    // ---- lifecycle ----
    QCoro::Task<bool> updateConnectivity(std::optional<QList<ConnectivityKind>> results = std::nullopt);
    void _onConnectivityChangedEvent(const QList<ConnectivityKind>& results);
    void _onHttpSuccessEvent();
    // `state` is the platform's lifecycle state ("resumed", "inactive", "paused", "detached", ...; a
    // "Type." prefix is ignored).
    void _onAppLifecycleEvent(const QString& state);

    ChargeGlobalOption chargeOption() const;
    void setChargeOption(const ChargeGlobalOption& option);
    void rebuildChargeOption(const std::function<void(ChargeGlobalOptionBuilder&)>& updates);
    // Lets the user pick the range of the totals across ledgers; whether the choice changed.
    QCoro::Task<bool> changeGlobalStatisticsRangeType();

    void setFamilyListScroller(std::shared_ptr<FamilyListScroller> scroller);
    void scrollToNextUnreadFamily();
    void doLogout();

    // ---- the send queue (see ChatSendQueue) ----
    ChatSendQueue& sendQueue() const { return *_sendQueue; }
    QCoro::Task<ChatSendResult> queueSendCharge(ChatRoomController& roomController, std::optional<QString> guid,
                                                ChatMessageChargeItem chargeItem, QString text);
    QCoro::Task<ChatSendResult> queueSendText(ChatRoomController& roomController, QString text);
    QCoro::Task<ChatSendResult> queueUpdateCharge(ChatMessageChargeItem chargeItem, QString text,
                                                  ChatMessageItem message);
    void addSendQueue(ChatMessageItem message);
    QCoro::Task<ChatSendResult> updateChargeToServer(ChatMessageItem message, bool showLoading = true);
    // What the user is told of a refused send (the ledger's refusal); empty for the other reasons.
    static QString sendErrorText(ChatSendError error);
    bool trySendFailedMessage(std::optional<qint64> familyId);
    int processTimeoutSendingMessages(qint64 familyId);
    const QSet<QString>& sendingGuids() const;

    // ---- the server's pushed events (see ChatEventHandler) ----
    ChatEventHandler& eventHandler() const { return *_eventHandler; }
    void _onSSEEvent(const QString& event, const QString& data);

    // ---- room operations ----
    std::shared_ptr<ChatRoomController> openFamily(qint64 familyId, std::shared_ptr<MessageScroller> scroller);
    void closeFamily(qint64 familyId, bool doNotify = true);
    // Removes the messages (on the server those it holds): the number removed, or `requestFailed`
    // (with the call) when the server refused.
    QCoro::Task<MessageChangeResult> doDelete(std::vector<ChatMessageItem> messages, std::shared_ptr<ChatRoom> room);
    // Replaces a sent message by the recall notice: the number replaced, or `notSent` / `requestFailed`.
    QCoro::Task<MessageChangeResult> doRecall(ChatMessageItem message, std::shared_ptr<ChatRoom> room);

    // Announces a pushed event that was refused in a way the user is told of (ChatEventHandler).
    void announceEventRefused(ChatEventError error) { Q_EMIT pushedEventRefused(error); }
    // Announces a send of the queue that failed in the background (ChatSendQueue).
    void announceSendFailed(const ChatSendFailure& failure) { Q_EMIT sendFailed(failure); }
    // Announces a load of a room's messages that nobody awaits and that failed (opening a room).
    void announceLoadFailed(const ChatLoadFailure& failure) { Q_EMIT loadFailed(failure); }

Q_SIGNALS:
    // The chat state changed; screens rebuild.
    void updated();
    // A pushed event was refused; the home screen tells the user (ChatEventHandler::refusalText).
    void pushedEventRefused(ChatEventError error);
    // A message the queue sent on its own did not go out; the home screen tells the user.
    void sendFailed(const ChatSendFailure& failure);
    // The newest messages of a room that was opened could not be loaded; the home screen tells it.
    void loadFailed(const ChatLoadFailure& failure);

private:
    QCoro::Task<void> _saveAndFlush();

    std::shared_ptr<ChatRoomDataManager> _rooms;
    std::shared_ptr<ChatMessageDataManager> _messages;
    std::shared_ptr<ChatApi> _chatApi;
    std::vector<std::pair<qint64, std::shared_ptr<ChatRoomController>>> _roomControllers;

    std::shared_ptr<FamilyListScroller> _familyListScroller;
    std::optional<int> _lastUnreadFamilyIndex;
    EventSubscription _lifecycleSubscription;
    EventSubscription _httpSuccessSubscription;
    std::unique_ptr<ChatSendQueue> _sendQueue;
    std::unique_ptr<ChatEventHandler> _eventHandler;
    std::unique_ptr<ChatSync> _sync;
    // The signed-in session's work (loads, sends, receipts); sign-out ends it.
    Lifetime _session;
    Lifetime _life;
};
