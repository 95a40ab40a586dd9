#include "app/core/controller/chat_controller.h"

#include "app/core/controller/chat_neighbours.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/generated/l10n.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/toast/error_report.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"
#include "common/ui/toast/toast_utils.h"

#include <QMetaObject>

#include <stdexcept>

namespace {

ChatMessageItem chatControllerWithStatus(const ChatMessageItem& message, ChatSendStatus status) {
    if (message.sendStatus() == status) {
        return message;
    }
    return message.rebuild([status](ChatMessageItemBuilder& b) { b.sendStatus() = status; });
}

bool chatControllerHasDbId(const ChatMessageItem& message) {
    return message.dbId() && !message.dbId()->isEmpty();
}

}  // namespace

ChatController::ChatController()
    : _rooms(ServiceRegistry::instance().findShared<ChatRoomDataManager>()),
      _messages(ServiceRegistry::instance().findShared<ChatMessageDataManager>()),
      _chatApi(ServiceRegistry::instance().findShared<ChatApi>()) {
    if (!_rooms || !_messages) {
        throw std::logic_error("ChatController: the room and message data managers must be registered first");
    }
    if (!_chatApi) {
        _chatApi = std::make_shared<ChatApi>();
    }
}

ChatController::~ChatController() = default;

const ChatApi& ChatController::_api() const {
    return *_chatApi;
}

void ChatController::onReady() {
    _lifecycleSubscription = eventBus().onMessage<QString>(
        XEvent::appLifecycleState, this,
        [this](const EventMessage<QString>& message) { _onAppLifecycleEvent(message.data); });
    _httpSuccessSubscription = eventBus().onMessage<QString>(
        XEvent::httpSuccess, this, [this](const EventMessage<QString>&) { _onHttpSuccessEvent(); });
    ChatNeighbours::instance().watchConnectivity(
        _life.bind([this](const QList<ConnectivityKind>& results) { _onConnectivityChangedEvent(results); }));
    // The remote load's retry runs while the stream is still connecting, when it sends nothing:
    // failed and cut-off sends go out again once the stream delivers.
    connect(&AppGlobalVarsBase::networkStatus(), &RxBase::changed, this, [this] {
        if (AppGlobalVarsBase::isNetworkStatusReady() && isInited()) {
            trySendFailedMessage(activeFamilyId());
        }
    });
}

void ChatController::onClose() {
    doLogout();
    _lifecycleSubscription.cancel();
    _httpSuccessSubscription.cancel();
    _queueClosed = true;
}

// ---------------------------------------------------------------------------------------------
// core state

qint64 ChatController::userId() const {
    return ChatNeighbours::instance().userId();
}

std::optional<qint64> ChatController::activeFamilyId() const {
    return _rooms->activeFamilyId();
}

std::vector<std::shared_ptr<ChatRoom>> ChatController::rooms() const {
    const auto families = _rooms->families();
    return std::vector<std::shared_ptr<ChatRoom>>(families.begin(), families.end());
}

std::shared_ptr<ChatRoom> ChatController::findRoom(std::optional<qint64> familyId) const {
    return _rooms->findChatRoom(familyId);
}

std::shared_ptr<ChatRoomController> ChatController::getChatRoomController(std::optional<qint64> familyId,
                                                                          bool canCreate,
                                                                          std::shared_ptr<ChatRoom> room) {
    if (!room) {
        room = findRoom(familyId);
    }
    const std::optional<qint64> id = familyId ? familyId : (room ? std::optional<qint64>(room->familyId()) : std::nullopt);
    if (id) {
        for (const auto& [key, controller] : _roomControllers) {
            if (key == *id) {
                return controller;
            }
        }
    }
    if (!canCreate || !room) {
        return {};
    }
    auto controller = std::make_shared<ChatRoomController>(*this, room);
    _roomControllers.emplace_back(room->familyId(), controller);
    return controller;
}

