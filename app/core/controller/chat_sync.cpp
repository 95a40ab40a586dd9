#include "app/core/controller/chat_sync.h"

#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_event_handler.h"
#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_merge.h"
#include "app/core/controller/chat_signed_in_user.h"
#include "app/core/controller/chat_stream_link.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/core/room/chat_room.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>


ChatSync::ChatSync(Uses uses, QObject& owner, Ports ports)
    : _uses(uses), _merge(uses.merge), _owner(owner), _ports(std::move(ports)) {}

ChatSync::~ChatSync() = default;

void ChatSync::reset() {
    _busy = false;
    _catchingUp = false;
    _catchUpPending = false;
    _pending = CatchUpAsk{};
    _ledgersStale = false;
    _catchUpRetryMs = 0;
    if (_retryTimer != nullptr) {
        _retryTimer->stop();
        _retryTimer->deleteLater();
        _retryTimer = nullptr;
    }
    _retry = CatchUpAsk{};
    _roomRefusals.clear();
    _listRefusals = 0;
    // Ends whatever the signed-out session still had loading.
    _session.renew();
    if (_timer != nullptr) {
        _timer->stop();
        _timer->deleteLater();
        _timer = nullptr;
    }
}

QCoro::Task<ChatSyncResult<ConnectivityKind>> ChatSync::updateConnectivity(
    ChatDevice& device, std::optional<QList<ConnectivityKind>> results) {
    if (!results) {
        results = co_await device.checkConnectivity();
    }
    for (ConnectivityKind kind : *results) {
        if (kind != ConnectivityKind::none) {
            co_return kind;
        }
    }
    co_return ChatSyncResult<ConnectivityKind>::failure(ChatSyncError::offline);
}

bool ChatSync::isInited() const {
    if (_timer == nullptr) {
        return false;
    }
    const qint64 user = _merge.userId();
    return _uses.ledgers.isFamilyInited(user) && _uses.messages.userId() == user;
}

QCoro::Task<ChatSyncResult<>> ChatSync::init() {
    if (!_uses.user.isLogined()) {
        co_return ChatSyncResult<>::failure(ChatSyncError::notSignedIn);
    }
    if (isInited()) {
        co_return ChatSyncResult<>::failure(ChatSyncError::loadedAlready);
    }
    const LifeToken life = _life.token();
    const LifeToken session = _session.token();
    try {
        // What the caches could not give, the server gives below.
        logFailure(co_await session.guard(_loadCache()), QStringLiteral("reading the caches"));
    } catch (const LifetimeEnded&) {
        // Signed out meanwhile: nothing of this user is loaded any more.
        life.check();
        co_return ChatSyncResult<>::failure(ChatSyncError::signedOut);
    }
    if (_uses.user.isLocalDataExpired()) {
        // The start goes on with what the caches had; the network bar offers the reload.
        logFailure(co_await loadRemote(), QStringLiteral("loading from the server"));
    } else {
        // The splash does not wait for the server.
        QMetaObject::invokeMethod(&_owner, session.bind([this] {
            startGuarded(loggedFailure(_session.guard(loadRemote()), QStringLiteral("loading from the server")),
                         QStringLiteral("loadRemote"));
        }), Qt::QueuedConnection);
    }
    co_return Done{};
}

QCoro::Task<ChatSyncResult<>> ChatSync::_loadCache() {
    if (!_uses.user.isLogined()) {
        co_return ChatSyncResult<>::failure(ChatSyncError::notSignedIn);
    }
    const LifeToken session = _session.token();
    const qint64 user = _uses.user.userId();
    const FamilyResult<> ledgers = co_await session.guard(_uses.ledgers.initFamilies(user));
    co_await session.guard(_uses.messages.init(user));
    co_await session.guard(loadCachedRoomsMessages());
    if (_timer != nullptr) {
        _timer->stop();
        _timer->deleteLater();
    }
    _timer = Clock::instance().createTimer(&_owner);
    QObject::connect(_timer, &ClockTimer::timeout, &_owner, [&stream = _uses.stream] { stream.tick(); });
    _timer->start(kTimerIntervalMs);
    if (logFailure(ledgers, QStringLiteral("opening the stored ledgers"))) {
        co_return ChatSyncResult<>::failure(ChatSyncError::ledgersUnread);
    }
    co_return Done{};
}

