#include "app/core/controller/chat_send_queue.h"

#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_merge.h"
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
    _inFlight.clear();
    _editsAfterSend.clear();
    _draining.clear();
}

void ChatSendQueue::markCutOffSends(qint64 familyId) {
    // A message the cache holds as sending was cut off by the end of an earlier run (nothing of that
    // run is in flight any more): it counts as failed for the network, so it goes out again.
    // Through the merge path, so the room's last message and the cache show it failed too.
    const std::shared_ptr<ChatMessageList> messages = _uses.messages.getMessageList(familyId);
    ChatMessages failed;
    for (const ChatMessageItem& message : *messages) {
        if (message.isSender().value_or(false) && message.sendStatus() == ChatSendStatus::sending &&
            !_inFlight.contains(message.guid())) {
            failed.push_back(withStatus(message, ChatSendStatus::error));
        }
    }
    _merge.updateMessage(familyId, failed);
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
    _runDetached(_post(std::move(edited), true, Origin::user));
    co_return Done{};
}

void ChatSendQueue::send(ChatMessageItem message) {
    _runDetached(_post(std::move(message), false, Origin::user));
}

void ChatSendQueue::_runDetached(QCoro::Task<ChatSendResult> post) {
    // The room tells the user of a message that did not go; the log keeps why.
    startGuarded(loggedFailure(_session.guard(std::move(post)), QStringLiteral("sending a message")),
                 QStringLiteral("send queue"));
}

QCoro::Task<ChatSendResult> ChatSendQueue::_post(ChatMessageItem message, bool edit, Origin origin) {
    // A new try: the refusal of the last one (if any) no longer stands.
    message = message.rebuild([](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::sending;
        b.sendRefusal() = std::nullopt;
    });
    const QString guid = message.guid();
    const qint64 familyId = message.familyId().value_or(0);
    _merge.updateMessage(message.familyId(), {message});
    if (_closed) {
        co_return ChatSendResult::failure({ChatSendError::notPosted, familyId, guid});
    }
    if (_inFlight.contains(guid)) {
        // One request per guid at a time. An edit goes out when the send in flight has answered; a
        // plain repeat (a retry, a resend from the menu) only shows the message as sending.
        if (edit) {
            _editsAfterSend.insert(guid, message);
        }
        Log::d(QStringLiteral("send queue: %1 is already being sent").arg(guid));
        co_return ChatSendResult::failure({ChatSendError::notPosted, familyId, guid});
    }
    const bool hasDbId = isStored(message);
    if (hasDbId && message.messageType() != ChatMessageType::charge) {
        co_return ChatSendResult::failure({ChatSendError::notACharge, familyId, guid});
    }
    _inFlight.insert(guid);
    const LifeToken session = _session.token();

    ChatSendResult sent = Done{};
    try {
        // The message is on disk before the request goes out: a run cut off from here on finds it
        // in the room's cache at the next start and sends it again.
        const std::shared_ptr<ChatMessageList> list = _uses.messages.getMessageList(familyId);
        co_await session.guard(list->saveCache());
        if (auto database = StorageUtil::database()) {
            database->flushNow();
        }
        if (!hasDbId) {
            sent = co_await session.guard(_sendToServer(message, origin));
        } else {
            const bool showLoading = false;
            sent = co_await session.guard(_updateOnServer(message, showLoading, origin));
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
        const std::shared_ptr<ChatMessageList> list = _uses.messages.getMessageList(familyId);
        const qsizetype index = list->indexOfGuid(guid);
        if (index >= 0 && isStored((*list)[index]) && !isStored(next)) {
            const ChatMessageItem stored = (*list)[index];
            next = next.rebuild([&stored](ChatMessageItemBuilder& b) {
                b.dbId() = stored.dbId();
                b.msgId() = stored.msgId();
                b.serverUTCDate() = stored.serverUTCDate();
            });
        }
        co_return co_await _post(std::move(next), false, Origin::user);
    }
    if (sent) {
        // The server answers: the ledger's failed messages go out after it.
        trySendFailedMessage(familyId);
    }
    co_return sent;
}

ChatSendFailure ChatSendQueue::_fail(const ChatMessageItem& message, const ApiResponseBase& response, Origin origin) {
    ChatSendFailure failure = failureOfCall(message, response);
    const bool refused = failure.reason() == ChatSendError::refused;
    // The message keeps the server's "[code]: message" for as long as the refusal stands.
    const ChatMessageItem failed = message.rebuild([&](ChatMessageItemBuilder& b) {
        b.sendStatus() = ChatSendStatus::error;
        b.sendRefusal() = refused ? std::optional<QString>(response.errorMessage()) : std::nullopt;
    });
    _merge.updateMessage(failure.familyId(), {failed});
    if ((origin == Origin::user || (origin == Origin::retry && refused)) && _ports.onFailure) {
        _ports.onFailure(failure);
    }
    return failure;
}

QCoro::Task<ChatSendResult> ChatSendQueue::_sendToServer(ChatMessageItem message, Origin origin) {
    const LifeToken session = _session.token();
    ChatMessageItem located = co_await session.guard(fillChargeLocation(std::move(message)));
    const ChatMessageItem filled = co_await session.guard(fillChargeWeather(std::move(located)));
    auto request = _uses.api.sendMessage(filled);
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    const qint64 familyId = filled.familyId().value_or(0);
    auto room = _uses.rooms.find(familyId);
    if (response.status() && response.data() && room) {
        const auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _merge.userId());
        // Taken, but the answer does not read: failed here, sent again later (the server keeps one
        // message per guid).
        _merge.updateMessage(familyId, {converted ? *converted : withStatus(filled, ChatSendStatus::error)}, room);
        co_return Done{};
    }
    co_return ChatSendResult::failure(_fail(filled, response, origin));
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
            _runDetached(_post(std::move(message), true, Origin::user));
            co_return Done{};
        }
        auto fresh = room->newOwnMessage(message.text().value_or(QString()), message.chargeItem(), message.guid());
        if (!fresh) {
            co_return _refuseSend(*room, fresh.error(), message.guid());
        }
        _runDetached(_post(std::move(*fresh), false, Origin::user));
        co_return Done{};
    }
    co_return co_await _updateOnServer(std::move(message), showLoading, Origin::caller);
}

