#pragma once

#include "app/core/controller/chat_event_handler.h"
#include "app/core/controller/chat_ports.h"
#include "app/core/controller/chat_results.h"
#include "app/core/controller/chat_room_operations.h"
#include "app/core/controller/chat_sync.h"
#include "app/core/controller/family_list_scroller.h"
#include "app/core/controller/message_scroller.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/room/room_directory.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/http/api_response.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/runtime/lifetime.h"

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
class ChatCommonData;
class ChatDevice;
class ChatLedgers;
class ChatMerge;
class ChatMessageDataManager;
class ChatRoom;
class ChatRoomController;
class ChatRoomDataManager;
class ChatSendQueue;
class ChatSignedInUser;
class ChatStreamLink;

// Why the user's charge options were left as they were.
enum class ChargeOptionError {
    unchanged,  // the one chosen is the one in the options
};
QB_ENUM_NAMES(ChargeOptionError, unchanged)

// The value now in the options, or why they were left as they were.
using ChargeOptionChange = Expected<qint64, ChargeOptionError>;

// The application's chat state: the signed-in user's rooms brought in from the caches and the
// server, the one merge path for every batch of messages, the send queue, and one ChatRoomController
// per ledger room. Registered once for the run.
//
// Its parts each get what they need and nothing of the controller: the merge path (ChatMerge), the
// sync with the caches and the server (ChatSync), the send queue (ChatSendQueue) and the handler of
// the server's pushed events (ChatEventHandler). The controller wires them and keeps the operations
// that are its own: start-up, the lifecycle, the user's charge options, opening and closing rooms,
// deleting and recalling messages. The rooms and their message stores announce their own changes;
// `updated` tells of the chat state as a whole (a load ended, the app came back).
class ChatController : public QObject, public ChatRoomWithdrawing {
    Q_OBJECT
public:

    // Works on the given rooms and message lists (both required) and server (a default one without);
    // the services around the chat are the given ports, their defaults where none is given. Hands
    // each part what it uses (the default ledgers port these rooms).
    ChatController(std::shared_ptr<ChatRoomDataManager> rooms, std::shared_ptr<ChatMessageDataManager> messages,
                   std::shared_ptr<ChatApi> chatApi = {}, ChatPorts ports = {});
    ~ChatController() override;

    // Subscribes to the lifecycle and HTTP-success events of the bus, the connectivity changes and
    // the network status.
    void onReady();
    // Signs out, cancels the bus subscriptions and closes the send queue.
    void onClose();

    // ---- core state ----
    qint64 userId() const;
    std::optional<qint64> activeFamilyId() const;
    std::vector<std::shared_ptr<ChatRoom>> rooms() const;
    ChatRoomDataManager& roomData() const { return *_rooms; }
    // The ledgers' rooms by id.
    const RoomDirectory& roomDirectory() const;
    ChatMessageDataManager& messageData() const { return *_messages; }

    // The ledger's room controller, which its room owns; made for the room (the given one, else the
    // ledger's) when missing and `canCreate`; none otherwise. The link keeps the room, and with it
    // the controller, for as long as it is held.
    std::shared_ptr<ChatRoomController> getChatRoomController(std::optional<qint64> familyId, bool canCreate = true,
                                                              std::shared_ptr<ChatRoom> room = {});

    // ---- the parts ----
    ChatMerge& merge() const { return *_merge; }
    ChatSync& sync() const { return *_sync; }
    ChatSendQueue& sendQueue() const { return *_sendQueue; }
    ChatEventHandler& eventHandler() const { return *_eventHandler; }

    // ---- start-up, loading and lifecycle (the sync's `init` and `loadRemote` load) ----
    void _onConnectivityChangedEvent(const QList<ConnectivityKind>& results);
    void _onHttpSuccessEvent();
    // `state` is the platform's lifecycle state ("resumed", "inactive", "paused", "detached", ...; a
    // "Type." prefix is ignored).
    void _onAppLifecycleEvent(const QString& state);

