/*
 * Joins the parts of the chat (merge, send queue, pushed events, sync) and routes device, network
 * and user events to them. The constructor builds the parts over the shared room and message
 * managers and links them by callbacks; onReady subscribes to the outside events and must run
 * before any of them can arrive. Returning to the foreground, a regained connection and a
 * successful request after a failure all lead to _startLoadRemote. Loads and message requests
 * mostly run under _session, which stopSession renews at sign-out, while cache saves run outside
 * it.
 */
#include "app/core/controller/chat_controller.h"

#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_event_handler.h"
#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_merge.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/controller/chat_signed_in_user.h"
#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/chat_sync.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/core/network_api/family/family_api.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"

#include <QMetaObject>

#include <stdexcept>

// The references to the ports point at objects that _ports holds, so _ports must be declared
// before them in the class: members are initialised in declaration order, not in the order of this
// list.
ChatController::ChatController(std::shared_ptr<ChatRoomDataManager> rooms,
                               std::shared_ptr<ChatMessageDataManager> messages, std::shared_ptr<ChatApi> chatApi,
                               ChatPorts ports)
    : _rooms(std::move(rooms)),
      _messages(std::move(messages)),
      _chatApi(std::move(chatApi)),
      _ports(std::move(ports).completed()),
      _user(*_ports.user),
      _ledgers(*_ports.ledgers),
      _device(*_ports.device),
      _stream(*_ports.stream),
      _common(*_ports.common) {
    // A missing manager is a wiring error and throws here, before any part below binds a reference
    // to it. A missing API is no error; a default one takes its place.
    if (!_rooms || !_messages) {
        throw std::logic_error("ChatController: the room and message data managers are required");
    }
    _ledgers.useRooms(_rooms);
    if (!_chatApi) {
        _chatApi = std::make_shared<ChatApi>();
    }
    // The order of construction matters: _merge comes first because the queue, the event handler
    // and the sync all take a reference to it, and _sync comes last because it also takes the
    // event handler's pointer.
    _merge = std::make_unique<ChatMerge>(*_rooms, *_chatApi, _user, _ledgers);
    ChatSendQueue::Ports queuePorts;
    // A callback rather than a copy, so the queue gets the option as it stands when it asks, for
    // the user of that moment.
    queuePorts.chargeOption = [this] { return chargeOption(); };
    queuePorts.onFailure = [this](const ChatSendFailure& failure) { _reportSendFailure(failure); };
    _sendQueue = std::make_unique<ChatSendQueue>(
        ChatSendQueue::Uses{{*_merge, *_rooms, *_messages, *_chatApi}, _device, _common}, std::move(queuePorts));
    _eventHandler = std::make_unique<ChatEventHandler>(
        ChatEventHandler::Uses{*_merge, *_rooms, *_messages, _ledgers}, [this] { Q_EMIT updated(); },
        [this](ChatEventError error) { Q_EMIT pushedEventRefused(error); });
    ChatSync::Ports syncPorts;
    // Failed and cut-off sends go out when the server answers again.
    syncPorts.onStreamAlive = [this] { _sendQueue->resendFailedMessages(); };
    syncPorts.onRoomCached = [this](qint64 familyId) { _sendQueue->markCutOffSends(familyId); };
    syncPorts.onRemoteLoaded = [this] { _sendQueue->trySendFailedMessage(activeFamilyId()); };
    // Told once the splash is gone: the start's own load ends behind it.
    syncPorts.notify = [this] {
        // Runs at any stage of the application, because ledgers that joined during the load are
        // waiting for its end; only the signal below is held back while the splash shows.
        _loadJoinedAfterSync();
        const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
        if (vars != nullptr && vars->appLifeStage() > AppLifeStage::showSplash) {
            Q_EMIT updated();
        }
    };
    _sync = std::make_unique<ChatSync>(
        ChatSync::Uses{{*_merge, *_rooms, *_messages, *_chatApi}, _eventHandler.get(), _user, _ledgers, _device, _stream,
                       _common},
        *this,
        std::move(syncPorts));
    // Connected last, since the slot uses _sync.
    connect(_rooms.get(), &ChatRoomDataManager::joined, this, &ChatController::_onLedgerJoined);
}