QCoro::Task<int> ChatSync::loadCachedRoomsMessages() {
    Log::d(QStringLiteral("loadCachedRoomsMessages..."));
    const LifeToken session = _session.token();
    int read = 0;
    const QList<std::shared_ptr<ChatRoom>> rooms = _uses.rooms.listed();
    for (const auto& room : rooms) {
        const qint64 id = room->familyId();
        co_await session.guard(room->messages()->loadCache());
        ++read;
        if (_ports.onRoomCached) {
            _ports.onRoomCached(id);
        }
    }
    co_return read;
}

QCoro::Task<ChatSyncResult<>> ChatSync::loadRemote(bool forced) {
    const LifeToken session = _session.token();
    const ChatSyncResult<ConnectivityKind> online = co_await _life.guard(updateConnectivity(_uses.device));
    if (!online) {
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
        co_return ChatSyncResult<>::failure(online.error());
    }
    if (!_uses.user.isLogined()) {
        co_return ChatSyncResult<>::failure(ChatSyncError::notSignedIn);
    }
    if (_busy) {
        co_return Done{};
    }
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::connecting);
    _busy = true;
    const LifeToken life = _life.token();
    ChatSyncResult<> loaded = Done{};
    try {
        loaded = co_await session.guard(_loadRemoteSteps(forced));
    } catch (const LifetimeEnded&) {
        // Signed out meanwhile: the sign-out has reset the state; the caller goes on.
        life.check();
        co_return ChatSyncResult<>::failure(ChatSyncError::signedOut);
    } catch (...) {
        _busy = false;
        _notifyLoadEnded();
        throw;
    }
    _busy = false;
    _notifyLoadEnded();
    _runPendingCatchUp();
    co_return loaded;
}

QCoro::Task<ChatSyncResult<>> ChatSync::_loadRemoteSteps(bool forced) {
    const LifeToken session = _session.token();
    const auto signedIn = [this, &session] { return session.alive() && _uses.user.isLogined(); };
    const ChatSyncResult<> signedOut = ChatSyncResult<>::failure(ChatSyncError::signedOut);
    // The first step that failed; the steps after it run all the same on what is stored.
    std::optional<ChatSyncError> failed;
    const auto note = [&failed](const ChatSyncResult<>& step) {
        if (!step && !failed) {
            failed = step.error();
        }
    };
    // A step of another controller: its failure logged, and noted as the sync's own.
    const auto noteStep = [&failed](const auto& step, ChatSyncError asStep, const QString& what) {
        if (logFailure(step, what) && !failed) {
            failed = asStep;
        }
    };

    if (!signedIn()) {
        co_return signedOut;
    }
    // Where each ledger's messages are asked from, taken before anything is awaited.
    const QList<FamilyMessageRequest> asked = getFamilyMessageRequest();
    note(co_await session.guard(_uses.common.autoLoadCommon(forced)));
    if (!signedIn()) {
        co_return signedOut;
    }
    noteStep(co_await session.guard(_uses.user.loadUserProfile(forced)), ChatSyncError::profileFailed,
             QStringLiteral("loading the profile"));
    if (!signedIn()) {
        co_return signedOut;
    }
    const FamilyResult<> ledgerList = co_await session.guard(_uses.ledgers.loadRemoteFamilies(forced));
    _ledgersStale = !ledgerList;
    noteStep(ledgerList, ChatSyncError::ledgersFailed, QStringLiteral("loading the ledger list"));
    if (!signedIn()) {
        co_return signedOut;
    }
    ChatStreamLink::EventHandler onEvent;
    if (ChatEventHandler* events = _uses.events) {
        // Straight to the handler while the session lasts.
        onEvent = [session, events](const SSEBusinessEvent& event) {
            if (session.alive()) {
                events->handle(event);
            }
        };
    }
    std::function<QList<FamilyMessageRequest>()> ledgers = [this, session] {
        return session.alive() ? getFamilyMessageRequest() : QList<FamilyMessageRequest>();
    };
    std::function<void(StreamAlive)> onAlive = session.bind([this](StreamAlive alive) {
        if (_ports.onStreamAlive) {
            _ports.onStreamAlive();
        }
        // Whatever came between the last complete answer and the stream's open was pushed to
        // nobody: it loads now (after this load, when the stream opened during it).
        if (alive != StreamAlive::answered) {
            requestCatchUp(alive == StreamAlive::back || _ledgersStale);
        }
    });
    const ChatLoadResult updatedRooms = co_await session.guard(loadAllRoomsMessages(asked));
    if (!updatedRooms) {
        const auto& call = updatedRooms.error().call();
        if (!call || call->isLocal()) {
            // The server is out of reach: the stream would not come up either. When the
            // supervisor's own rules open it later, it hands its events on, and what was missed
            // (the ledger list too) loads then.
            _ledgersStale = true;
            _uses.stream.follow(std::move(onEvent), std::move(ledgers), std::move(onAlive));
            AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
            co_return ChatSyncResult<>::failure(failed.value_or(ChatSyncError::messagesFailed));
        }
        // The server answered and refused some ledger: the others' events still come.
        if (!failed) {
            failed = ChatSyncError::messagesFailed;
        }
    }
    if (!signedIn()) {
        co_return signedOut;
    }
    auto connecting = _uses.stream.connect(std::move(onEvent), std::move(ledgers), std::move(onAlive));
    co_await session.guard(std::move(connecting));
    if (!signedIn()) {
        co_return signedOut;
    }
    // Nobody waits for the invitations: what failed is told over the home screen.
    startGuarded(_uses.ledgers.announcedFailure(session.guard(_uses.ledgers.processInvitations())),
                 QStringLiteral("processInvitations"));
    if (_ports.onRemoteLoaded) {
        _ports.onRemoteLoaded();
    }
    if (failed) {
        co_return ChatSyncResult<>::failure(*failed);
    }
    co_return Done{};
}