QCoro::Task<ChatSendResult> ChatSendQueue::_updateOnServer(ChatMessageItem message, bool showLoading, Origin origin) {
    const std::optional<qint64> familyId = message.familyId();
    auto room = _uses.rooms.find(familyId);
    if (!room || !familyId) {
        co_return ChatSendResult::failure({ChatSendError::noRoom, familyId.value_or(0), message.guid()});
    }
    if (!message.chargeItem()) {
        co_return ChatSendResult::failure({ChatSendError::notACharge, *familyId, message.guid()});
    }
    const LifeToken session = _session.token();
    const ChatMessageItem located = co_await session.guard(fillChargeLocation(message));
    const std::optional<bool> loading = showLoading;
    auto request = _uses.api.messageUpdate(*located.chargeItem(), located.dbId(), *familyId, located.guid(),
                                              room->myMemberId(), located.msgId(), loading);
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status() && response.data()) {
        if (const auto converted =
                ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _merge.userId())) {
            _merge.updateMessage(familyId, {*converted}, room);
            co_return Done{};
        }
    }
    if (located.sendStatus() != ChatSendStatus::success) {
        co_return ChatSendResult::failure(_fail(located, response, origin));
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
    if (!_draining.contains(*familyId)) {
        startGuarded(_session.guard(_drain(*familyId)), QStringLiteral("send queue retry"));
    }
    return true;
}

void ChatSendQueue::resendFailedMessages() {
    for (const auto& room : _uses.rooms.listed()) {
        trySendFailedMessage(room->familyId());
    }
}

QCoro::Task<void> ChatSendQueue::_drain(qint64 familyId) {
    _draining.insert(familyId);
    const LifeToken session = _session.token();
    // Each failed message once, oldest first; the next only after the one before went through.
    QSet<QString> tried;
    try {
        while (!_closed && AppGlobalVarsBase::isNetworkStatusReady()) {
            const auto room = _uses.rooms.find(familyId);
            const auto failed = room ? room->messages()->getFirstFailedMessage() : std::nullopt;
            if (!failed || tried.contains(failed->guid()) || _inFlight.contains(failed->guid())) {
                break;
            }
            tried.insert(failed->guid());
            if (!co_await session.guard(_post(*failed, false, Origin::retry))) {
                break;
            }
        }
    } catch (const LifetimeEnded&) {
        throw;  // signed out: reset() forgot the ledgers
    } catch (...) {
        _draining.remove(familyId);
        throw;
    }
    _draining.remove(familyId);
}

int ChatSendQueue::processTimeoutSendingMessages(qint64 familyId) {
    const auto room = _uses.rooms.find(familyId);
    return room ? room->messages()->processTimeoutSendingMessages() : 0;
}