void ChatController::_updateMessage(std::optional<qint64> familyId, const ChatMessages& messages, bool doNotify,
                                    std::shared_ptr<ChatRoom> room,
                                    std::shared_ptr<ChatRoomController> roomController) {
    if (!familyId || *familyId <= 0 || messages.empty()) {
        return;
    }
    const qint64 id = *familyId;
    if (!roomController) {
        roomController = getChatRoomController(id, false);
    }
    if (!room) {
        room = findRoom(id);
    }
    _rooms->updateLastMessageAndCounter(id, room.get(), messages);
    const OperationEnum result = _messages->updateMessage(id, messages);

    ChatNeighbours& neighbours = ChatNeighbours::instance();
    if (containsMessageType(messages, ChatMessageType::statusFamilyChanged)) {
        neighbours.refreshFamilyDetail(id, 1);
    }
    if (containsMessageType(messages, ChatMessageType::statusCategoryChanged)) {
        neighbours.refreshFamilyCategories(id, 1);
    }
    if (activeFamilyId() == id) {
        startGuarded(_session.guard(sendMessageReaded(room, id)), QStringLiteral("sendMessageReaded"));
        if (roomController) {
            roomController->notifyAndScroll(result, messages.back().guid());
        }
    }
    if (doNotify) {
        doUpdate(std::nullopt, roomController);
    }
}

void ChatController::doUpdate(std::optional<qint64> familyId, std::shared_ptr<ChatRoomController> roomController) {
    if (!roomController) {
        roomController = getChatRoomController(familyId);
    }
    if (!roomController) {
        Q_EMIT updated();
        return;
    }
    roomController->doUpdate(QStringLiteral("update"));
}

int ChatController::_processListMessages(const ApiResponse<ImmutableList<ChatResponseList>>& response) {
    if (!response.status()) {
        return -1;
    }
    if (!response.data()) {
        return 0;
    }
    const qint64 user = userId();
    int count = 0;
    for (const ChatResponseList& entry : *response.data()) {
        const qint64 id = entry.familyId();
        auto room = findRoom(id);
        if (!room) {
            continue;
        }
        auto controller = getChatRoomController(id, true, room);
        bool changed = false;
        if (entry.messageVOList() && !entry.messageVOList()->isEmpty()) {
            const auto messages = ChatResponseSendExtension::toChatMessages(*entry.messageVOList(), room.get(), user);
            _updateMessage(id, messages, false, room, controller);
            changed = true;
        }
        if (entry.familyStatistics()) {
            _rooms->updateStatistics(id, *entry.familyStatistics(), entry.familyStatisticsMap(), room.get());
        } else if (!changed) {
            continue;
        }
        room->remoteLoadCount += 1;
        controller->doUpdate(QStringLiteral("list"));
        ++count;
    }
    return count;
}

QCoro::Task<bool> ChatController::sendMessageReaded(std::shared_ptr<ChatRoom> room, qint64 familyId, bool forced) {
    if (!room) {
        room = findRoom(familyId);
    }
    if (!room) {
        // The active ledger can lack a room for a moment (a ledger list being rebuilt): nothing to mark.
        Log::d(QStringLiteral("sendMessageReaded: ledger %1 has no room").arg(familyId));
        co_return false;
    }
    const LifeToken session = _session.token();
    const qint64 maxMsgId = room->maxMsgId();
    if (forced || room->readMsgId() < maxMsgId || room->newMsgCount() > 0) {
        auto request = _api().messageReaded(familyId, room->myMemberId(), maxMsgId);
        const RawApiResponse response = co_await session.guard(std::move(request));
        if (!response.status()) {
            co_return false;
        }
    }
    doMessageReaded(*room, maxMsgId);
    co_return true;
}

void ChatController::doMessageReaded(ChatRoom& room, qint64 msgId) {
    _rooms->roomCounterReadAll(msgId, room);
}

// ---------------------------------------------------------------------------------------------
// start-up, loading and lifecycle

bool ChatController::isInited() const {
    if (_timer == nullptr) {
        return false;
    }
    const qint64 user = userId();
    return ChatNeighbours::instance().isFamilyInited(user) && _messages->userId() == user;
}

