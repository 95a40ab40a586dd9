#include "app/core/controller/chat_event_handler.h"

#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_merge.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"

#include <iterator>

namespace {

bool chatEventsPositive(const std::optional<qint64>& value) {
    return value.value_or(0) >= 1;
}

// Whether the ledger of a room found is one of the user's now.
bool isListed(const std::shared_ptr<ChatRoom>& room) {
    return room != nullptr && room->listed();
}

// The messages that belong where the event says they do: in its ledger, from a member the ledger
// lists. Anything else is a payload the client cannot trust, and is left out.
std::vector<ChatMessageItem> chatEventsOwnMessages(std::vector<ChatMessageItem> messages, qint64 familyId,
                                                   const ChatRoom& room) {
    std::vector<ChatMessageItem> kept;
    kept.reserve(messages.size());
    for (ChatMessageItem& message : messages) {
        const bool sameLedger = message.familyId().value_or(familyId) == familyId;
        const std::optional<qint64> memId = message.creator() ? message.creator()->memberId() : std::nullopt;
        if (!sameLedger || !room.getChatMember(memId)) {
            Log::d(QStringLiteral("sse: a message of ledger %1 from member %2 is not for ledger %3; dropped")
                       .arg(message.familyId().value_or(0))
                       .arg(memId.value_or(0))
                       .arg(familyId));
            continue;
        }
        kept.push_back(std::move(message));
    }
    return kept;
}

}  // namespace

ChatEventHandler::ChatEventHandler(Uses uses, std::function<void()> notify, std::function<void(ChatEventError)> refused)
    : _uses(uses), _merge(uses.merge), _notify(std::move(notify)), _refused(std::move(refused)) {}

void ChatEventHandler::reset() {
    _session.renew();
    _waiting.clear();
    _sought.clear();
}

bool ChatEventHandler::_heldBack(const SSEBusinessEvent& event) {
    const SseResponseMessageNew& payload = event.payload;
    if (!payload.familyId()) {
        return false;
    }
    const qint64 familyId = *payload.familyId();
    // The ledger's events keep their order behind a reload one of them started.
    if (const auto waiting = _waiting.find(familyId); waiting != _waiting.end()) {
        waiting->push_back(Waiting{event, false});
        return true;
    }
    if (event.type == SSEBusinessType::FAMILY_MESSAGE_STATUS_TEXT && payload.data() && payload.data()->loadData() &&
        ChatResponseSendExtension::messageType(*payload.data()) == ChatMessageType::statusFamilyChanged) {
        const auto& change = payload.data()->loadData()->familyDetailChange();
        const qint64 id = change && change->familyId() ? *change->familyId() : familyId;
        const std::optional<FamilyChangeTypeEnum> type =
            change ? ChatResponseLoadStatusFamilyChangedExtension::familyChangeEnum(*change) : std::nullopt;
        // An invitation to a ledger the user does not have asks the user first; every other change
        // is reloaded before the notice joins the room (its sender may be the member who joined).
        if (type != FamilyChangeTypeEnum::invited || isListed(_uses.rooms.find(id))) {
            _waitFor(familyId, Waiting{event, true}, processStatusFamilyChanged(id, type));
            return true;
        }
    }
    if (const auto room = listedOnly(_uses.rooms.find(familyId))) {
        const QSet<qint64> senders = _newSenders(payload, familyId, *room);
        if (!senders.isEmpty()) {
            // A member who joined since the detail was loaded: the detail again, once.
            Log::d(QStringLiteral("sse: ledger %1 does not list a sender yet; its detail is reloaded").arg(familyId));
            _sought[familyId].unite(senders);
            _waitFor(familyId, Waiting{event, false}, _uses.ledgers.reloadFamilyDetail(familyId));
            return true;
        }
    }
    return false;
}

