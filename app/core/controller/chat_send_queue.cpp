#include "app/core/controller/chat_send_queue.h"

#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_merge.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/room/chat_room.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"

ChatSendQueue::ChatSendQueue(Uses uses, Ports ports) : _uses(uses), _merge(uses.merge), _ports(std::move(ports)) {}

ChatSendQueue::~ChatSendQueue() = default;

ChatMessageItem ChatSendQueue::withStatus(const ChatMessageItem& message, ChatSendStatus status) {
    if (message.sendStatus() == status) {
        return message;
    }
    return message.rebuild([status](ChatMessageItemBuilder& b) { b.sendStatus() = status; });
}

bool ChatSendQueue::isStored(const ChatMessageItem& message) {
    return message.dbId() && !message.dbId()->isEmpty();
}

void ChatSendQueue::reset() {
    // Ends whatever the signed-out session still had sending.
    _session.renew();
    for (const std::shared_ptr<Outbox>& outbox : std::as_const(_outboxes)) {
        for (const std::shared_ptr<Asked>& asked : std::as_const(outbox->asked)) {
            asked->answered->endLater();
        }
    }
    _outboxes.clear();
    _inFlight.clear();
    _editsAfterSend.clear();
}

void ChatSendQueue::markCutOffSends(qint64 familyId) {
    // A message the cache holds as sending was cut off by the end of an earlier run (nothing of that
    // run is in flight any more): it counts as failed for the network, so it goes out again.
    // Through the merge path, so the room's last message and the cache show it failed too.
    const auto room = _uses.rooms.find(familyId);
    if (!room) {
        return;
    }
    ChatMessages failed;
    for (const ChatMessageItem& message : *room->messages()) {
        if (message.isSender().value_or(false) && message.sendStatus() == ChatSendStatus::sending &&
            !_inFlight.contains(message.guid())) {
            failed.push_back(withStatus(message, ChatSendStatus::error));
        }
    }
    _merge.updateMessage(room, failed);
}

namespace {

// A send the server did not take: an answer of the server's own that says no is about the message;
// anything the client made itself (no connection, no readable answer) is about the way there.
ChatSendFailure failureOfCall(const ChatMessageItem& message, const ApiResponseBase& response) {
    const bool refused = !response.status() && !response.isLocal();
    return ChatSendFailure(refused ? ChatSendError::refused : ChatSendError::notReached, response,
                           message.familyId().value_or(0), message.guid());
}

}  // namespace

ChatSendResult ChatSendQueue::_refuseSend(const ChatRoom& room, SendRefusal refusal, const QString& guid) {
    // Only a member of the ledger may post in it; the screen of the room tells the user why not.
    ChatSendFailure failure = refusedSend(refusal, room.familyId(), guid);
    if (_ports.onFailure) {
        _ports.onFailure(failure);
    }
    return ChatSendResult::failure(std::move(failure));
}