void ChatSync::_notifyLoadEnded() {
    if (_ports.notify) {
        _ports.notify();
    }
}

QCoro::Task<ChatLoadResult> ChatSync::loadAllRoomsMessages(std::optional<QList<FamilyMessageRequest>> asked) {
    QSet<qint64> failed;
    co_return co_await _loadRoomsMessages(std::move(asked), std::nullopt, failed);
}

QCoro::Task<ChatLoadResult> ChatSync::_loadRoomsMessages(std::optional<QList<FamilyMessageRequest>> asked,
                                                         std::optional<QSet<qint64>> only, QSet<qint64>& failed) {
    Log::d(QStringLiteral("loadRecentMessage..."));
    const LifeToken session = _session.token();
    QList<FamilyMessageRequest> requests = getFamilyMessageRequest();
    if (only) {
        requests.removeIf([&](const FamilyMessageRequest& r) { return !only->contains(r.familyId()); });
    }
    if (only && requests.isEmpty()) {
        co_return 0;
    }
    if (asked) {
        // The position taken when the caller began; the member as the ledger lists the user now.
        for (FamilyMessageRequest& request : requests) {
            const auto earlier = std::find_if(asked->cbegin(), asked->cend(), [&](const FamilyMessageRequest& r) {
                return r.familyId() == request.familyId();
            });
            if (earlier != asked->cend()) {
                request = FamilyMessageRequest(request.familyId(), request.memId(), earlier->msgId(), earlier->direction());
            }
        }
    }
    const ChatLoadResult first = co_await session.guard(_loadRooms(requests, failed));
    if (!first && failed.size() == requests.size()) {
        co_return first;
    }
    // The first refusal answers once the others loaded.
    std::optional<ChatLoadResult> refusal;
    if (!first) {
        refusal = first;
    }
    // How much one answer carries is the server's to say; a position that no longer moves ends the
    // asking, and so does a bound.
    QList<FamilyMessageRequest> last = requests;
    // Departure: asks again from each moved position until nothing more comes, not once per load: what
    // lies past one answer's cap would be missing from the room until some later load.
    for (int round = 0; round < kMostLoadRounds; ++round) {
        QList<FamilyMessageRequest> again;
        for (const FamilyMessageRequest& previous : last) {
            // A ledger the server refused waits alone; the others go on.
            if (failed.contains(previous.familyId())) {
                continue;
            }
            if (const auto next = _followingAsk(previous, true)) {
                again << *next;
            }
        }
        if (again.isEmpty()) {
            break;
        }
        const ChatLoadResult more = co_await session.guard(_loadRooms(again, failed));
        if (!more && _isTransportFailure(more.error())) {
            co_return more;
        }
        if (!more && !refusal) {
            refusal = more;
        }
        last = std::move(again);
    }
    // The ledgers asked again were updated by the first answer already.
    co_return refusal ? *refusal : first;
}