ChatController::~ChatController() {
    // The room controllers act through this controller: they go with it.
    _rooms->dropControllers();
}

void ChatController::onReady() {
    _lifecycleSubscription = eventBus().onMessage<XEvent::appLifecycleState>(
        this, [this](const EventMessage<QString>& message) { _onAppLifecycleEvent(message.data); });
    _httpSuccessSubscription = eventBus().onMessage<XEvent::httpSuccess>(
        this, [this](const EventMessage<QString>&) { _onHttpSuccessEvent(); });
    // Bound to _life and not to _session, which stopSession renews: the watch is set up once,
    // here, and has to go on after a sign-out.
    _device.watchConnectivity(
        _life.bind([this](const QList<ConnectivityKind>& results) { _onConnectivityChangedEvent(results); }));
    // The remote load's retry runs while the stream is still connecting, when it sends nothing:
    // failed and cut-off sends go out again once the stream delivers.
    connect(&AppGlobalVarsBase::networkStatus(), &RxBase::changed, this, [this] {
        if (AppGlobalVarsBase::isNetworkStatusReady() && _sync->isInited()) {
            _sendQueue->resendFailedMessages();
        }
    });
}

void ChatController::onClose() {
    doLogout();
    _lifecycleSubscription.cancel();
    _httpSuccessSubscription.cancel();
    _sendQueue->close();
}

// ---------------------------------------------------------------------------------------------
// core state

qint64 ChatController::userId() const {
    return _user.userId();
}

std::optional<qint64> ChatController::activeFamilyId() const {
    return _rooms->activeFamilyId();
}

std::vector<std::shared_ptr<ChatRoom>> ChatController::rooms() const {
    // The caller gets its own vector of shared pointers, so it can go on iterating while the
    // manager's list changes.
    const auto& families = _rooms->listed();
    return std::vector<std::shared_ptr<ChatRoom>>(families.begin(), families.end());
}

const RoomDirectory& ChatController::roomDirectory() const {
    return *_rooms;
}

std::shared_ptr<ChatRoomController> ChatController::getChatRoomController(std::optional<qint64> familyId,
                                                                          bool canCreate,
                                                                          std::shared_ptr<ChatRoom> room) {
    // A room passed in is used as it is, and familyId is then not looked at.
    if (!room) {
        room = _rooms->find(familyId);
    }
    if (!room) {
        return {};
    }
    // The ledger's room of this sign-in owns its controller, also while the ledger is not listed; the
    // link handed out keeps the room (and so its controller) alive. A room of an earlier sign-in
    // keeps none: the link then holds a controller of its own together with the room.
    const bool ours = _rooms->holds(*room);
    if (ours && room->controller()) {
        // This is shared_ptr's aliasing constructor: the result points at the controller but
        // shares ownership of the room.
        return std::shared_ptr<ChatRoomController>(room, room->controller());
    }
    // Without canCreate this is a pure lookup: a room that has no controller yet, or one of an
    // earlier sign-in, gives an empty pointer.
    if (!canCreate) {
        return {};
    }
    const ChatRoomOperations operations{*_sendQueue, *_sync, *this, _ledgers, *_ports.parser};
    if (ours) {
        room->setController(std::make_shared<ChatRoomController>(operations, room));
        return std::shared_ptr<ChatRoomController>(room, room->controller());
    }
    // The room is declared before the controller because the controller is built from it.
    // Destruction runs the other way round, so the controller goes while its room still exists.
    struct Held {
        Held(const ChatRoomOperations& operations, std::shared_ptr<ChatRoom> kept)
            : room(std::move(kept)), controller(operations, room) {}
        std::shared_ptr<ChatRoom> room;
        ChatRoomController controller;
    };
    auto held = std::make_shared<Held>(operations, std::move(room));
    return std::shared_ptr<ChatRoomController>(held, &held->controller);
}

// ---------------------------------------------------------------------------------------------
// start-up, loading and lifecycle


