#pragma once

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
class ChatMessageDataManager;
class ChatRoom;
class ChatRoomController;
class ChatRoomDataManager;
class ClockTimer;

// The application's chat state: the signed-in user's rooms brought in from the caches and the
// server, one merge path for every batch of messages, the send queue, and one ChatRoomController per
// ledger room. Registered once for the run; screens observe `updated` (and their room's controller).
//
// Every change to a room's messages goes through `_updateMessage`: last message and unread counter,
// the merge into the room's list, the follow-up reloads, the read receipt of the open room and the
// room's events.
//
// The send queue posts each message at once, after the message is in its room's cache box on disk,
// so a message the queue accepted is never lost. A guid is posted once at a time: queuing a message
// whose send is still in flight only changes it locally; an edit made meanwhile goes out when that
// send has answered.
class ChatController : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimerIntervalMs = 500;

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

    // The ledger's room controller; made for the room (the given one, else the ledger's) when
    // missing and `canCreate`; none otherwise.
    std::shared_ptr<ChatRoomController> getChatRoomController(std::optional<qint64> familyId, bool canCreate = true,
                                                              std::shared_ptr<ChatRoom> room = {});

    // The one merge path.
    void _updateMessage(std::optional<qint64> familyId, const ChatMessages& messages, bool doNotify = true,
                        std::shared_ptr<ChatRoom> room = {}, std::shared_ptr<ChatRoomController> roomController = {});
    // Emits `update` on the room controller (the given one, else the ledger's, made when the ledger
    // has a room); without one, notifies the chat controller's own listeners.
    void doUpdate(std::optional<qint64> familyId = std::nullopt, std::shared_ptr<ChatRoomController> roomController = {});
    // Merges a message-list reply: the rooms counted, 0 without data, -1 for a failed reply.
    int _processListMessages(const ApiResponse<ImmutableList<ChatResponseList>>& response);
    // Sends the read receipt of the room (the given one, else the ledger's) when something is unread
    // or `forced`, then marks the room read. False without a room (logged, no toast) or when the
    // server refused.
    QCoro::Task<bool> sendMessageReaded(std::shared_ptr<ChatRoom> room, qint64 familyId, bool forced = false);
    void doMessageReaded(ChatRoom& room, qint64 msgId);

    // ---- start-up, loading and lifecycle ----
    bool isInited() const;
    // Loads the signed-in user's data: the caches at once, the server now or right after. False when
    // already loaded or nobody is signed in.
    QCoro::Task<bool> init();
    QCoro::Task<void> _loadCache();
    QCoro::Task<bool> loadCachedRoomsMessages();
    // One load at a time: a call while one runs returns at once.
    QCoro::Task<void> loadRemote(bool forced = false);
    bool isLoadingRemote() const { return _busy; }
    QCoro::Task<int> loadAllRoomsMessages();
    QList<FamilyMessageRequest> getFamilyMessageRequest();
    qint64 getMaxMsgIdForRequest(qint64 familyId);
    QCoro::Task<bool> updateConnectivity(std::optional<QList<ConnectivityKind>> results = std::nullopt);
    void _onConnectivityChangedEvent(const QList<ConnectivityKind>& results);
    void _onHttpSuccessEvent();
    // `state` is the platform's lifecycle state ("resumed", "inactive", "paused", "detached", ...; a
    // "Type." prefix is ignored).
    void _onAppLifecycleEvent(const QString& state);
    // The event stream's business events by name and data: handed to the handler of their kind. An
    // unknown name, data that is not a JSON object or does not read as the payload is dropped.
    void _onSSEEvent(const QString& event, const QString& data);

    ChargeGlobalOption chargeOption() const;
    void setChargeOption(const ChargeGlobalOption& option);
    void rebuildChargeOption(const std::function<void(ChargeGlobalOptionBuilder&)>& updates);
    // Lets the user pick the range of the totals across ledgers; whether the choice changed.
    QCoro::Task<bool> changeGlobalStatisticsRangeType();

    void setFamilyListScroller(std::shared_ptr<FamilyListScroller> scroller);
    void scrollToNextUnreadFamily();
    void doLogout();

    // ---- the send queue ----
    QCoro::Task<bool> queueSendCharge(ChatRoomController& roomController, std::optional<QString> guid,
                                      ChatMessageChargeItem chargeItem, QString text);
    QCoro::Task<bool> queueSendText(ChatRoomController& roomController, QString text);
    QCoro::Task<bool> queueUpdateCharge(ChatMessageChargeItem chargeItem, QString text, ChatMessageItem message);
    // Shows the message as sending in its room and posts it.
    void addSendQueue(ChatMessageItem message);
    QCoro::Task<void> _onSendMessageEvent(ChatMessageItem message);
    QCoro::Task<bool> _sendToServer(ChatMessageItem message);
    QCoro::Task<bool> updateChargeToServer(ChatMessageItem message, bool showLoading = true);
    QCoro::Task<ChatMessageItem> fillChargeLocation(ChatMessageItem message);
    QCoro::Task<ChatMessageItem> fillChargeWeather(ChatMessageItem message);
    bool trySendFailedMessage(std::optional<qint64> familyId);
    int processTimeoutSendingMessages(qint64 familyId);
    // Guids whose send is in flight.
    const QSet<QString>& sendingGuids() const { return _inFlight; }

    // ---- the server's pushed events ----
    // Merges the event's message (or else its batch): the number merged, -1 without payload, -2 for
    // missing ids, -3 for a ledger the user does not have or a sender it does not list.
    int processFamilyMessageNew(const SseResponseMessageNew& message);
    // Marks the ledger read up to the event's message locally: -2 for missing ids, else 0.
    int processFamilyMessageRead(const SseResponseMessageNew& message);
    void processFamilyStatusText(const SseResponseMessageNew& message);
    void processStatusMessageUpdate(qint64 familyId, std::shared_ptr<ChatRoom> room, const ChatResponseSend& send);
    // Whether a message was removed; the room's controller (when it has one) hears "delete" or
    // "recall" with the guid, else the message number.
    bool processStatusMessageDelete(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload);
    bool processStatusMessageRecalled(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload);
    QCoro::Task<std::shared_ptr<ChatRoom>> processStatusFamilyChanged(qint64 familyId,
                                                                      std::optional<FamilyChangeTypeEnum> type);
    void processStatusCategoryChanged(qint64 familyId);
    void processFamilyStatistics(const SseResponseMessageNew& message);

    // ---- room operations ----
    std::shared_ptr<ChatRoomController> openFamily(qint64 familyId, std::shared_ptr<MessageScroller> scroller);
    void closeFamily(qint64 familyId, bool doNotify = true);
    QCoro::Task<int> loadRoomNextPage(std::shared_ptr<ChatRoom> room);
    QCoro::Task<int> loadRoomPrePage(std::shared_ptr<ChatRoom> room);
    // Removes the messages (on the server those it holds): the number removed, -2 when refused.
    QCoro::Task<int> doDelete(std::vector<ChatMessageItem> messages, std::shared_ptr<ChatRoom> room);
    // Replaces a sent message by the recall notice: the number replaced, -1 unsent, -2 refused.
    QCoro::Task<int> doRecall(ChatMessageItem message, std::shared_ptr<ChatRoom> room);
    // One charge from the server, merged into its room when the user has the ledger; the reply as is.
    QCoro::Task<ApiResponse<ChatResponseSend>> getChargeDetail(QString id);
    // Leaves the ledger; its room goes when the server agreed.
    QCoro::Task<RawApiResponse> unfollowFamily(qint64 familyId);
    // False, sending nothing, without the ledger's detail, for a user who does not administer it or
    // for an invalid phone number; on success the room is closed and the home screen shown.
    QCoro::Task<bool> deleteFamily(qint64 familyId, QString phone, QString code);
    QCoro::Task<bool> transferFamily(qint64 familyId, QString phone, QString code, qint64 newAdminMemberId);

