#include "app/core/controller/chat_sync.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_event_handler.h"
#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_signed_in_user.h"
#include "app/core/controller/chat_stream_link.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/chat_send_queue.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"

#include <QMetaObject>

ChatSync::ChatSync(ChatController& chat) : _chat(chat) {}

ChatSync::~ChatSync() = default;

void ChatSync::reset() {
    _busy = false;
    // Ends whatever the signed-out session still had loading.
    _session.renew();
    if (_timer != nullptr) {
        _timer->stop();
        _timer->deleteLater();
        _timer = nullptr;
    }
}

void ChatSync::_updateMessage(std::optional<qint64> familyId, const ChatMessages& messages, bool doNotify,
                                    std::shared_ptr<ChatRoom> room,
                                    std::shared_ptr<ChatRoomController> roomController) {
    if (!familyId || *familyId <= 0 || messages.empty()) {
        return;
    }
    const qint64 id = *familyId;
    if (!roomController) {
        roomController = _chat.getChatRoomController(id, false);
    }
    if (!room) {
        room = _chat.findRoom(id);
    }
    _chat.roomData().updateLastMessageAndCounter(id, room.get(), messages);
    const OperationEnum result = _chat.messageData().updateMessage(id, messages);

    if (containsMessageType(messages, ChatMessageType::statusFamilyChanged)) {
        ChatLedgers::instance().refreshFamilyDetail(id, 1);
    }
    if (containsMessageType(messages, ChatMessageType::statusCategoryChanged)) {
        ChatLedgers::instance().refreshFamilyCategories(id, 1);
    }
    if (_chat.activeFamilyId() == id) {
        startGuarded(_session.guard(sendMessageReaded(room, id)), QStringLiteral("sendMessageReaded"));
        if (roomController) {
            roomController->notifyAndScroll(result, messages.back().guid());
        }
    }
    if (doNotify) {
        doUpdate(std::nullopt, roomController);
    }
}


void ChatSync::doUpdate(std::optional<qint64> familyId, std::shared_ptr<ChatRoomController> roomController) {
    if (!roomController) {
        roomController = _chat.getChatRoomController(familyId);
    }
    if (!roomController) {
        Q_EMIT _chat.updated();
        return;
    }
    roomController->doUpdate(RoomEventKind::update);
}


ChatLoadResult ChatSync::_processListMessages(const ApiResponse<ImmutableList<ChatResponseList>>& response) {
    if (!response.status()) {
        return ChatLoadResult::failure({ChatLoadError::requestFailed, response});
    }
    if (!response.data()) {
        return 0;
    }
    const qint64 user = _chat.userId();
    int count = 0;
    for (const ChatResponseList& entry : *response.data()) {
        const qint64 id = entry.familyId();
        auto room = _chat.findRoom(id);
        if (!room) {
            continue;
        }
        auto controller = _chat.getChatRoomController(id, true, room);
        bool changed = false;
        if (entry.messageVOList() && !entry.messageVOList()->isEmpty()) {
            const auto messages = ChatResponseSendExtension::toChatMessages(*entry.messageVOList(), room.get(), user);
            _updateMessage(id, messages, false, room, controller);
            changed = true;
        }
        if (entry.familyStatistics()) {
            _chat.roomData().updateStatistics(id, *entry.familyStatistics(), entry.familyStatisticsMap(), room.get());
        } else if (!changed) {
            continue;
        }
        room->remoteLoadCount += 1;
        controller->doUpdate(RoomEventKind::list);
        ++count;
    }
    return count;
}


QCoro::Task<bool> ChatSync::sendMessageReaded(std::shared_ptr<ChatRoom> room, qint64 familyId, bool forced) {
    if (!room) {
        room = _chat.findRoom(familyId);
    }
    if (!room) {
        // The active ledger can lack a room for a moment (a ledger list being rebuilt): nothing to mark.
        Log::d(QStringLiteral("sendMessageReaded: ledger %1 has no room").arg(familyId));
        co_return false;
    }
    const LifeToken session = _session.token();
    const qint64 maxMsgId = room->maxMsgId();
    if (forced || room->readMsgId() < maxMsgId || room->newMsgCount() > 0) {
        auto request = _chat.chatApi().messageReaded(familyId, room->myMemberId(), maxMsgId);
        const RawApiResponse response = co_await session.guard(std::move(request));
        if (!response.status()) {
            co_return false;
        }
    }
    doMessageReaded(*room, maxMsgId);
    co_return true;
}