QCoro::Task<bool> ChatController::init() {
    ChatNeighbours& neighbours = ChatNeighbours::instance();
    if (isInited() || !neighbours.isLogined()) {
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
    if (ChatNeighbours::instance().isLocalDataExpired()) {
        co_await loadRemote();
    } else {
        // The splash does not wait for the server.
        QMetaObject::invokeMethod(
            this, session.bind([this] { startGuarded(_session.guard(loadRemote()), QStringLiteral("loadRemote")); }),
            Qt::QueuedConnection);
    }
    co_return true;
}

QCoro::Task<void> ChatController::_loadCache() {
    ChatNeighbours& neighbours = ChatNeighbours::instance();
    if (!neighbours.isLogined()) {
        co_return;
    }
    const LifeToken session = _session.token();
    const qint64 user = neighbours.userId();
    co_await session.guard(neighbours.initFamilies(user));
    co_await session.guard(_messages->init(user));
    co_await session.guard(loadCachedRoomsMessages());
    if (_timer != nullptr) {
        _timer->stop();
        _timer->deleteLater();
    }
    _timer = Clock::instance().createTimer(this);
    connect(_timer, &ClockTimer::timeout, this, [] { ChatNeighbours::instance().streamTick(); });
    _timer->start(kTimerIntervalMs);
}

QCoro::Task<bool> ChatController::loadCachedRoomsMessages() {
    Log::d(QStringLiteral("loadCachedRoomsMessages..."));
    const LifeToken session = _session.token();
    for (const auto& room : rooms()) {
        const qint64 id = room->familyId();
        co_await session.guard(_messages->loadRoomCached(id));
        _markCutOffSends(id);
    }
    co_return true;
}

void ChatController::_markCutOffSends(qint64 familyId) {
    // A message the cache holds as sending was cut off by the end of an earlier run (nothing of that
    // run is in flight any more): it counts as failed, so the retry sends it again.
    // Through the merge path, so the room's last message and the cache show it failed too.
    const std::shared_ptr<ChatMessageList> messages = _messages->getMessageList(familyId);
    ChatMessages failed;
    for (const ChatMessageItem& message : *messages) {
        if (message.isSender().value_or(false) && message.sendStatus() == ChatSendStatus::sending &&
            !_inFlight.contains(message.guid())) {
            failed.push_back(chatControllerWithStatus(message, ChatSendStatus::error));
        }
    }
    _updateMessage(familyId, failed, false);
}

QCoro::Task<void> ChatController::loadRemote(bool forced) {
    const LifeToken session = _session.token();
    const bool online = co_await _life.guard(updateConnectivity());
    if (!online) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        co_return;
    }
    if (!ChatNeighbours::instance().isLogined() || _busy) {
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

QCoro::Task<void> ChatController::_loadRemoteSteps(bool forced) {
    ChatNeighbours& neighbours = ChatNeighbours::instance();
    const LifeToken session = _session.token();
    const auto signedIn = [&neighbours, &session] { return session.alive() && neighbours.isLogined(); };

    if (!signedIn()) {
        co_return;
    }
    co_await session.guard(neighbours.autoLoadCommon(forced));
    if (!signedIn()) {
        co_return;
    }
    co_await session.guard(neighbours.loadUserProfile(forced));
    if (!signedIn()) {
        co_return;
    }
    co_await session.guard(neighbours.loadRemoteFamilies(forced));
    if (!signedIn()) {
        co_return;
    }
    const int updatedRooms = co_await session.guard(loadAllRoomsMessages());
    if (updatedRooms < 0) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        co_return;
    }
    if (!signedIn()) {
        co_return;
    }
    std::function<void(const QString&, const QString&)> onEvent =
        session.bind([this](const QString& event, const QString& data) { _onSSEEvent(event, data); });
    std::function<QList<FamilyMessageRequest>()> ledgers = [this, session] {
        return session.alive() ? getFamilyMessageRequest() : QList<FamilyMessageRequest>();
    };
    auto connecting = neighbours.connectStream(std::move(onEvent), std::move(ledgers));
    co_await session.guard(std::move(connecting));
    if (!signedIn()) {
        co_return;
    }
    neighbours.processInvitations();
    trySendFailedMessage(activeFamilyId());
}

void ChatController::_notifyIfPastSplash() {
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    if (vars != nullptr && vars->appLifeStage() > AppLifeStage::showSplash) {
        Q_EMIT updated();
    }
}

QCoro::Task<int> ChatController::loadAllRoomsMessages() {
    Log::d(QStringLiteral("loadRecentMessage..."));
    const LifeToken session = _session.token();
    QList<FamilyMessageRequest> requests = getFamilyMessageRequest();
    // Quiet: the background sync never shows its failure.
    auto request = _api().listMessages(std::move(requests));
    const auto response = co_await session.guard(std::move(request));
    if (!response.status()) {
        co_return -1;
    }
    co_return _processListMessages(response);
}

QList<FamilyMessageRequest> ChatController::getFamilyMessageRequest() {
    QList<FamilyMessageRequest> requests;
    for (const auto& room : rooms()) {
        const qint64 id = room->familyId();
        const qint64 msgId = getMaxMsgIdForRequest(id);
        requests << FamilyMessageRequest(id, room->myMemberId(), msgId,
                                         msgId < 1 ? MessageDirection::recent : MessageDirection::next);
    }
    return requests;
}

qint64 ChatController::getMaxMsgIdForRequest(qint64 familyId) {
    auto room = findRoom(familyId);
    if (!room || _messages->getMessageCount(familyId) == 0) {
        return 0;
    }
    room->setMaxMsgId(_messages->getMaxMsgId(familyId).value_or(0));
    return room->maxMsgId();
}

QCoro::Task<bool> ChatController::updateConnectivity(std::optional<QList<ConnectivityKind>> results) {
    if (!results) {
        results = co_await _life.guard(ChatNeighbours::instance().checkConnectivity());
    }
    for (ConnectivityKind kind : *results) {
        if (kind != ConnectivityKind::none) {
            co_return true;
        }
    }
    co_return false;
}

void ChatController::_onConnectivityChangedEvent(const QList<ConnectivityKind>& results) {
    QStringList names;
    for (ConnectivityKind kind : results) {
        names << QString::number(int(kind));
    }
    Log::d(QStringLiteral("Connectivity: [%1]").arg(names.join(QStringLiteral(", "))));
    if (results.isEmpty()) {
        return;
    }
    const bool online = std::any_of(results.begin(), results.end(),
                                    [](ConnectivityKind kind) { return kind != ConnectivityKind::none; });
    if (!online) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        return;
    }
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    if (vars != nullptr && vars->appLifeStage() == AppLifeStage::homeShowed) {
        Q_EMIT updated();
        startGuarded(_session.guard(loadRemote()), QStringLiteral("loadRemote"));
    }
}