void ChatController::_onConnectivityChangedEvent(const QList<ConnectivityKind>& results) {
    QStringList names;
    for (ConnectivityKind kind : results) {
        names << QString::number(int(kind));
    }
    Log::d(QStringLiteral("Connectivity: [%1]").arg(names.join(QStringLiteral(", "))));
    // An empty report says nothing about the network, so the status stays as it is.
    if (results.isEmpty()) {
        return;
    }
    // One usable connection is enough: a report of two kinds, of which one is none, still counts
    // as online.
    const bool online = std::any_of(results.begin(), results.end(),
                                    [](ConnectivityKind kind) { return kind != ConnectivityKind::none; });
    // Only the offline case writes the status here. A connection alone does not prove that the
    // server answers, so going online starts a load instead of declaring the network ready.
    if (!online) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        return;
    }
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    if (vars != nullptr && vars->appLifeStage() == AppLifeStage::homeShowed) {
        Q_EMIT updated();
        _startLoadRemote();
    }
}

void ChatController::_onHttpSuccessEvent() {
    // The status test matters: without it every successful request made in the foreground, those
    // of the load included, would start another load.
    if (_device.isForeground() && AppGlobalVarsBase::isNetworkStatusFailed()) {
        _startLoadRemote();
    }
}

void ChatController::_onAppLifecycleEvent(const QString& state) {
    Log::d(QStringLiteral("_onAppLifecycleEvent: ") + state);
    // Keeps what follows the last dot, in lower case, so "AppLifecycleState.paused" and "paused"
    // both read as "paused".
    const QString name = state.section(QLatin1Char('.'), -1).trimmed().toLower();
    // Handled before the foreground flag is touched; otherwise "detached" would count as
    // foreground below and start a load.
    if (name == QLatin1String("detached")) {
        _stream.ping(true);
        startGuarded(_saveAndFlush(), QStringLiteral("detached"));
        return;
    }
    // Any other name, such as "inactive" or an empty one, counts as foreground. When setForeground
    // answers false, neither the load nor the save below runs.
    const bool foreground = name != QLatin1String("paused");
    if (!_device.setForeground(foreground)) {
        return;
    }
    if (foreground) {
        _device.clearLocationPermissionMark();
        Q_EMIT updated();
        _startLoadRemote();
    } else {
        _device.stopLocation();
        _stream.ping(false);
        startGuarded(_saveAndFlush(), QStringLiteral("background"));
    }
}

QCoro::Task<void> ChatController::_saveAndFlush() {
    // The boxes outlive this controller's session: the save runs to its end even after a sign-out.
    std::shared_ptr<ChatMessageDataManager> messages = _messages;
    // Awaited before the flush, so that the flush also covers what this save has just written.
    co_await messages->saveCache();
    logFailure(co_await StorageUtil::flushAll(), QStringLiteral("ChatController.flushAll"));
}

namespace {

// The user's id keeps the options of several users apart in the one common box: user 42 has the
// key "42_chargeOption".
QString chatControllerOptionKey(qint64 userId) {
    return QString::number(userId) + QStringLiteral("_chargeOption");
}

bool chatControllerCommonBoxOpen() {
    return StorageUtil::openNames().contains(StorageUtil::kCommonBoxName);
}

}  // namespace

ChargeGlobalOption ChatController::chargeOption() const {
    // With the box closed the caller gets the default, and nothing is stored.
    if (!chatControllerCommonBoxOpen()) {
        return defaultChargeGlobalOption();
    }
    const auto box = StorageUtil::commonBox();
    const QString key = chatControllerOptionKey(userId());
    if (const auto stored = box->read<ChargeGlobalOption>(key)) {
        return *stored;
    }
    // The first read for a user also stores the default, so this method can write although it is
    // const. The write is not awaited; the caller gets the value at once.
    ChargeGlobalOption option = defaultChargeGlobalOption();
    startGuarded(box->write(key, option), QStringLiteral("chargeOption"));
    return option;
}