    ChargeGlobalOption chargeOption() const;
    void setChargeOption(const ChargeGlobalOption& option);
    // Changes the stored options and announces them (chargeOptionChanged).
    void rebuildChargeOption(const std::function<void(ChargeGlobalOptionBuilder&)>& updates);
    // Stores the range of the totals across ledgers the user chose (-1: no totals): the range stored,
    // or `unchanged` when it is the one in the options already.
    ChargeOptionChange changeGlobalStatisticsRangeType(qint64 range);

    void setFamilyListScroller(std::shared_ptr<FamilyListScroller> scroller);
    void scrollToNextUnreadFamily();
    // Sign-out, first step: the loads, sends and receipts in progress, the timer and the event stream
    // stop, so nothing goes to the server after the token is cleared.
    void stopSession();
    // Sign-out: `stopSession`, then the user's message and room stores close.
    void doLogout();

    // ---- the user's message operations ----
    // The charge editor sends its edits through `sendQueue()` itself.
    // One charge from the server, merged into its room; `requestFailed` (with the call) when the server
    // refused or answered without the charge.
    QCoro::Task<Expected<ChatResponseSend, Failure<ChatLoadError>>> getChargeDetail(QString id);

    // ---- room operations ----
    std::shared_ptr<ChatRoomController> openFamily(qint64 familyId, std::shared_ptr<MessageScroller> scroller);
    void closeFamily(qint64 familyId, bool doNotify = true);
    // Removes the messages (on the server those it holds): the number removed, or `requestFailed`
    // (with the failed call) when the server refused; the screen that asked tells the user.
    QCoro::Task<MessageChangeResult> doDelete(std::vector<ChatMessageItem> messages,
                                              std::shared_ptr<ChatRoom> room) override;
    // Replaces a sent message by the recall notice: the number replaced, or `notSent` / `requestFailed`.
    QCoro::Task<MessageChangeResult> doRecall(ChatMessageItem message, std::shared_ptr<ChatRoom> room) override;

Q_SIGNALS:
    // The chat state as a whole changed (a load ended, the app came back to the foreground).
    void updated();
    // The user's charge options changed.
    void chargeOptionChanged();
    // A pushed message event named a ledger the user does not have or a sender the ledger does not
    // list (also when only some messages of a batch did), or came without any message: nothing of
    // those was taken. Once per event; the screen of the session (the home page) tells the user.
    void pushedEventRefused(ChatEventError error);
    // The newest messages of a room the user opened did not load; the room's screen tells the user.
    void roomLoadFailed(qint64 familyId, const Failure<ChatLoadError>& failure);

private:
    // A ledger the user joined while signed in (the room data manager's `joined`): its newest
    // messages and totals load now, or when the remote load under way ended without them.
    void _onLedgerJoined(qint64 familyId);
    void _loadJoinedAfterSync();
    void _loadJoinedRoom(const std::shared_ptr<ChatRoom>& room);
    QCoro::Task<void> _saveAndFlush();
    void _startLoadRemote();
    void _reportSendFailure(const ChatSendFailure& failure);

    std::shared_ptr<ChatRoomDataManager> _rooms;
    std::shared_ptr<ChatMessageDataManager> _messages;
    std::shared_ptr<ChatApi> _chatApi;
    ChatPorts _ports;
    ChatSignedInUser& _user;
    ChatLedgers& _ledgers;
    ChatDevice& _device;
    ChatStreamLink& _stream;
    ChatCommonData& _common;

    std::shared_ptr<FamilyListScroller> _familyListScroller;
    // Ledgers joined while a remote load ran.
    QSet<qint64> _joinedDuringLoad;
    std::optional<int> _lastUnreadFamilyIndex;
    EventSubscription _lifecycleSubscription;
    EventSubscription _httpSuccessSubscription;
    std::unique_ptr<ChatMerge> _merge;
    std::unique_ptr<ChatSendQueue> _sendQueue;
    std::unique_ptr<ChatEventHandler> _eventHandler;
    std::unique_ptr<ChatSync> _sync;
    // The signed-in session's work (loads, sends, receipts); sign-out ends it.
    Lifetime _session;
    Lifetime _life;
};