void ChatController::_onHttpSuccessEvent() {
    if (ChatNeighbours::instance().isForeground() && AppGlobalVarsBase::isNetworkStatusFailed()) {
        startGuarded(_session.guard(loadRemote()), QStringLiteral("loadRemote"));
    }
}

void ChatController::_onAppLifecycleEvent(const QString& state) {
    Log::d(QStringLiteral("_onAppLifecycleEvent: ") + state);
    const QString name = state.section(QLatin1Char('.'), -1).trimmed().toLower();
    ChatNeighbours& neighbours = ChatNeighbours::instance();
    if (name == QLatin1String("detached")) {
        neighbours.pingStream(true);
        startGuarded(_saveAndFlush(), QStringLiteral("detached"));
        return;
    }
    const bool foreground = name != QLatin1String("paused");
    if (!neighbours.setForeground(foreground)) {
        return;
    }
    if (foreground) {
        neighbours.clearLocationPermissionMark();
        Q_EMIT updated();
        startGuarded(_session.guard(loadRemote()), QStringLiteral("loadRemote"));
    } else {
        neighbours.stopLocation();
        neighbours.pingStream(false);
        startGuarded(_saveAndFlush(), QStringLiteral("background"));
    }
}

QCoro::Task<void> ChatController::_saveAndFlush() {
    // The boxes outlive this controller's session: the save runs to its end even after a sign-out.
    std::shared_ptr<ChatMessageDataManager> messages = _messages;
    co_await messages->saveCache();
    co_await StorageUtil::flushAll();
}

namespace {

QString chatControllerOptionKey(qint64 userId) {
    return QString::number(userId) + QStringLiteral("_chargeOption");
}

bool chatControllerCommonBoxOpen() {
    return StorageUtil::openNames().contains(StorageUtil::kCommonBoxName);
}

}  // namespace

ChargeGlobalOption ChatController::chargeOption() const {
    if (!chatControllerCommonBoxOpen()) {
        return defaultChargeGlobalOption();
    }
    const auto box = StorageUtil::commonBox();
    const QString key = chatControllerOptionKey(userId());
    if (const auto stored = box->read<ChargeGlobalOption>(key)) {
        return *stored;
    }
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
    setChargeOption(chargeOption().rebuild(updates));
    Q_EMIT updated();
}