Q_SIGNALS:
    // The chat state changed; screens rebuild.
    void updated();

private:
    QCoro::Task<void> _loadRemoteSteps(bool forced);
    QCoro::Task<void> _saveAndFlush();
    QCoro::Task<int> _loadRoomPage(std::shared_ptr<ChatRoom> room, qint64 msgId, MessageDirection direction);
    void _queue(ChatMessageItem message, bool edit);
    bool _removeByStatus(qint64 familyId, const std::optional<ChatResponseLoadStatusDelete>& payload,
                         const QString& roomEvent);
    bool _mayChangeFamily(qint64 familyId, const QString& phone);
    void _afterFamilyGone(qint64 familyId);
    void _markCutOffSends(qint64 familyId);
    void _notifyIfPastSplash();
    const ChatApi& _api() const;

    std::shared_ptr<ChatRoomDataManager> _rooms;
    std::shared_ptr<ChatMessageDataManager> _messages;
    std::shared_ptr<ChatApi> _chatApi;
    std::vector<std::pair<qint64, std::shared_ptr<ChatRoomController>>> _roomControllers;

    bool _busy = false;
    ClockTimer* _timer = nullptr;
    std::shared_ptr<FamilyListScroller> _familyListScroller;
    std::optional<int> _lastUnreadFamilyIndex;
    EventSubscription _lifecycleSubscription;
    EventSubscription _httpSuccessSubscription;
    bool _queueClosed = false;
    QSet<QString> _inFlight;
    // Edits of a message whose send was in flight, sent when that send has answered.
    QHash<QString, ChatMessageItem> _editsAfterSend;
    // The signed-in session's work (loads, sends, receipts); sign-out ends it.
    Lifetime _session;
    Lifetime _life;
};