void ChatController::setChargeOption(const ChargeGlobalOption& option) {
    if (!chatControllerCommonBoxOpen()) {
        Log::e(QStringLiteral("chargeOption: the common box is not open"));
        return;
    }
    startGuarded(StorageUtil::commonBox()->write(chatControllerOptionKey(userId()), option),
                 QStringLiteral("chargeOption"));
}

void ChatController::rebuildChargeOption(const std::function<void(ChargeGlobalOptionBuilder&)>& updates) {
    // Reads the whole option, applies the updates and stores the whole again, so fields the
    // callback leaves alone keep their values. The signal does not wait for the background write.
    setChargeOption(chargeOption().rebuild(updates));
    Q_EMIT chargeOptionChanged();
}

ChargeOptionChange ChatController::changeGlobalStatisticsRangeType(qint64 range) {
    // Choosing the range already set is answered as a failure with the reason unchanged, which
    // spares both the write and the signal.
    if (range == ChargeGlobalOptionExtension::getGlobalStatisticsRange(chargeOption())) {
        return ChargeOptionChange::failure(ChargeOptionError::unchanged);
    }
    rebuildChargeOption([range](ChargeGlobalOptionBuilder& b) { b.globalStatisticsRange() = range; });
    return range;
}

void ChatController::setFamilyListScroller(std::shared_ptr<FamilyListScroller> scroller) {
    _familyListScroller = std::move(scroller);
}

void ChatController::scrollToNextUnreadFamily() {
    const auto list = rooms();
    const int n = int(list.size());
    // Lists of one or two rooms are not scrolled at all.
    if (n < 3 || !_familyListScroller) {
        return;
    }
    // The search starts behind the last hit and wraps round: with n = 5 and a last hit at 3 it
    // tries 4, 0, 1, 2 and finally 3 again. Without an earlier hit the start is n - 1 = 4, so
    // index 0 is tried first. The modulo also brings an index remembered from a longer list back
    // into range.
    const int start = _lastUnreadFamilyIndex.value_or(n - 1);
    for (int step = 1; step <= n; ++step) {
        const int index = (start + step) % n;
        if (list[std::size_t(index)]->newMsgCount() > 0) {
            _lastUnreadFamilyIndex = index;
            _familyListScroller->scrollToIndex(index);
            return;
        }
    }
    // No room has unread messages: back to the top, while the remembered index stays for the next
    // search.
    _familyListScroller->scrollToIndex(0);
}

void ChatController::_onLedgerJoined(qint64 familyId) {
    const auto room = _rooms->find(familyId);
    if (!room || !room->listed()) {
        return;
    }
    // A controller kept from an earlier membership knows the user's member of then.
    if (room->controller() != nullptr) {
        room->controller()->forgetMember();
    }
    if (!_user.isLogined() || !_sync->isInited()) {
        return;  // the start's own load brings every ledger of the list
    }
    // A remote load under way may have asked for the rooms' messages before the ledger was listed:
    // what it did not bring comes when it ends.
    if (_sync->isLoadingRemote()) {
        // Being a set, it holds a ledger that joins twice during one load only once.
        _joinedDuringLoad.insert(familyId);
        return;
    }
    _loadJoinedRoom(room);
}

void ChatController::_loadJoinedAfterSync() {
    // Taken out and emptied before the loop, so a ledger that joins while these loads start goes
    // into the fresh set and does not disturb the iteration.
    const QSet<qint64> joined = std::exchange(_joinedDuringLoad, {});
    for (const qint64 familyId : joined) {
        const auto room = _rooms->find(familyId);
        // The ledger may have left the list since it joined, and a count above zero means its
        // messages were already asked for; both are skipped.
        if (room && room->listed() && room->remoteLoadCount == 0) {
            _loadJoinedRoom(room);
        }
    }
}

void ChatController::_loadJoinedRoom(const std::shared_ptr<ChatRoom>& room) {
    // Its newest messages and totals, so its card shows whole before the room is opened.
    Log::d(QStringLiteral("a ledger joined: %1").arg(room->familyId()));
    // Under the session's guard, so that a sign-out ends the load. Nobody awaits it, which is why
    // its failure goes to the log.
    startGuarded(loggedFailure(_session.guard(_sync->loadRoomNextPage(room)),
                               QStringLiteral("loading the newest messages of a joined ledger")),
                 QStringLiteral("ChatController.loadJoinedRoom"));
}