QCoro::Task<bool> ChatController::changeGlobalStatisticsRangeType() {
    const LifeToken life = _life.token();
    const QList<qint64> values = {-1, qint64(StatisticsRangeType::day), qint64(StatisticsRangeType::month)};
    const qint64 current = ChargeGlobalOptionExtension::getGlobalStatisticsRange(chargeOption());
    const int selected = int(values.indexOf(current));
    IconTextSelectOptions options;
    options.texts = {S::current()->chatRangeClose(), StatisticsRangeTypeExtension::toFullText(StatisticsRangeType::day),
                     StatisticsRangeTypeExtension::toFullText(StatisticsRangeType::month)};
    options.title = S::current()->accountStatisticsRangeType();
    if (selected >= 0) {
        options.selectedIndex = selected;
    }
    auto dialog = ShowDialog::showIconTextSelectDialog(std::move(options));
    const std::optional<int> chosen = co_await life.guard(std::move(dialog));
    if (!chosen || *chosen < 0 || *chosen >= int(values.size()) || *chosen == selected) {
        co_return false;
    }
    const qint64 value = values[*chosen];
    rebuildChargeOption([value](ChargeGlobalOptionBuilder& b) { b.globalStatisticsRange() = value; });
    co_return true;
}

void ChatController::setFamilyListScroller(std::shared_ptr<FamilyListScroller> scroller) {
    _familyListScroller = std::move(scroller);
}

void ChatController::scrollToNextUnreadFamily() {
    const auto list = rooms();
    const int n = int(list.size());
    if (n < 3 || !_familyListScroller) {
        return;
    }
    const int start = _lastUnreadFamilyIndex.value_or(n - 1);
    for (int step = 1; step <= n; ++step) {
        const int index = (start + step) % n;
        if (list[std::size_t(index)]->newMsgCount() > 0) {
            _lastUnreadFamilyIndex = index;
            _familyListScroller->scrollToIndex(index);
            return;
        }
    }
    _familyListScroller->scrollToIndex(0);
}

