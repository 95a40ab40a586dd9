#include "app/core/controller/chat_send_queue.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_sync.h"
#include "app/core/controller/chat_common_data.h"
#include "app/core/controller/chat_device.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/generated/l10n.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/storage_util.h"

ChatSendQueue::ChatSendQueue(ChatController& chat) : _chat(chat) {}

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
}

void ChatSendQueue::markCutOffSends(qint64 familyId) {
    // A message the cache holds as sending was cut off by the end of an earlier run (nothing of that
    // run is in flight any more): it counts as failed, so the retry sends it again.
    // Through the merge path, so the room's last message and the cache show it failed too.
    const std::shared_ptr<ChatMessageList> messages = _chat.messageData().getMessageList(familyId);
    ChatMessages failed;
    for (const ChatMessageItem& message : *messages) {
        if (message.isSender().value_or(false) && message.sendStatus() == ChatSendStatus::sending &&
            !_inFlight.contains(message.guid())) {
            failed.push_back(withStatus(message, ChatSendStatus::error));
        }
    }
    _chat.sync()._updateMessage(familyId, failed, false);
}

namespace {
// The ledger's refusal as the send's failure.
ChatSendResult chatSendRefused(SendRefusal refusal) {
    return ChatSendResult::failure(refusal == SendRefusal::notMember ? ChatSendError::notMember
                                                                     : ChatSendError::detailNotLoaded);
}
}  // namespace