QCoro::Task<ChatSendResult> ChatSendQueue::queueUpdateCharge(ChatMessageChargeItem chargeItem, QString text,
                                                              ChatMessageItem message) {
    if (!message.familyId()) {
        co_return ChatSendResult::failure({ChatSendError::noRoom, 0, message.guid()});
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
    const std::shared_ptr<ChatRoom> room = _uses.rooms.find(*message.familyId());
    if (!room) {
        co_return ChatSendResult::failure({ChatSendError::noRoom, *message.familyId(), message.guid()});
    }
    _sendEdit(room, edited);
    co_return Done{};
}

void ChatSendQueue::_sendEdit(const std::shared_ptr<ChatRoom>& room, const ChatMessageItem& message) {
    // One request per guid at a time: the edit goes out when the send in flight has answered (the
    // send below only shows it as sending).
    if (!_closed && _inFlight.contains(message.guid())) {
        _editsAfterSend.insert(message.guid(), message);
    }
    startSend(send(room, message));
}

QCoro::Task<ChatSendResult> ChatSendQueue::send(std::shared_ptr<ChatRoom> room, ChatMessageItem message) {
    // A new try: the refusal of the last one (if any) no longer stands.
    message = message.rebuild([](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::sending;
        b.sendRefusal() = std::nullopt;
    });
    const QString guid = message.guid();
    // The room is the one the caller found for the message, for the whole send.
    const qint64 familyId = room->familyId();
    _merge.updateMessage(room, {message});
    if (_closed) {
        co_return ChatSendResult::failure({ChatSendError::notPosted, familyId, guid});
    }
    if (_inFlight.contains(guid)) {
        // One request per guid at a time: a repeat (a retry, a resend from the menu) only shows the
        // message as sending; an edit goes out when the send in flight has answered (`_sendEdit`).
        Log::d(QStringLiteral("send queue: %1 is already being sent").arg(guid));
        co_return ChatSendResult::failure({ChatSendError::notPosted, familyId, guid});
    }
    if (isStored(message) && message.messageType() != ChatMessageType::charge) {
        co_return ChatSendResult::failure({ChatSendError::notACharge, familyId, guid});
    }
    _inFlight.insert(guid);
    // Its place in the room's outbox is taken now, before any wait, so the posts of a room keep the
    // order in which they were asked for.
    const std::shared_ptr<Outbox> outbox = _outbox(room);
    auto asked = std::make_shared<Asked>(Asked{message, false, PendingWait::make(), std::nullopt});
    outbox->asked.insert(guid, asked);
    outbox->order.append(guid);
    const LifeToken session = _session.token();

    try {
        // The message is on disk before the request goes out: a run cut off from here on finds it
        // in the room's cache at the next start and sends it again.
        const std::shared_ptr<ChatMessageList> list = room->messages();
        co_await session.guard(list->saveCache());
        if (auto database = StorageUtil::database()) {
            database->flushNow();
        }
        asked->ready = true;
        startGuarded(_session.guard(_runOutbox(_outbox(room))), QStringLiteral("send queue"));
        co_await *asked->answered;
        // The answer wakes this post from the event loop: the queue may have gone (or its session
        // ended) in between.
        session.check();
    } catch (const LifetimeEnded&) {
        throw;
    } catch (...) {
        _inFlight.remove(guid);
        _editsAfterSend.remove(guid);
        outbox->asked.remove(guid);
        outbox->order.removeOne(guid);
        throw;
    }
    _inFlight.remove(guid);
    const ChatSendResult sent = *asked->result;
    if (std::optional<ChatMessageItem> next = _takeEditAfterSend(guid, *room)) {
        co_return co_await send(std::move(room), std::move(*next));
    }
    co_return sent;
}

std::optional<ChatMessageItem> ChatSendQueue::_takeEditAfterSend(const QString& guid, const ChatRoom& room) {
    const auto edit = _editsAfterSend.find(guid);
    if (edit == _editsAfterSend.end()) {
        return std::nullopt;
    }
    ChatMessageItem next = edit.value();
    _editsAfterSend.erase(edit);
    // After a successful first send the edit goes out as a change of the stored message.
    const std::shared_ptr<ChatMessageList>& list = room.messages();
    const qsizetype index = list->indexOfGuid(guid);
    if (index >= 0 && isStored((*list)[index]) && !isStored(next)) {
        const ChatMessageItem stored = (*list)[index];
        next = next.rebuild([&stored](ChatMessageItemBuilder& b) {
            b.dbId() = stored.dbId();
            b.msgId() = stored.msgId();
            b.serverUTCDate() = stored.serverUTCDate();
        });
    }
    return next;
}

std::shared_ptr<ChatSendQueue::Outbox> ChatSendQueue::_outbox(const std::shared_ptr<ChatRoom>& room) {
    std::shared_ptr<Outbox>& outbox = _outboxes[room->familyId()];
    if (!outbox) {
        outbox = std::make_shared<Outbox>();
    }
    // The ledger's room of now (sign-out empties the outboxes, so it only changes between sign-ins).
    outbox->room = room;
    return outbox;
}

std::optional<ChatSendQueue::NextSend> ChatSendQueue::_nextToSend(Outbox& outbox) const {
    const auto asked = [&outbox](const QString& guid) -> std::optional<NextSend> {
        const std::shared_ptr<Asked> found = outbox.asked.value(guid);
        return found->ready ? std::optional<NextSend>(NextSend{found->message, found}) : std::nullopt;
    };
    const bool networkReady = AppGlobalVarsBase::isNetworkStatusReady();
    const ChatMessageList& list = *outbox.room->messages();
    // The first post in the room's list (a list holds a guid once; a new post stands at its end, so
    // the lookup from the end is short). The walk below then reads no guid but a failed message's.
    qsizetype firstPost = -1;
    for (const QString& guid : outbox.order) {
        const qsizetype index = list.indexOfGuid(guid);
        if (index >= 0 && (firstPost < 0 || index < firstPost)) {
            firstPost = index;
        }
    }
    // A failed message goes again before the posts after it, each once per run; the messages after
    // the last post only while the network is ready.
    const qsizetype end = firstPost >= 0 ? firstPost : list.length();
    const bool anyAsked = !outbox.asked.isEmpty();
    for (qsizetype i = 0; i < end; ++i) {
        const ChatMessageItem& message = list.at(i);
        const bool failed = message.isSender().value_or(false) && message.sendStatus() == ChatSendStatus::error &&
                            !message.sendRefusal();
        if (failed && !_inFlight.contains(message.guid()) && !outbox.retried.contains(message.guid()) &&
            (networkReady || anyAsked)) {
            return NextSend{message, nullptr};
        }
    }
    // A post goes once it is on disk; until then nothing after it goes. A post not in the list (yet)
    // goes after those that are, oldest first (`order` and `asked` hold the same guids).
    if (firstPost >= 0) {
        return asked(list.at(firstPost).guid());
    }
    if (!outbox.order.isEmpty()) {
        return asked(outbox.order.constFirst());
    }
    return std::nullopt;
}

QCoro::Task<void> ChatSendQueue::_runOutbox(std::shared_ptr<Outbox> outbox) {
    if (outbox->running) {
        co_return;
    }
    outbox->running = true;
    const LifeToken session = _session.token();
    const std::shared_ptr<ChatRoom> room = outbox->room;
    const qint64 familyId = room->familyId();
    const auto stop = [outbox] {
        outbox->running = false;
        outbox->retried.clear();
    };
    try {
        while (true) {
            if (_closed) {
                // Nothing goes out any more; what waits still shows as sending.
                for (const std::shared_ptr<Asked>& asked : std::as_const(outbox->asked)) {
                    asked->result = ChatSendResult::failure({ChatSendError::notPosted, familyId, asked->message.guid()});
                    asked->answered->wake();
                }
                outbox->asked.clear();
                outbox->order.clear();
                break;
            }
            std::optional<NextSend> next = _nextToSend(*outbox);
            if (!next) {
                break;
            }
            ChatMessageItem message = std::move(next->message);
            const QString guid = message.guid();
            // A post of the user's, or a failed message going out again.
            const Origin origin = next->asked ? Origin::user : Origin::retry;
            if (next->asked) {
                outbox->asked.remove(guid);
                outbox->order.removeOne(guid);
            } else {
                outbox->retried.insert(guid);
                _inFlight.insert(guid);
                message = message.rebuild([](ChatMessageItemBuilder& b) { b.sendStatus() = ChatSendStatus::sending; });
                _merge.updateMessage(room, {message});
            }
            ChatSendResult sent = Done{};
            if (isStored(message)) {
                sent = co_await session.guard(_updateOnServer(room, std::move(message), false, origin));
            } else {
                // New on the server: its place and weather are filled as it goes.
                ChatMessageItem located = co_await session.guard(fillChargeLocation(std::move(message)));
                ChatMessageItem posted = co_await session.guard(fillChargeWeather(std::move(located)));
                ApiResponse<ChatResponseSend> response = co_await session.guard(_uses.api.sendMessage(posted));
                // Departure: a post refused for a member the user no longer has goes once more under the
                // member of now, not kept refused: a post the client itself sent stale would be lost.
                if (saysMemberRefused(response)) {
                    if (std::optional<ChatMessageItem> renewed = co_await session.guard(_underMemberOfNow(room, posted))) {
                        posted = std::move(*renewed);
                        response = co_await session.guard(_uses.api.sendMessage(posted));
                    }
                }
                sent = _taken(room, posted, response, origin);
            }
            if (next->asked) {
                next->asked->result = sent;
                next->asked->answered->wake();
            } else {
                _inFlight.remove(guid);
                if (std::optional<ChatMessageItem> edit = _takeEditAfterSend(guid, *room)) {
                    startSend(send(room, std::move(*edit)));
                }
            }
            // The server is out of reach: what waits behind the message does not overtake it.
            if (!sent && sent.error().reason() == ChatSendError::notReached) {
                _failWaiting(*outbox, sent.error());
                break;
            }
        }
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

void ChatSendQueue::_failWaiting(Outbox& outbox, const ChatSendFailure& cause) {
    const QHash<QString, std::shared_ptr<Asked>> waiting = std::exchange(outbox.asked, {});
    outbox.order.clear();
    for (const std::shared_ptr<Asked>& asked : waiting) {
        const ChatMessageItem& message = asked->message;
        asked->result = cause.call() ? ChatSendResult::failure(_fail(outbox.room, message, *cause.call(), Origin::user))
                                     : ChatSendResult::failure({ChatSendError::notReached,
                                                                message.familyId().value_or(0), message.guid()});
        asked->answered->wake();
    }
}

QCoro::Task<std::optional<ChatMessageItem>> ChatSendQueue::_underMemberOfNow(std::shared_ptr<ChatRoom> room,
                                                                             ChatMessageItem message) {
    const qint64 refused = message.creator() ? message.creator()->memberId().value_or(0) : 0;
    const auto memberOf = [](const ChatRoom& of) -> std::optional<qint64> {
        const auto member = of.checkCanSend();
        return member ? std::optional<qint64>(member->memId()) : std::nullopt;
    };
    // The detail still names the refused member (or none): it is older than the refusal, so it is
    // fetched again.
    if (memberOf(*room).value_or(refused) == refused) {
        room = co_await _merge.reloadDetail(room->familyId());
    }
    const std::optional<qint64> member = room ? memberOf(*room) : std::nullopt;
    if (!member || *member == refused) {
        Log::w(QStringLiteral("send queue: the member of %1 was refused and the ledger names no other")
                   .arg(message.guid()));
        co_return std::nullopt;
    }
    const auto fresh = room->checkCanSend();
    co_return message.rebuild([&fresh](ChatMessageItemBuilder& b) {
        b.creator() = FamilyResponseMemberToChatMemember::toChatMemeber(*fresh);
    });
}

ChatSendFailure ChatSendQueue::_fail(const std::shared_ptr<ChatRoom>& room, const ChatMessageItem& message,
                                     const ApiResponseBase& response, Origin origin) {
    ChatSendFailure failure = failureOfCall(message, response);
    const bool refused = failure.reason() == ChatSendError::refused;
    // The message keeps the server's "[code]: message" for as long as the refusal stands.
    const ChatMessageItem failed = message.rebuild([&](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::error;
        b.sendRefusal() = refused ? std::optional<QString>(response.errorMessage()) : std::nullopt;
    });
    _merge.updateMessage(room, {failed});
    if ((origin == Origin::user || (origin == Origin::retry && refused)) && _ports.onFailure) {
        _ports.onFailure(failure);
    }
    return failure;
}

ChatSendResult ChatSendQueue::_taken(const std::shared_ptr<ChatRoom>& room, const ChatMessageItem& message,
                                     const ApiResponse<ChatResponseSend>& response, Origin origin) {
    if (response.status()) {
        // The screen that handed out the guid (the statistics' add sheet) reloads on it.
        eventBus().fireMessage<XEvent::messageAdd>(message.guid());
    }
    if (response.status() && response.data()) {
        const auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _merge.userId());
        // Taken, but the answer does not read: failed here, sent again later (the server keeps one
        // message per guid).
        _merge.updateMessage(room, {converted ? *converted : withStatus(message, ChatSendStatus::error)});
        return Done{};
    }
    return ChatSendResult::failure(_fail(room, message, response, origin));
}

QCoro::Task<ChatSendResult> ChatSendQueue::updateChargeToServer(ChatMessageItem message, bool showLoading) {
    const std::optional<qint64> familyId = message.familyId();
    if (message.messageType() != ChatMessageType::charge || !message.chargeItem()) {
        co_return ChatSendResult::failure({ChatSendError::notACharge, familyId.value_or(0), message.guid()});
    }
    auto room = _uses.rooms.find(familyId);
    if (!familyId || !room) {
        co_return ChatSendResult::failure({ChatSendError::noRoom, familyId.value_or(0), message.guid()});
    }
    if (!isStored(message)) {
        // Never stored on the server: it goes out now as a new message with its guid (after a send
        // of it in flight has answered).
        if (!message.guid().isEmpty() && room->messages()->indexOfGuid(message.guid()) >= 0) {
            _sendEdit(room, message);
            co_return Done{};
        }
        auto fresh = room->newOwnMessage(message.text().value_or(QString()), message.chargeItem(), message.guid());
        if (!fresh) {
            co_return _refuseSend(*room, fresh.error(), message.guid());
        }
        startSend(send(room, std::move(*fresh)));
        co_return Done{};
    }
    co_return co_await _updateOnServer(std::move(room), std::move(message), showLoading, Origin::caller);
}

QCoro::Task<ChatSendResult> ChatSendQueue::_updateOnServer(std::shared_ptr<ChatRoom> room, ChatMessageItem message,
                                                           bool showLoading, Origin origin) {
    const qint64 familyId = room->familyId();
    if (!message.chargeItem()) {
        co_return ChatSendResult::failure({ChatSendError::notACharge, familyId, message.guid()});
    }
    const LifeToken session = _session.token();
    const ChatMessageItem located = co_await session.guard(fillChargeLocation(message));
    const std::optional<bool> loading = showLoading;
    auto request = _uses.api.messageUpdate(*located.chargeItem(), located.dbId(), familyId, located.guid(),
                                              room->myMemberId(), located.msgId(), loading);
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status()) {
        eventBus().fireMessage<XEvent::messageUpdate>(located.guid());
    }
    if (response.status() && response.data()) {
        if (const auto converted =
                ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _merge.userId())) {
            _merge.updateMessage(room, {*converted});
            co_return Done{};
        }
    }
    if (located.sendStatus() != ChatSendStatus::success) {
        co_return ChatSendResult::failure(_fail(room, located, response, origin));
    }
    // A stored charge whose change did not go through stays in the room as it was.
    co_return ChatSendResult::failure(failureOfCall(located, response));
}