std::optional<FamilyMessageRequest> ChatSync::_followingAsk(const FamilyMessageRequest& previous, bool newer) {
    const std::shared_ptr<ChatRoom> room = listedOnly(_uses.rooms.find(previous.familyId()));
    if (!room) {
        return std::nullopt;
    }
    const ChatMessageList& list = *room->messages();
    if (newer && previous.direction() == MessageDirection::next && list.newerFrom() > previous.msgId()) {
        return FamilyMessageRequest(room->familyId(), room->myMemberId(), list.newerFrom(), MessageDirection::next);
    }
    // A page before the stretch that brought nothing older ends the pages before it.
    const std::optional<qint64> older = list.olderFrom();
    const bool descended = previous.direction() != MessageDirection::prev || (older && *older < previous.msgId());
    if (descended && older && !room->reachedFirstPage && list.needsPagesBelow()) {
        return FamilyMessageRequest(room->familyId(), room->myMemberId(), *older, MessageDirection::prev);
    }
    return std::nullopt;
}

QCoro::Task<ChatLoadResult> ChatSync::_loadRooms(QList<FamilyMessageRequest> requests, QSet<qint64>& failed) {
    const LifeToken session = _session.token();
    const auto allFailed = [&] {
        for (const FamilyMessageRequest& request : requests) {
            failed.insert(request.familyId());
        }
    };
    // Quiet: the background sync never shows its failure.
    auto request = _uses.api.listMessages(requests);
    const auto response = co_await session.guard(std::move(request));
    const ChatLoadResult all = _merge.processListMessages(response, requests);
    if (!all) {
        allFailed();
    }
    // Split only when the server refused a ledger or member it no longer takes from the user: a busy
    // or unreachable server would refuse each ledger alike, and one call per ledger would only wait
    // longer.
    if (all || response.isLocal() || !saysLedgerRefused(response)) {
        co_return all;
    }
    if (requests.size() < 2) {
        // The one ledger refused: its detail again, as for one refused among others below.
        if (!requests.isEmpty()) {
            _merge.reloadRefusedLedger(requests.first().familyId());
        }
        co_return all;
    }
    // One ledger the server no longer takes from the user must not keep the others from loading.
    // Each goes alone; the first refusal answers, once the others loaded.
    int updated = 0;
    std::optional<Failure<ChatLoadError>> refused;
    for (const FamilyMessageRequest& one : requests) {
        auto single = _uses.api.listMessages({one});
        const auto answer = co_await session.guard(std::move(single));
        const ChatLoadResult loaded = _merge.processListMessages(answer, {one});
        if (loaded) {
            failed.remove(one.familyId());
            updated += *loaded;
            continue;
        }
        if (answer.isLocal()) {
            // The server is out of reach now: the rest would only wait for it as long.
            co_return loaded;
        }
        Log::w(QStringLiteral("loadRecentMessage: ledger %1 was refused: %2")
                   .arg(one.familyId())
                   .arg(answer.errorMessage()));
        if (saysLedgerRefused(answer)) {
            _merge.reloadRefusedLedger(one.familyId());
        }
        if (!refused) {
            refused = loaded.error();
        }
    }
    if (refused) {
        co_return ChatLoadResult::failure(*refused);
    }
    co_return updated;
}