QCoro::Task<ChatSendResult> ChatSendQueue::queueSendCharge(ChatRoomController& roomController,
                                                            std::optional<QString> guid,
                                                            ChatMessageChargeItem chargeItem, QString text) {
    // Only a member of the ledger may post in it; the screen tells the user why not.
    const auto member = roomController.room()->checkCanSend();
    if (!member) {
        co_return chatSendRefused(member.error());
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
    co_return Done{};
}

QCoro::Task<ChatSendResult> ChatSendQueue::queueSendText(ChatRoomController& roomController, QString text) {
    const auto member = roomController.room()->checkCanSend();
    if (!member) {
        co_return chatSendRefused(member.error());
    }
    ChatMessageItemValues values;
    values.creator = FamilyResponseMemberToChatMemember::toChatMemeber(*member);
    values.clientUTCDate = Clock::instance().now().toUTC();
    values.messageType = ChatMessageType::text;
    values.text = std::move(text);
    values.isSender = true;
    addSendQueue(ChatMessageItemExtension::create(roomController.familyId(), newMessageGuid(), values));
    co_return Done{};
}

QCoro::Task<ChatSendResult> ChatSendQueue::queueUpdateCharge(ChatMessageChargeItem chargeItem, QString text,
                                                              ChatMessageItem message) {
    if (!message.familyId()) {
        co_return ChatSendResult::failure(ChatSendError::noRoom);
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
    co_return Done{};
}

void ChatSendQueue::addSendQueue(ChatMessageItem message) {
    _queue(std::move(message), false);
}

void ChatSendQueue::_queue(ChatMessageItem message, bool edit) {
    message = withStatus(message, ChatSendStatus::sending);
    const QString guid = message.guid();
    _chat.sync()._updateMessage(message.familyId(), {message});
    if (_closed) {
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

QCoro::Task<void> ChatSendQueue::_onSendMessageEvent(ChatMessageItem message) {
    if (message.sendStatus() == ChatSendStatus::success) {
        co_return;
    }
    const bool hasDbId = isStored(message);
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
    std::optional<ChatSendFailure> failure;
    try {
        // The message is on disk before the request goes out: a run cut off from here on finds it
        // in the room's cache at the next start and sends it again.
        const std::shared_ptr<ChatMessageList> list = _chat.messageData().getMessageList(familyId);
        co_await session.guard(list->saveCache());
        if (auto database = StorageUtil::database()) {
            database->flushNow();
        }
        ChatSendResult sent = Done{};
        if (!hasDbId) {
            sent = co_await session.guard(_sendToServer(message));
        } else {
            const bool showLoading = false;
            sent = co_await session.guard(updateChargeToServer(message, showLoading));
        }
        accepted = sent.has_value();
        if (!accepted) {
            failure = sent.error();
        }
    } catch (const LifetimeEnded&) {
        throw;
    } catch (...) {
        _inFlight.remove(guid);
        _editsAfterSend.remove(guid);
        throw;
    }
    _inFlight.remove(guid);
    if (failure) {
        // Nobody waits for this send: whoever shows the chat tells the user.
        _chat.announceSendFailed(*failure);
    }

    if (const auto edit = _editsAfterSend.find(guid); edit != _editsAfterSend.end()) {
        ChatMessageItem next = edit.value();
        _editsAfterSend.erase(edit);
        // After a successful first send the edit goes out as a change of the stored message.
        const std::shared_ptr<ChatMessageList> list = _chat.messageData().getMessageList(familyId);
        const qsizetype index = list->indexOfGuid(guid);
        if (index >= 0 && isStored((*list)[index]) && !isStored(next)) {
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
        const auto failed = _chat.messageData().getFirstFailedMessage(familyId);
        if (failed && failed->guid() != guid && AppGlobalVarsBase::isNetworkStatusReady()) {
            addSendQueue(*failed);
        }
    }
}

QCoro::Task<ChatSendResult> ChatSendQueue::_sendToServer(ChatMessageItem message) {
    const LifeToken session = _session.token();
    ChatMessageItem located = co_await session.guard(fillChargeLocation(std::move(message)));
    const ChatMessageItem filled = co_await session.guard(fillChargeWeather(std::move(located)));
    auto request = _chat.chatApi().sendMessage(filled);
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status()) {
        eventBus().fireMessage<QString>(XEvent::messageAdd, filled.guid());
    }
    const qint64 familyId = filled.familyId().value_or(0);
    auto room = _chat.findRoom(familyId);
    if (response.status() && response.data() && room) {
        const auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _chat.userId());
        _chat.sync()._updateMessage(familyId, {converted ? *converted : withStatus(filled, ChatSendStatus::error)});
        co_return Done{};
    }
    _chat.sync()._updateMessage(familyId, {withStatus(filled, ChatSendStatus::error)});
    co_return ChatSendResult::failure({ChatSendError::requestFailed, response});
}

QCoro::Task<ChatSendResult> ChatSendQueue::updateChargeToServer(ChatMessageItem message, bool showLoading) {
    const std::optional<qint64> familyId = message.familyId();
    if (message.messageType() != ChatMessageType::charge || !message.chargeItem() || !familyId) {
        co_return ChatSendResult::failure(ChatSendError::notACharge);
    }
    auto room = _chat.findRoom(familyId);
    if (!room) {
        co_return ChatSendResult::failure(ChatSendError::noRoom);
    }
    auto controller = _chat.getChatRoomController(familyId, false, room);
    if (!controller) {
        co_return ChatSendResult::failure(ChatSendError::noRoom);
    }
    if (!isStored(message)) {
        // Never stored on the server: it goes out now as a new message with its guid (after a send
        // of it in flight has answered).
        if (_chat.messageData().containsMessageGuid(*familyId, message.guid())) {
            _queue(std::move(message), true);
            co_return Done{};
        }
        auto queued = queueSendCharge(*controller, message.guid(), *message.chargeItem(), message.text().value_or(QString()));
        co_return co_await _session.guard(std::move(queued));
    }
    const LifeToken session = _session.token();
    const ChatMessageItem located = co_await session.guard(fillChargeLocation(message));
    const std::optional<bool> loading = showLoading;
    auto request = _chat.chatApi().messageUpdate(*located.chargeItem(), located.dbId(), *familyId, located.guid(),
                                                 room->myMemberId(), located.msgId(), loading);
    const ApiResponse<ChatResponseSend> response = co_await session.guard(std::move(request));
    if (response.status()) {
        eventBus().fireMessage<QString>(XEvent::messageUpdate, located.guid());
    }
    if (response.status() && response.data()) {
        if (const auto converted = ChatResponseSendExtension::toChatMessageItem(*response.data(), room.get(), _chat.userId())) {
            _chat.sync()._updateMessage(familyId, {*converted}, true, room, controller);
            co_return Done{};
        }
    }
    if (located.sendStatus() != ChatSendStatus::success) {
        _chat.sync()._updateMessage(familyId, {withStatus(located, ChatSendStatus::error)});
    }
    co_return ChatSendResult::failure({ChatSendError::requestFailed, response});
}

QCoro::Task<ChatMessageItem> ChatSendQueue::fillChargeLocation(ChatMessageItem message) {
    const auto& charge = message.chargeItem();
    if (!charge || !charge->chargeLocationEnabled().value_or(false)) {
        co_return message;
    }
    if (charge->chargeLocation() && LocationResultExtension::hasValue(*charge->chargeLocation())) {
        co_return message;
    }
    const std::optional<LocationResult> location =
        co_await _session.guard(ChatDevice::instance().locate());
    if (!location || !LocationResultExtension::hasValue(*location)) {
        co_return message;
    }
    co_return message.rebuild([&location](ChatMessageItemBuilder& b) { b.chargeItem().chargeLocation() = *location; });
}

QCoro::Task<ChatMessageItem> ChatSendQueue::fillChargeWeather(ChatMessageItem message) {
    if (isStored(message) || _chat.chargeOption().noAutoWeatherInfo().value_or(false)) {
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
        co_await _session.guard(ChatCommonData::instance().getWeather(*location.latitude(), *location.longitude()));
    if (!weather || !CommonResponseWeatherExtension::isNotEmpty(*weather)) {
        co_return message;
    }
    co_return message.rebuild([&weather](ChatMessageItemBuilder& b) { b.chargeItem().chargeWeather() = *weather; });
}

bool ChatSendQueue::trySendFailedMessage(std::optional<qint64> familyId) {
    if (!familyId || !AppGlobalVarsBase::isNetworkStatusReady()) {
        return false;
    }
    const auto failed = _chat.messageData().getFirstFailedMessage(*familyId);
    if (!failed) {
        return false;
    }
    addSendQueue(*failed);
    return true;
}

int ChatSendQueue::processTimeoutSendingMessages(qint64 familyId) {
    const int count = _chat.messageData().processTimeoutSendingMessages(familyId);
    if (count > 0) {
        _chat.sync().doUpdate(familyId);
    }
    return count;
}