void ChatController::doLogout() {
    _busy = false;
    // Ends whatever the signed-out session still had running (loads, sends, receipts).
    _session.renew();
    _inFlight.clear();
    _editsAfterSend.clear();
    ChatNeighbours::instance().disconnectStream();
    startGuarded(_messages->doLogout(), QStringLiteral("ChatMessageDataManager.doLogout"));
    startGuarded(_rooms->doLogout(), QStringLiteral("ChatRoomDataManager.doLogout"));
    _roomControllers.clear();
    if (_timer != nullptr) {
        _timer->stop();
        _timer->deleteLater();
        _timer = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// the send queue

QCoro::Task<bool> ChatController::queueSendCharge(ChatRoomController& roomController, std::optional<QString> guid,
                                                  ChatMessageChargeItem chargeItem, QString text) {
    // Only a member of the ledger may post in it; the check tells the user why not.
    const auto member = roomController.room()->checkCanSend();
    if (!member) {
        ToastUtils::error(ChatRoom::refusalText(member.error()));
        co_return false;
    }
    if (!guid || guid->isEmpty()) {
        guid = newMessageGuid();
    }
    ChatMessageItemValues values;
    values.creator = FamilyResponseMemberToChatMemember::toChatMemeber(*member);
    values.clientUTCDate = Clock::instance().now().toUTC();
    values.messageType = ChatMessageType::charge;
    values.text = std::move(text);
    values.chargeItem = std::move(chargeItem);
    values.isSender = true;
    addSendQueue(ChatMessageItemExtension::create(roomController.familyId(), *guid, values));
    co_return true;
}

QCoro::Task<bool> ChatController::queueSendText(ChatRoomController& roomController, QString text) {
    const auto member = roomController.room()->checkCanSend();
    if (!member) {
        ToastUtils::error(ChatRoom::refusalText(member.error()));
        co_return false;
    }
    ChatMessageItemValues values;
    values.creator = FamilyResponseMemberToChatMemember::toChatMemeber(*member);
    values.clientUTCDate = Clock::instance().now().toUTC();
    values.messageType = ChatMessageType::text;
    values.text = std::move(text);
    values.isSender = true;
    addSendQueue(ChatMessageItemExtension::create(roomController.familyId(), newMessageGuid(), values));
    co_return true;
}

QCoro::Task<bool> ChatController::queueUpdateCharge(ChatMessageChargeItem chargeItem, QString text,
                                                    ChatMessageItem message) {
    if (!message.familyId()) {
        co_return false;
    }
    const QDateTime now = Clock::instance().now().toUTC();
    ChatMessageItem edited = message.rebuild([&](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::sending;
        b.clientUTCDate() = now;
        b.chargeItem() = chargeItem;
        b.text() = text;
    });
    // Sent now, also when it never reached the server: an unsent edit would otherwise wait for a
    // time-out that may never come.
    _queue(std::move(edited), true);
    co_return true;
}

void ChatController::addSendQueue(ChatMessageItem message) {
    _queue(std::move(message), false);
}

void ChatController::_queue(ChatMessageItem message, bool edit) {
    message = chatControllerWithStatus(message, ChatSendStatus::sending);
    const QString guid = message.guid();
    _updateMessage(message.familyId(), {message});
    if (_queueClosed) {
        return;
    }
    if (_inFlight.contains(guid)) {
        // One request per guid at a time. An edit goes out when the send in flight has answered; a
        // plain repeat (a retry, a resend from the menu) only shows the message as sending.
        if (edit) {
            _editsAfterSend.insert(guid, message);
        }
        Log::d(QStringLiteral("send queue: %1 is already being sent").arg(guid));
        return;
    }
    startGuarded(_session.guard(_onSendMessageEvent(std::move(message))), QStringLiteral("send queue"));
}

QCoro::Task<void> ChatController::_onSendMessageEvent(ChatMessageItem message) {
    if (message.sendStatus() == ChatSendStatus::success) {
        co_return;
    }
    const bool hasDbId = chatControllerHasDbId(message);
    if (hasDbId && message.messageType() != ChatMessageType::charge) {
        co_return;
    }
    const QString guid = message.guid();
    const qint64 familyId = message.familyId().value_or(0);
    if (_inFlight.contains(guid)) {
        co_return;
    }
    _inFlight.insert(guid);
    const LifeToken session = _session.token();

    bool accepted = false;
    try {
        // The message is on disk before the request goes out: a run cut off from here on finds it
        // in the room's cache at the next start and sends it again.
        const std::shared_ptr<ChatMessageList> list = _messages->getMessageList(familyId);
        co_await session.guard(list->saveCache());
        if (auto database = StorageUtil::database()) {
            database->flushNow();
        }
        if (!hasDbId) {
            accepted = co_await session.guard(_sendToServer(message));
        } else {
            const bool showLoading = false;
            accepted = co_await session.guard(updateChargeToServer(message, showLoading));
        }
    } catch (const LifetimeEnded&) {
        throw;
    } catch (...) {
        _inFlight.remove(guid);
        _editsAfterSend.remove(guid);
        throw;
    }
    _inFlight.remove(guid);

    if (const auto edit = _editsAfterSend.find(guid); edit != _editsAfterSend.end()) {
        ChatMessageItem next = edit.value();
        _editsAfterSend.erase(edit);
        // After a successful first send the edit goes out as a change of the stored message.
        const std::shared_ptr<ChatMessageList> list = _messages->getMessageList(familyId);
        const qsizetype index = list->indexOfGuid(guid);
        if (index >= 0 && chatControllerHasDbId((*list)[index]) && !chatControllerHasDbId(next)) {
            const ChatMessageItem stored = (*list)[index];
            next = next.rebuild([&stored](ChatMessageItemBuilder& b) {
                b.dbId() = stored.dbId();
                b.msgId() = stored.msgId();
                b.serverUTCDate() = stored.serverUTCDate();
            });
        }
        _queue(std::move(next), false);
        co_return;
    }
    if (accepted) {
        // The next failed message of the ledger; never the one that has just answered.
        const auto failed = _messages->getFirstFailedMessage(familyId);
        if (failed && failed->guid() != guid && AppGlobalVarsBase::isNetworkStatusReady()) {
            addSendQueue(*failed);
        }
    }
}

QCoro::Task<bool> ChatController::_sendToServer(ChatMessageItem message) {
    const LifeToken session = _session.token();
    ChatMessageItem located = co_await session.guard(fillChargeLocation(std::move(message)));
    const ChatMessageItem filled = co_await session.guard(fillChargeWeather(std::move(located)));
    auto request = ErrorReport::reported(_api().sendMessage(filled));
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status()) {
        eventBus().fireMessage<QString>(XEvent::messageAdd, filled.guid());
    }
    const qint64 familyId = filled.familyId().value_or(0);
    auto room = findRoom(familyId);
    if (response.status() && response.data() && room) {
        const auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), userId());
        _updateMessage(familyId, {converted ? *converted : chatControllerWithStatus(filled, ChatSendStatus::error)});
        co_return true;
    }
    _updateMessage(familyId, {chatControllerWithStatus(filled, ChatSendStatus::error)});
    co_return false;
}