QList<FamilyMessageRequest> ChatSync::getFamilyMessageRequest() {
    QList<FamilyMessageRequest> requests;
    for (const auto& room : _uses.rooms.listed()) {
        const qint64 id = room->familyId();
        const qint64 msgId = getMaxMsgIdForRequest(*room);
        requests << FamilyMessageRequest(id, room->myMemberId(), msgId,
                                         msgId < 1 ? MessageDirection::recent : MessageDirection::next);
    }
    return requests;
}

qint64 ChatSync::getMaxMsgIdForRequest(ChatRoom& room) {
    const ChatMessageList& messages = *room.messages();
    if (!messages.isEmpty()) {
        room.setMaxMsgId(getMessageListMaxMsgId(messages.items()).value_or(0));
    }
    // Not the highest id held: the user's own confirmed sends and pushed messages may stand above
    // others' messages that never came (posted while the stream was down, or before it opened).
    return messages.newerFrom();
}

QCoro::Task<ChatLoadResult> ChatSync::_loadRoomPage(std::shared_ptr<ChatRoom> room, FamilyMessageRequest asked) {
    const LifeToken session = _session.token();
    const QList<FamilyMessageRequest> requests{asked};
    // The caller tells the failure: the screen that asked for the page, or the log of a load in the
    // background.
    auto request = _uses.api.listMessages(requests);
    const auto response = co_await session.guard(std::move(request));
    const ChatLoadResult result = _merge.processListMessages(response, requests);
    if (!result) {
        Log::d(QStringLiteral("loadRoomPage: ledger %1: the page did not load").arg(room->familyId()));
    }
    co_return result;
}

QCoro::Task<ChatLoadResult> ChatSync::loadRoomNextPage(std::shared_ptr<ChatRoom> room) {
    const LifeToken session = _session.token();
    // -1 for a room without a position: the newest page.
    const qint64 from = getMaxMsgIdForRequest(*room);
    const qint64 msgId = from > 0 ? from : -1;
    FamilyMessageRequest asked(room->familyId(), room->myMemberId(), msgId,
                               msgId > 0 ? MessageDirection::next : MessageDirection::recent);
    const ChatLoadResult result = co_await session.guard(_loadRoomPage(room, asked));
    // A newest page that began the room's stretch above messages it holds goes on with the pages
    // before it until it meets them.
    std::optional<FamilyMessageRequest> earlier = result ? _followingAsk(asked, false) : std::nullopt;
    for (int pages = 0; earlier && pages < kMostLoadRounds; ++pages) {
        if (!co_await session.guard(_loadRoomPage(room, *earlier))) {
            break;
        }
        earlier = _followingAsk(*earlier, false);
    }
    co_return result;
}

QCoro::Task<ChatLoadResult> ChatSync::loadRoomPrePage(std::shared_ptr<ChatRoom> room) {
    if (room->reachedFirstPage) {
        Log::d(QStringLiteral("已经到第一页了"));
        co_return 0;
    }
    const ChatMessageList& list = *room->messages();
    // Before the stretch known whole, never before a message held below it. A room without a stretch
    // asks the newest page: it begins one.
    const std::optional<qint64> from = list.olderFrom();
    const qint64 msgId = from.value_or(0);
    const ChatLoadResult result = co_await _loadRoomPage(
        room, FamilyMessageRequest(room->familyId(), room->myMemberId(), msgId,
                                   msgId > 0 ? MessageDirection::prev : MessageDirection::recent));
    if (!result) {
        co_return result;
    }
    // The reply names the room whenever it carries the ledger's totals: what tells that older
    // messages came is the stretch reaching further down (or beginning).
    if (room->reachedFirstPage || (from && list.olderFrom() == from)) {
        co_return 0;
    }
    co_return result;
}

QCoro::Task<ApiResponse<ChatResponseSend>> ChatSync::getChargeDetail(QString id) {
    const LifeToken session = _session.token();
    auto request = _uses.api.getChargeDetail(id);
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status() && response.data()) {
        const std::optional<qint64> familyId = response.data()->familyId();
        if (auto room = _uses.rooms.find(familyId)) {
            if (auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _merge.userId())) {
                _merge.updateMessage(room, {std::move(*converted)});
            }
        }
    }
    co_return response;
}