void ChatSync::doMessageReaded(ChatRoom& room, qint64 msgId) {
    _chat.roomData().roomCounterReadAll(msgId, room);
}


bool ChatSync::isInited() const {
    if (_timer == nullptr) {
        return false;
    }
    const qint64 user = _chat.userId();
    return ChatLedgers::instance().isFamilyInited(user) && _chat.messageData().userId() == user;
}


QCoro::Task<bool> ChatSync::init() {
    if (isInited() || !ChatSignedInUser::instance().isLogined()) {
        co_return false;
    }
    const LifeToken life = _life.token();
    const LifeToken session = _session.token();
    try {
        co_await session.guard(_loadCache());
    } catch (const LifetimeEnded&) {
        // Signed out meanwhile: nothing of this user is loaded any more.
        life.check();
        co_return false;
    }
    if (ChatSignedInUser::instance().isLocalDataExpired()) {
        co_await loadRemote();
    } else {
        // The splash does not wait for the server.
        QMetaObject::invokeMethod(
            &_chat, session.bind([this] { startGuarded(_session.guard(loadRemote()), QStringLiteral("loadRemote")); }),
            Qt::QueuedConnection);
    }
    co_return true;
}


QCoro::Task<void> ChatSync::_loadCache() {
    if (!ChatSignedInUser::instance().isLogined()) {
        co_return;
    }
    const LifeToken session = _session.token();
    const qint64 user = ChatSignedInUser::instance().userId();
    co_await session.guard(ChatLedgers::instance().initFamilies(user));
    co_await session.guard(_chat.messageData().init(user));
    co_await session.guard(loadCachedRoomsMessages());
    if (_timer != nullptr) {
        _timer->stop();
        _timer->deleteLater();
    }
    _timer = Clock::instance().createTimer(&_chat);
    QObject::connect(_timer, &ClockTimer::timeout, &_chat, [] { ChatStreamLink::instance().tick(); });
    _timer->start(kTimerIntervalMs);
}


QCoro::Task<bool> ChatSync::loadCachedRoomsMessages() {
    Log::d(QStringLiteral("loadCachedRoomsMessages..."));
    const LifeToken session = _session.token();
    for (const auto& room : _chat.rooms()) {
        const qint64 id = room->familyId();
        co_await session.guard(_chat.messageData().loadRoomCached(id));
        _chat.sendQueue().markCutOffSends(id);
    }
    co_return true;
}


QCoro::Task<void> ChatSync::loadRemote(bool forced) {
    const LifeToken session = _session.token();
    const bool online = co_await _life.guard(_chat.updateConnectivity());
    if (!online) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        co_return;
    }
    if (!ChatSignedInUser::instance().isLogined() || _busy) {
        co_return;
    }
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::connecting);
    _busy = true;
    const LifeToken life = _life.token();
    try {
        co_await session.guard(_loadRemoteSteps(forced));
    } catch (const LifetimeEnded&) {
        // Signed out meanwhile: the sign-out has reset the state; the caller goes on.
        life.check();
        co_return;
    } catch (...) {
        _busy = false;
        _notifyIfPastSplash();
        throw;
    }
    _busy = false;
    _notifyIfPastSplash();
}


QCoro::Task<void> ChatSync::_loadRemoteSteps(bool forced) {
    const LifeToken session = _session.token();
    const auto signedIn = [&session] { return session.alive() && ChatSignedInUser::instance().isLogined(); };

    if (!signedIn()) {
        co_return;
    }
    co_await session.guard(ChatCommonData::instance().autoLoadCommon(forced));
    if (!signedIn()) {
        co_return;
    }
    co_await session.guard(ChatSignedInUser::instance().loadUserProfile(forced));
    if (!signedIn()) {
        co_return;
    }
    co_await session.guard(ChatLedgers::instance().loadRemoteFamilies(forced));
    if (!signedIn()) {
        co_return;
    }
    const ChatLoadResult updatedRooms = co_await session.guard(loadAllRoomsMessages());
    if (!updatedRooms) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        co_return;
    }
    if (!signedIn()) {
        co_return;
    }
    std::function<void(const QString&, const QString&)> onEvent =
        session.bind([this](const QString& event, const QString& data) { _chat.eventHandler()._onSSEEvent(event, data); });
    std::function<QList<FamilyMessageRequest>()> ledgers = [this, session] {
        return session.alive() ? getFamilyMessageRequest() : QList<FamilyMessageRequest>();
    };
    auto connecting = ChatStreamLink::instance().connect(std::move(onEvent), std::move(ledgers));
    co_await session.guard(std::move(connecting));
    if (!signedIn()) {
        co_return;
    }
    ChatLedgers::instance().processInvitations();
    _chat.trySendFailedMessage(_chat.activeFamilyId());
}