QCoro::Task<bool> ChatController::updateChargeToServer(ChatMessageItem message, bool showLoading) {
    const std::optional<qint64> familyId = message.familyId();
    if (message.messageType() != ChatMessageType::charge || !message.chargeItem() || !familyId) {
        co_return false;
    }
    auto room = findRoom(familyId);
    if (!room) {
        co_return false;
    }
    auto controller = getChatRoomController(familyId, false, room);
    if (!controller) {
        co_return false;
    }
    if (!chatControllerHasDbId(message)) {
        // Never stored on the server: it goes out now as a new message with its guid (after a send
        // of it in flight has answered).
        if (_messages->containsMessageGuid(*familyId, message.guid())) {
            _queue(std::move(message), true);
            co_return true;
        }
        auto queued = queueSendCharge(*controller, message.guid(), *message.chargeItem(), message.text().value_or(QString()));
        co_return co_await _session.guard(std::move(queued));
    }
    const LifeToken session = _session.token();
    const ChatMessageItem located = co_await session.guard(fillChargeLocation(message));
    const std::optional<bool> loading = showLoading;
    auto request = ErrorReport::reported(_api().messageUpdate(*located.chargeItem(), located.dbId(), *familyId,
                                                              located.guid(), room->myMemberId(), located.msgId(),
                                                              loading));
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status()) {
        eventBus().fireMessage<QString>(XEvent::messageUpdate, located.guid());
    }
    if (response.status() && response.data()) {
        if (const auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), userId())) {
            _updateMessage(familyId, {*converted}, true, room, controller);
            co_return true;
        }
    }
    if (located.sendStatus() != ChatSendStatus::success) {
        _updateMessage(familyId, {chatControllerWithStatus(located, ChatSendStatus::error)});
    }
    if (showLoading) {
        ToastUtils::error(S::current()->chatUpdateFailed());
    }
    co_return false;
}

QCoro::Task<ChatMessageItem> ChatController::fillChargeLocation(ChatMessageItem message) {
    const auto& charge = message.chargeItem();
    if (!charge || !charge->chargeLocationEnabled().value_or(false)) {
        co_return message;
    }
    if (charge->chargeLocation() && LocationResultExtension::hasValue(*charge->chargeLocation())) {
        co_return message;
    }
    const std::optional<LocationResult> location =
        co_await _session.guard(ChatNeighbours::instance().locate());
    if (!location || !LocationResultExtension::hasValue(*location)) {
        co_return message;
    }
    co_return message.rebuild([&location](ChatMessageItemBuilder& b) { b.chargeItem().chargeLocation() = *location; });
}

QCoro::Task<ChatMessageItem> ChatController::fillChargeWeather(ChatMessageItem message) {
    if (chatControllerHasDbId(message) || chargeOption().noAutoWeatherInfo().value_or(false)) {
        co_return message;
    }
    const auto& charge = message.chargeItem();
    if (!charge || !charge->chargeLocation()) {
        co_return message;
    }
    const LocationResult& location = *charge->chargeLocation();
    if (!location.latitude() || !location.longitude()) {
        co_return message;
    }
    if (charge->chargeWeather() && CommonResponseWeatherExtension::isNotEmpty(*charge->chargeWeather())) {
        co_return message;
    }
    const std::optional<CommonResponseWeather> weather =
        co_await _session.guard(ChatNeighbours::instance().getWeather(*location.latitude(), *location.longitude()));
    if (!weather || !CommonResponseWeatherExtension::isNotEmpty(*weather)) {
        co_return message;
    }
    co_return message.rebuild([&weather](ChatMessageItemBuilder& b) { b.chargeItem().chargeWeather() = *weather; });
}

bool ChatController::trySendFailedMessage(std::optional<qint64> familyId) {
    if (!familyId || !AppGlobalVarsBase::isNetworkStatusReady()) {
        return false;
    }
    const auto failed = _messages->getFirstFailedMessage(*familyId);
    if (!failed) {
        return false;
    }
    addSendQueue(*failed);
    return true;
}