QSet<qint64> ChatEventHandler::_newSenders(const SseResponseMessageNew& payload, qint64 familyId,
                                           const ChatRoom& room) const {
    QSet<qint64> senders;
    const QSet<qint64> sought = _sought.value(familyId);
    const auto note = [&](const std::optional<qint64>& memId) {
        if (chatEventsPositive(memId) && !sought.contains(*memId) && !room.getChatMember(memId)) {
            senders.insert(*memId);
        }
    };
    const auto noteSend = [&](const ChatResponseSend& send) {
        if (send.familyId().value_or(familyId) == familyId) {
            note(send.memId());
        }
    };
    note(payload.senderId());
    if (payload.data()) {
        noteSend(*payload.data());
    }
    if (payload.batchData()) {
        for (const ChatResponseSend& send : *payload.batchData()) {
            noteSend(send);
        }
    }
    return senders;
}

void ChatEventHandler::_waitFor(qint64 familyId, Waiting first, QCoro::Task<std::shared_ptr<ChatRoom>> reload) {
    _waiting[familyId].push_back(std::move(first));
    startGuarded(_handleAfter(familyId, std::move(reload)), QStringLiteral("sse: the events after a ledger reload"));
}

QCoro::Task<void> ChatEventHandler::_handleAfter(qint64 familyId, QCoro::Task<std::shared_ptr<ChatRoom>> reload) {
    const LifeToken session = _session.token();
    try {
        co_await std::move(reload);
    } catch (...) {
        // Signed out (or gone): the waiting events went with the session.
        session.check();
        Log::w(QStringLiteral("sse: the reload of ledger %1 ended early: ").arg(familyId) +
               GuardedZone::describe(std::current_exception()));
    }
    session.check();
    // What failed to reload is logged by the reload; the events go on with what is cached.
    std::vector<Waiting> waiting = _waiting.take(familyId);
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (const auto again = _waiting.find(familyId); again != _waiting.end()) {
            // One of them started the next reload: the rest wait behind it.
            again->insert(again->end(), std::make_move_iterator(waiting.begin() + qsizetype(i)),
                          std::make_move_iterator(waiting.end()));
            break;
        }
        handle(waiting[i].event, waiting[i].changeApplied);
    }
}

void ChatEventHandler::handle(const SSEBusinessEvent& event, bool changeApplied) {
    if (!changeApplied && _heldBack(event)) {
        return;
    }
    const SseResponseMessageNew& payload = event.payload;
    switch (event.type) {
    case SSEBusinessType::FAMILY_MESSAGE_READ:
        logFailure(processFamilyMessageRead(payload), enumText(event.type));
        break;
    case SSEBusinessType::FAMILY_MESSAGE_STATUS_TEXT:
        processFamilyStatusText(payload, changeApplied);
        break;
    case SSEBusinessType::FAMILY_STATISTICS:
        processFamilyStatistics(payload);
        break;
    case SSEBusinessType::FAMILY_MESSAGE_NEW:
    case SSEBusinessType::FAMILY_MESSAGE_BATCH: {
        const auto result = processFamilyMessageNew(payload);
        // The messages merged, or -1 (no payload), -2 (an id missing), -3 (ledger or member unknown).
        Log::d(enumText(event.type) + QStringLiteral(": ") +
               QString::number(result ? result->merged : -1 - int(result.error())));
        // What the user should hear of: messages of a ledger or member this client does not know,
        // and an event that came without any message.
        if (_refused) {
            if (result ? result->leftOut > 0 : result.error() == ChatEventError::unknownLedgerOrMember) {
                _refused(ChatEventError::unknownLedgerOrMember);
            } else if (!result && result.error() == ChatEventError::noPayload) {
                _refused(ChatEventError::noPayload);
            }
        }
        break;
    }
    }
}