QCoro::Task<ChatMessageItem> ChatSendQueue::fillChargeLocation(ChatMessageItem message) {
    const auto& charge = message.chargeItem();
    if (!charge || !charge->chargeLocationEnabled().value_or(false)) {
        co_return message;
    }
    if (charge->chargeLocation() && LocationResultExtension::hasValue(*charge->chargeLocation())) {
        co_return message;
    }
    const std::optional<LocationResult> location = co_await _session.guard(_uses.device.locate());
    if (!location || !LocationResultExtension::hasValue(*location)) {
        co_return message;
    }
    co_return message.rebuild([&location](ChatMessageItemBuilder& b) { b.chargeItem().chargeLocation() = *location; });
}

QCoro::Task<ChatMessageItem> ChatSendQueue::fillChargeWeather(ChatMessageItem message) {
    const bool noWeather = _ports.chargeOption && _ports.chargeOption().noAutoWeatherInfo().value_or(false);
    if (isStored(message) || noWeather) {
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
        co_await _session.guard(_uses.common.getWeather(*location.latitude(), *location.longitude()));
    if (!weather || !CommonResponseWeatherExtension::isNotEmpty(*weather)) {
        co_return message;
    }
    co_return message.rebuild([&weather](ChatMessageItemBuilder& b) { b.chargeItem().chargeWeather() = *weather; });
}

bool ChatSendQueue::trySendFailedMessage(std::optional<qint64> familyId) {
    if (!familyId || !AppGlobalVarsBase::isNetworkStatusReady()) {
        return false;
    }
    const auto room = _uses.rooms.find(familyId);
    if (!room || !room->messages()->getFirstFailedMessage()) {
        return false;
    }
    startGuarded(_session.guard(_runOutbox(_outbox(room))), QStringLiteral("send queue"));
    return true;
}

void ChatSendQueue::resendFailedMessages() {
    for (const auto& room : _uses.rooms.listed()) {
        trySendFailedMessage(room->familyId());
    }
}

int ChatSendQueue::processTimeoutSendingMessages(qint64 familyId) {
    const auto room = _uses.rooms.find(familyId);
    return room ? room->messages()->processTimeoutSendingMessages() : 0;
}