int ChatController::processTimeoutSendingMessages(qint64 familyId) {
    const int count = _messages->processTimeoutSendingMessages(familyId);
    if (count > 0) {
        doUpdate(familyId);
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// room operations

std::shared_ptr<ChatRoomController> ChatController::openFamily(qint64 familyId,
                                                               std::shared_ptr<MessageScroller> scroller) {
    auto room = findRoom(familyId);
    if (!room) {
        Log::e(QStringLiteral("openFamily: ledger %1 has no room").arg(familyId));
        return {};
    }
    auto controller = getChatRoomController(familyId, true, room);
    _rooms->setActiveFamilyId(familyId);
    std::shared_ptr<ChatMessageList> list = _messages->enterRoom(*room);
    const bool hasMessages = !list->isEmpty();
    controller->enter(std::move(scroller), std::move(list));
    if (hasMessages) {
        const LifeToken session = _session.token();
        auto afterReceipt = [](ChatController* self, std::shared_ptr<ChatRoom> room, qint64 familyId,
                               LifeToken session) -> QCoro::Task<void> {
            co_await session.guard(self->sendMessageReaded(room, familyId, true));
            if (self->chargeOption().sendFailedMessageWhenEnterFamily().value_or(true)) {
                self->trySendFailedMessage(familyId);
            }
            self->processTimeoutSendingMessages(familyId);
        };
        startGuarded(afterReceipt(this, room, familyId, session), QStringLiteral("openFamily"));
    }
    startGuarded(_session.guard(loadRoomNextPage(room)), QStringLiteral("loadRoomNextPage"));
    return controller;
}

void ChatController::closeFamily(qint64 familyId, bool doNotify) {
    _rooms->leaveRoom();
    _messages->leaveRoom(familyId);
    if (auto controller = getChatRoomController(familyId, false)) {
        controller->leave();
    }
    if (doNotify) {
        ChatNeighbours::instance().notifyFamilies();
    }
}

QCoro::Task<int> ChatController::_loadRoomPage(std::shared_ptr<ChatRoom> room, qint64 msgId,
                                                MessageDirection direction) {
    const LifeToken session = _session.token();
    QList<FamilyMessageRequest> requests{FamilyMessageRequest(room->familyId(), room->myMemberId(), msgId, direction)};
    auto request = ErrorReport::reported(_api().listMessages(std::move(requests)));
    const auto response = co_await session.guard(std::move(request));
    co_return _processListMessages(response);
}

QCoro::Task<int> ChatController::loadRoomNextPage(std::shared_ptr<ChatRoom> room) {
    const qint64 msgId = _messages->getMaxMsgId(room->familyId()).value_or(-1);
    co_return co_await _loadRoomPage(room, msgId, msgId > 0 ? MessageDirection::next : MessageDirection::recent);
}

QCoro::Task<int> ChatController::loadRoomPrePage(std::shared_ptr<ChatRoom> room) {
    if (room->reachedFirstPage) {
        Log::d(QStringLiteral("已经到第一页了"));
        co_return 0;
    }
    const std::optional<qint64> oldest = _messages->getMinMsgId(room->familyId());
    const qint64 msgId = oldest.value_or(0);
    const int result = co_await _loadRoomPage(room, msgId, msgId > 0 ? MessageDirection::prev : MessageDirection::recent);
    if (result < 0) {
        co_return result;
    }
    // The reply names the room whenever it carries the ledger's totals, so what tells the first page
    // is that no older message came.
    const std::optional<qint64> oldestNow = _messages->getMinMsgId(room->familyId());
    if (!oldestNow || (oldest && *oldestNow >= *oldest)) {
        room->reachedFirstPage = true;
        co_return 0;
    }
    co_return result;
}

QCoro::Task<int> ChatController::doDelete(std::vector<ChatMessageItem> messages, std::shared_ptr<ChatRoom> room) {
    QList<QString> ids;
    for (const ChatMessageItem& message : messages) {
        if (chatControllerHasDbId(message)) {
            ids << *message.dbId();
        }
    }
    if (!ids.isEmpty()) {
        auto request = ErrorReport::reported(_api().messageDelete(std::move(ids), room->myMemberId()));
        const RawApiResponse response = co_await _session.guard(std::move(request));
        if (!response.status()) {
            ToastUtils::error(S::current()->operationFailed());
            co_return -2;
        }
    }
    co_return _messages->deleteMessages(room->familyId(), messages);
}

QCoro::Task<int> ChatController::doRecall(ChatMessageItem message, std::shared_ptr<ChatRoom> room) {
    if (!chatControllerHasDbId(message)) {
        co_return -1;
    }
    auto request = ErrorReport::reported(_api().messageRecall(*message.dbId(), room->myMemberId()));
    const RawApiResponse response = co_await _session.guard(std::move(request));
    if (!response.status()) {
        co_return -2;
    }
    const ChatMessageItem notice = ChatMessageItemExtension::recall(message.text());
    room->updateLastMessage(notice);
    co_return _messages->recallMessage(room->familyId(), message, notice);
}