void ChatSync::_notifyIfPastSplash() {
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    if (vars != nullptr && vars->appLifeStage() > AppLifeStage::showSplash) {
        Q_EMIT _chat.updated();
    }
}


QCoro::Task<ChatLoadResult> ChatSync::loadAllRoomsMessages() {
    Log::d(QStringLiteral("loadRecentMessage..."));
    const LifeToken session = _session.token();
    QList<FamilyMessageRequest> requests = getFamilyMessageRequest();
    // Quiet: the background sync never shows its failure.
    auto request = _chat.chatApi().listMessages(std::move(requests));
    const auto response = co_await session.guard(std::move(request));
    co_return _processListMessages(response);
}


QList<FamilyMessageRequest> ChatSync::getFamilyMessageRequest() {
    QList<FamilyMessageRequest> requests;
    for (const auto& room : _chat.rooms()) {
        const qint64 id = room->familyId();
        const qint64 msgId = getMaxMsgIdForRequest(id);
        requests << FamilyMessageRequest(id, room->myMemberId(), msgId,
                                         msgId < 1 ? MessageDirection::recent : MessageDirection::next);
    }
    return requests;
}


qint64 ChatSync::getMaxMsgIdForRequest(qint64 familyId) {
    auto room = _chat.findRoom(familyId);
    if (!room || _chat.messageData().getMessageCount(familyId) == 0) {
        return 0;
    }
    room->setMaxMsgId(_chat.messageData().getMaxMsgId(familyId).value_or(0));
    return room->maxMsgId();
}


QCoro::Task<ChatLoadResult> ChatSync::_loadRoomPage(std::shared_ptr<ChatRoom> room, qint64 msgId,
                                                MessageDirection direction) {
    const LifeToken session = _session.token();
    QList<FamilyMessageRequest> requests{FamilyMessageRequest(room->familyId(), room->myMemberId(), msgId, direction)};
    auto request = _chat.chatApi().listMessages(std::move(requests));
    const auto response = co_await session.guard(std::move(request));
    co_return _processListMessages(response);
}


QCoro::Task<ChatLoadResult> ChatSync::loadRoomNextPage(std::shared_ptr<ChatRoom> room) {
    const qint64 msgId = _chat.messageData().getMaxMsgId(room->familyId()).value_or(-1);
    co_return co_await _loadRoomPage(room, msgId, msgId > 0 ? MessageDirection::next : MessageDirection::recent);
}


QCoro::Task<ChatLoadResult> ChatSync::loadRoomPrePage(std::shared_ptr<ChatRoom> room) {
    if (room->reachedFirstPage) {
        Log::d(QStringLiteral("已经到第一页了"));
        co_return 0;
    }
    const std::optional<qint64> oldest = _chat.messageData().getMinMsgId(room->familyId());
    const qint64 msgId = oldest.value_or(0);
    const ChatLoadResult result =
        co_await _loadRoomPage(room, msgId, msgId > 0 ? MessageDirection::prev : MessageDirection::recent);
    if (!result) {
        co_return result;
    }
    // The reply names the room whenever it carries the ledger's totals, so what tells the first page
    // is that no older message came.
    const std::optional<qint64> oldestNow = _chat.messageData().getMinMsgId(room->familyId());
    if (!oldestNow || (oldest && *oldestNow >= *oldest)) {
        room->reachedFirstPage = true;
        co_return 0;
    }
    co_return result;
}


QCoro::Task<ApiResponse<ChatResponseSend>> ChatSync::getChargeDetail(QString id) {
    const LifeToken session = _session.token();
    auto request = _chat.chatApi().getChargeDetail(id);
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status() && response.data()) {
        const std::optional<qint64> familyId = response.data()->familyId();
        if (auto room = _chat.findRoom(familyId)) {
            if (auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _chat.userId())) {
                _updateMessage(familyId, {std::move(*converted)}, true, room);
            }
        }
    }
    co_return response;
}