Expected<ChatEventTaken, ChatEventError> ChatEventHandler::processFamilyMessageNew(
    const SseResponseMessageNew& message) {
    using Answer = Expected<ChatEventTaken, ChatEventError>;
    if (!message.data() && !message.batchData()) {
        Log::e(QStringLiteral("SseResponseMessageNew: the event carries neither a message nor a batch"));
        return Answer::failure(ChatEventError::noPayload);
    }
    if (!chatEventsPositive(message.familyId()) || !chatEventsPositive(message.senderId()) ||
        !chatEventsPositive(message.msgId())) {
        return Answer::failure(ChatEventError::missingIds);
    }
    const qint64 familyId = *message.familyId();
    const auto room = listedOnly(_uses.rooms.find(familyId));
    if (!room || !room->getChatMember(message.senderId())) {
        // A ledger the user has left, or a sender the ledger does not list: nothing of it is taken.
        Log::d(QStringLiteral("sse: ledger or member not found: ledger %1, sender %2").arg(familyId).arg(*message.senderId()));
        return Answer::failure(ChatEventError::unknownLedgerOrMember);
    }
    const qint64 user = _merge.userId();
    std::vector<ChatMessageItem> messages;
    if (message.data()) {
        if (auto converted = ChatResponseSendExtension::toChatMessageItem(*message.data(), room.get(), user)) {
            messages.push_back(std::move(*converted));
        }
    } else {
        messages = ChatResponseSendExtension::toChatMessages(*message.batchData(), room.get(), user);
    }
    const std::size_t received = messages.size();
    messages = chatEventsOwnMessages(std::move(messages), familyId, *room);
    const ChatEventTaken taken{int(messages.size()), int(received - messages.size())};
    if (!messages.empty()) {
        // The user's own messages come back this way too; the merge by guid keeps one copy.
        _merge.updateMessage(room, messages);
    }
    return taken;
}

Expected<bool, ChatEventError> ChatEventHandler::processFamilyMessageRead(const SseResponseMessageNew& message) {
    if (!chatEventsPositive(message.familyId()) || !chatEventsPositive(message.msgId())) {
        return Expected<bool, ChatEventError>::failure(ChatEventError::missingIds);
    }
    const qint64 familyId = *message.familyId();
    const auto room = _uses.rooms.find(familyId);
    if (!room) {
        return false;
    }
    _uses.rooms.roomCounterReadAll(*message.msgId(), *room);
    return true;
}

void ChatEventHandler::processFamilyStatusText(const SseResponseMessageNew& message, bool changeApplied) {
    if (!message.familyId() || !message.data() || !message.data()->loadData()) {
        return;
    }
    const qint64 familyId = *message.familyId();
    const ChatResponseSend& send = *message.data();
    const ChatResponseSendLoadData& load = *send.loadData();
    const ChatMessageType kind = ChatResponseSendExtension::messageType(send).value_or(ChatMessageType::text);
    // Only an invitation may name a ledger the user is not in yet; anything else about such a
    // ledger is not the user's business and changes nothing.
    const auto& familyChange = load.familyDetailChange();
    const bool invitation = kind == ChatMessageType::statusFamilyChanged && familyChange &&
                            ChatResponseLoadStatusFamilyChangedExtension::familyChangeEnum(*familyChange) ==
                                FamilyChangeTypeEnum::invited;
    if (!invitation && !isListed(_uses.rooms.find(familyId))) {
        Log::d(QStringLiteral("sse: a status of ledger %1, which the user does not have; dropped").arg(familyId));
        return;
    }
    switch (kind) {
    case ChatMessageType::statusMessageUpdate:
        if (load.updateMessage()) {
            if (auto room = _uses.rooms.find(familyId)) {
                processStatusMessageUpdate(std::move(room), load.updateMessage()->get());
            }
        }
        break;
    case ChatMessageType::statusMessageDelete:
    case ChatMessageType::statusRecalled:
        processStatusMessageRemoved(familyId, load.deleteMessage(), kind);
        break;
    case ChatMessageType::statusFamilyChanged: {
        const qint64 id = familyChange && familyChange->familyId() ? *familyChange->familyId() : familyId;
        const std::optional<FamilyChangeTypeEnum> type =
            familyChange ? ChatResponseLoadStatusFamilyChangedExtension::familyChangeEnum(*familyChange) : std::nullopt;
        if (!changeApplied && (invitation || isListed(_uses.rooms.find(id)))) {
            startGuarded(_session.guard(processStatusFamilyChanged(id, type)),
                         QStringLiteral("processStatusFamilyChanged"));
        }
        break;
    }
    case ChatMessageType::statusCategoryChanged: {
        const auto& change = load.familyCategoryChange();
        const qint64 id = change && change->familyId() ? *change->familyId() : familyId;
        if (isListed(_uses.rooms.find(id))) {
            // Follows a pushed event: a failure is logged, not shown.
            startGuarded(loggedFailure(_session.guard(_uses.ledgers.reloadFamilyCategories(id)),
                                       QStringLiteral("reloadFamilyCategories")),
                         QStringLiteral("FamilyController.getFamilyCategories"));
        }
        break;
    }
    default:
        break;
    }
    // The status message itself joins the room's list; the merge applies its change by guid again.
    if (auto room = _uses.rooms.find(familyId)) {
        if (auto converted = ChatResponseSendExtension::toChatMessageItem(send, room.get(), _merge.userId())) {
            _merge.updateMessage(room, {std::move(*converted)});
        }
    }
}