void ChatController::stopSession() {
    // Ends whatever the session still had running (loads, sends, receipts), the timer and the stream.
    _joinedDuringLoad.clear();
    // Renewed before the parts are reset, so that work of the old session does not go on in parts
    // already emptied.
    _session.renew();
    _sync->reset();
    _merge->reset();
    _sendQueue->reset();
    _eventHandler->reset();
    _stream.disconnect();
}

void ChatController::doLogout() {
    // Comes first, so that the session's work has ended when the managers start their own
    // sign-out. Those two run in the background: on return they may still be under way.
    stopSession();
    startGuarded(_messages->doLogout(), QStringLiteral("ChatMessageDataManager.doLogout"));
    startGuarded(_rooms->doLogout(), QStringLiteral("ChatRoomDataManager.doLogout"));
}

// ---------------------------------------------------------------------------------------------
// room operations

std::shared_ptr<ChatRoomController> ChatController::openFamily(qint64 familyId,
                                                               std::shared_ptr<MessageScroller> scroller) {
    auto room = _rooms->find(familyId);
    // A room can still be found after its ledger has left the list; such a room is not opened.
    if (!room || !room->listed()) {
        Log::e(QStringLiteral("openFamily: ledger %1 has no room").arg(familyId));
        return {};
    }
    auto controller = getChatRoomController(familyId, true, room);
    _rooms->setActiveFamilyId(familyId);
    _messages->enterRoom(*room);
    // Read before the page load below starts, so it tells whether there were messages without
    // asking the server. A room without any gets no receipt and no resend from here.
    const bool hasMessages = !room->messages()->isEmpty();
    controller->enter(std::move(scroller));
    if (hasMessages) {
        const LifeToken session = _session.token();
        // A coroutine lambda must not rely on captures: they live in the lambda object, which is
        // gone when openFamily returns. Parameters are copied into the coroutine's frame, hence
        // the explicit self and the room held by shared pointer.
        auto afterReceipt = [](ChatController* self, std::shared_ptr<ChatRoom> room, qint64 familyId,
                               LifeToken session) -> QCoro::Task<void> {
            // The receipt is awaited first, but its failure is only logged and does not stop the
            // sends below.
            logFailure(co_await session.guard(self->_merge->sendMessageReaded(room, familyId, true)), QStringLiteral("the read receipt"));
            // An option that was never set counts as yes. The timed-out sends are processed
            // whatever the option says.
            if (self->chargeOption().sendFailedMessageWhenEnterFamily().value_or(true)) {
                self->_sendQueue->trySendFailedMessage(familyId);
            }
            self->_sendQueue->processTimeoutSendingMessages(familyId);
        };
        startGuarded(afterReceipt(this, room, familyId, session), QStringLiteral("openFamily"));
    }
    auto loadNewest = [](ChatController* self, std::shared_ptr<ChatRoom> room, LifeToken session) -> QCoro::Task<void> {
        const ChatLoadResult loaded = co_await session.guard(self->_sync->loadRoomNextPage(room));
        // Only a failed request is signalled; any other reason for a load without a result passes
        // silently.
        if (!loaded && loaded.error().reason() == ChatLoadError::requestFailed) {
            Q_EMIT self->roomLoadFailed(room->familyId(), loaded.error());
        }
    };
    // Started in the background, so the caller gets the controller before the newest page has
    // arrived.
    startGuarded(loadNewest(this, room, _session.token()), QStringLiteral("loadRoomNextPage"));
    return controller;
}

void ChatController::closeFamily(qint64 familyId, bool doNotify) {
    _rooms->setActiveFamilyId(std::nullopt);
    // Whether the room is still listed is not asked, so a ledger that has just left the list is
    // also saved and its controller told.
    if (const auto room = _rooms->find(familyId)) {
        // The room's messages are written as it closes.
        startGuarded(room->messages()->saveCache(), QStringLiteral("closeFamily"));
        if (ChatRoomController* controller = room->controller()) {
            controller->leave();
        }
    }
    if (doNotify) {
        _ledgers.notifyFamilies();
    }
}