void ChatEventHandler::processStatusMessageUpdate(std::shared_ptr<ChatRoom> room,
                                                const ChatResponseSend& send) {
    if (!room) {
        return;
    }
    if (auto converted = ChatResponseSendExtension::toChatMessageItem(send, room.get(), _merge.userId())) {
        _merge.updateMessage(room, {*converted});
        room->announcePushedChange(*converted);
    }
}

bool ChatEventHandler::processStatusMessageRemoved(qint64 familyId,
                                                   const std::optional<ChatResponseLoadStatusDelete>& payload,
                                                   ChatMessageType kind) {
    if (!payload || !chatEventsPositive(payload->msgId())) {
        return false;
    }
    const auto room = _uses.rooms.find(familyId);
    if (!room) {
        return false;
    }
    const bool removed = room->messages()->deleteMessageByMsgId(*payload->msgId());
    // Departure: told also when the store held nothing, not only for a message held: a charge of another month,
    // listed by the statistics, would stay there after another member deleted or recalled it.
    room->announcePushedRemoval(*payload->msgId(), kind);
    return removed;
}

QCoro::Task<std::shared_ptr<ChatRoom>> ChatEventHandler::processStatusFamilyChanged(
    qint64 familyId, std::optional<FamilyChangeTypeEnum> type) {
    if (isListed(_uses.rooms.find(familyId))) {
        // Its settings, or its members: one joined (by invitation or application), left or changed.
        auto reload = _uses.ledgers.reloadFamilyDetail(familyId);
        co_return co_await std::move(reload);
    }
    if (type != FamilyChangeTypeEnum::invited) {
        // A ledger the user has joined elsewhere (an application approved): the list brings its room,
        // whose newest messages then load.
        // Departure: the list, not the ledger's detail alone: a room made from the detail is not in
        // the user's ledger list, and the joined ledger would not show until the next list load.
        auto load = _uses.ledgers.loadRemoteFamilies(true);
        logFailure(co_await std::move(load), QStringLiteral("processStatusFamilyChanged: the ledger list"));
        co_return listedOnly(_uses.rooms.find(familyId));
    }
    // A pushed event: what failed is logged, not shown.
    auto invitations = _uses.ledgers.handleInvitations();
    const FamilyResult<FamilyInvitationAnswers> handled = co_await std::move(invitations);
    if (!handled) {
        const auto& call = handled.error().call();
        Log::w(QStringLiteral("processStatusFamilyChanged: the invitations could not be read: ") +
               (call ? call->errorMessage() : QString()));
        co_return std::shared_ptr<ChatRoom>();
    }
    if (!handled->refused.isEmpty()) {
        Log::w(QStringLiteral("processStatusFamilyChanged: %1 answer(s) refused").arg(handled->refused.size()));
    }
    co_return handled->handled() ? _uses.rooms.find(familyId) : nullptr;
}

void ChatEventHandler::processFamilyStatistics(const SseResponseMessageNew& message) {
    if (!message.familyId() || !message.data() || !message.data()->loadData() ||
        !message.data()->loadData()->familyStatistics()) {
        return;
    }
    const qint64 familyId = *message.familyId();
    const ChatResponseSendLoadData& load = *message.data()->loadData();
    // The room announces its new totals.
    _uses.rooms.updateStatistics(familyId, *load.familyStatistics(), load.familyStatisticsMap());
    if (_notify) {
        _notify();
    }
}