QCoro::Task<MessageChangeResult> ChatController::doDelete(std::vector<ChatMessageItem> messages, std::shared_ptr<ChatRoom> room) {
    QList<QString> ids;
    for (const ChatMessageItem& message : messages) {
        // Only stored messages have an id the server knows. Of three messages with one unsent, two
        // ids go into the request, and all three are removed locally afterwards; with no stored
        // message the server is not asked.
        if (ChatSendQueue::isStored(message)) {
            ids << *message.dbId();
        }
    }
    if (!ids.isEmpty()) {
        auto request = _chatApi->messageDelete(std::move(ids), room->myMemberId());
        const RawApiResponse response = co_await _session.guard(std::move(request));
        // A refusal ends it before any local change, so the unsent messages of the selection stay
        // as well.
        if (!response.status()) {
            co_return MessageChangeResult::failure({MessageChangeError::requestFailed, response});
        }
    }
    co_return _messages->deleteMessages(*room, messages);
}

QCoro::Task<MessageChangeResult> ChatController::doRecall(ChatMessageItem message, std::shared_ptr<ChatRoom> room) {
    // Unlike a deletion, a recall makes no sense for a message the server never stored, so this is
    // a failure and not a local change.
    if (!ChatSendQueue::isStored(message)) {
        co_return MessageChangeResult::failure(MessageChangeError::notSent);
    }
    auto request = _chatApi->messageRecall(*message.dbId(), room->myMemberId());
    const RawApiResponse response = co_await _session.guard(std::move(request));
    if (!response.status()) {
        co_return MessageChangeResult::failure({MessageChangeError::requestFailed, response});
    }
    // Built only after the server agreed. The same notice becomes the room's last message and is
    // handed to recallMessage together with the original, so both places show the same.
    const ChatMessageItem notice = ChatMessageItemExtension::recall(message.text());
    room->updateLastMessage(notice);
    co_return room->messages()->recallMessage(message, notice);
}

// ---------------------------------------------------------------------------------------------
// start-up and the parts' operations

void ChatController::_startLoadRemote() {
    // In the background: the network bar shows a load that failed; the log keeps which step.
    startGuarded(loggedFailure(_session.guard(_sync->loadRemote()), QStringLiteral("loading from the server")),
                 QStringLiteral("loadRemote"));
}

QCoro::Task<Expected<ChatResponseSend, Failure<ChatLoadError>>> ChatController::getChargeDetail(QString id) {
    using Answer = Expected<ChatResponseSend, Failure<ChatLoadError>>;
    const ApiResponse<ChatResponseSend> response = co_await _sync->getChargeDetail(std::move(id));
    // A successful answer without data is a failure too, as there is nothing to return.
    if (!response.status() || !response.data()) {
        co_return Answer::failure(Failure<ChatLoadError>(ChatLoadError::requestFailed, response));
    }
    co_return *response.data();
}

void ChatController::_reportSendFailure(const ChatSendFailure& failure) {
    const qint64 familyId = failure.familyId();
    // Requires the server's answer to be present, which is what allows failure.call() to be
    // dereferenced further down.
    const bool refused = failure.reason() == ChatSendError::refused && failure.call();
    if (refused && familyId > 0) {
        // The server said no to the message: the ledger may have changed under the user (another
        // member of theirs, or no membership at all). Its detail again, once for however many sends
        // and loads it refused: a ledger no longer theirs closes and the user is told that, not the
        // raw answer.
        _merge->reloadRefusedLedger(familyId);
    }
    if (refused && saysFamilyGone(*failure.call())) {
        return;
    }
    const auto room = _rooms->find(familyId);
    // Only a controller that already exists is told. With no room, or a room without one, the
    // failure is not shown, and no controller is created for it.
    if (ChatRoomController* controller = room != nullptr ? room->controller() : nullptr) {
        controller->reportSendFailure(failure);
    }
}
