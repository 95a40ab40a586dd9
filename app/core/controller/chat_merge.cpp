#include "app/core/controller/chat_merge.h"

#include "app/core/controller/chat_ledgers.h"
#include "app/core/controller/chat_signed_in_user.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/core/room/chat_room.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"

#include <algorithm>

namespace {

// The room's answer to `request`, whose listed message ids ran from `oldest` to `newest`.
void takeSyncAnswer(ChatRoom& room, const FamilyMessageRequest& request, std::optional<qint64> oldest,
                    std::optional<qint64> newest) {
    using Ask = ChatMessageList::SyncAsk;
    // The server reads a message id below 1 as the newest page, whatever the direction.
    const Ask asked = request.msgId() < 1 || request.direction() == MessageDirection::recent ? Ask::newest
                      : request.direction() == MessageDirection::prev                        ? Ask::before
                                                                                             : Ask::after;
    switch (room.messages()->takeAnswer(asked, request.msgId(), oldest, newest)) {
    case ChatMessageList::SyncStep::restarted:
        // A new stretch: older pages are asked from its low end, whatever an earlier one reached.
        room.reachedFirstPage = false;
        break;
    case ChatMessageList::SyncStep::firstReached:
        room.reachedFirstPage = true;
        break;
    case ChatMessageList::SyncStep::none:
    case ChatMessageList::SyncStep::moved:
        break;
    }
}

}  // namespace

ChatMerge::ChatMerge(ChatRoomDataManager& rooms, const ChatApi& api,
                     const ChatSignedInUser& user, ChatLedgers& ledgers)
    : _rooms(rooms), _api(api), _user(user), _ledgers(ledgers) {}

ChatMerge::~ChatMerge() = default;

qint64 ChatMerge::userId() const {
    return _user.userId();
}

void ChatMerge::updateMessage(const std::shared_ptr<ChatRoom>& room, const ChatMessages& messages) {
    // The statistics screens take the listed charges' new versions from it, whatever changed.
    eventBus().fireMessage<XEvent::messagesUpdate>(messages);
    if (messages.empty()) {
        return;
    }
    const qint64 id = room->familyId();
    _rooms.updateLastMessageAndCounter(id, room.get(), messages);
    room->messages()->merge(messages);
    // Nobody waits for the ledger's refreshes: a failed detail is logged, failed categories are told
    // over the home screen.
    if (containsMessageType(messages, ChatMessageType::statusFamilyChanged)) {
        startGuarded(loggedFailure(_session.guard(_ledgers.refreshFamilyDetail(id, 1)),
                                   QStringLiteral("refreshing the ledger's detail")),
                     QStringLiteral("refreshFamilyDetail"));
    }
    if (containsMessageType(messages, ChatMessageType::statusCategoryChanged)) {
        startGuarded(_ledgers.announcedFailure(_session.guard(_ledgers.refreshFamilyCategories(id, 1))),
                     QStringLiteral("refreshFamilyCategories"));
    }
    if (_rooms.activeFamilyId() == id) {
        startGuarded(loggedFailure(_session.guard(sendMessageReaded(room, id)), QStringLiteral("the read receipt")),
                     QStringLiteral("sendMessageReaded"));
    }
}

void ChatMerge::reloadRefusedLedger(qint64 familyId) {
    if (familyId <= 0 || _reloadingRefused.contains(familyId)) {
        return;
    }
    _reloadingRefused.insert(familyId);
    auto reload = [](ChatMerge* self, qint64 familyId, LifeToken session) -> QCoro::Task<void> {
        co_await session.guard(self->_ledgers.reloadFamilyDetail(familyId));
        self->_reloadingRefused.remove(familyId);
    };
    startGuarded(reload(this, familyId, _session.token()), QStringLiteral("the detail of a refused ledger"));
}

QCoro::Task<std::shared_ptr<ChatRoom>> ChatMerge::reloadDetail(qint64 familyId) {
    co_return co_await _ledgers.reloadFamilyDetail(familyId);
}

ChatLoadResult ChatMerge::processListMessages(const ApiResponse<ImmutableList<ChatResponseList>>& response,
                                              const QList<FamilyMessageRequest>& asked) {
    if (!response.status()) {
        return ChatLoadResult::failure({ChatLoadError::requestFailed, response});
    }
    if (!response.data()) {
        return 0;
    }
    const qint64 user = userId();
    int count = 0;
    for (const ChatResponseList& entry : *response.data()) {
        const qint64 id = entry.familyId();
        auto room = _rooms.find(id);
        if (!room) {
            // Only the user's rooms are asked for: an entry of another ledger has nowhere to go.
            Log::w(QStringLiteral("ChatMerge: the answer names ledger %1, which has no room; its entry is left out")
                       .arg(id));
            continue;
        }
        bool changed = false;
        // The ids as the server listed them: an entry the room does not keep (a notice without its
        // member) was answered all the same, so it moves the position and is not asked for again.
        std::optional<qint64> oldest;
        std::optional<qint64> newest;
        if (entry.messageVOList() && !entry.messageVOList()->isEmpty()) {
            for (const ChatResponseSend& sent : *entry.messageVOList()) {
                if (const std::optional<qint64> msgId = sent.msgId(); msgId && *msgId > 0) {
                    oldest = std::min(oldest.value_or(*msgId), *msgId);
                    newest = std::max(newest.value_or(*msgId), *msgId);
                }
            }
            const ChatMessages messages = ChatResponseSendExtension::toChatMessages(*entry.messageVOList(), room.get(), user);
            updateMessage(room, messages);
            changed = true;
        }
        // Taken after the merge: the position never stands above what the room holds.
        const auto request = std::find_if(asked.cbegin(), asked.cend(),
                                          [id](const FamilyMessageRequest& r) { return r.familyId() == id; });
        if (request != asked.cend()) {
            takeSyncAnswer(*room, *request, oldest, newest);
        }
        if (entry.familyStatistics()) {
            _rooms.updateStatistics(id, *entry.familyStatistics(), entry.familyStatisticsMap(), room.get());
        } else if (!changed) {
            continue;
        }
        room->remoteLoadCount += 1;
        ++count;
    }
    return count;
}

QCoro::Task<ChatReadResult> ChatMerge::sendMessageReaded(std::shared_ptr<ChatRoom> room, qint64 familyId,
                                                         bool forced) {
    if (!room) {
        room = _rooms.find(familyId);
    }
    if (!room) {
        // The active ledger can lack a room for a moment (a ledger list being rebuilt): nothing to mark.
        Log::d(QStringLiteral("sendMessageReaded: ledger %1 has no room").arg(familyId));
        co_return ChatReadResult::failure(ChatReadError::noRoom);
    }
    const LifeToken session = _session.token();
    const qint64 maxMsgId = room->maxMsgId();
    if (forced || room->readMsgId() < maxMsgId || room->newMsgCount() > 0) {
        auto request = _api.messageReaded(familyId, room->myMemberId(), maxMsgId);
        const RawApiResponse response = co_await session.guard(std::move(request));
        if (!response.status()) {
            Log::d(QStringLiteral("sendMessageReaded: ledger %1: the receipt failed").arg(familyId));
            co_return ChatReadResult::failure({ChatReadError::requestFailed, response});
        }
    }
    _rooms.roomCounterReadAll(maxMsgId, *room);
    co_return maxMsgId;
}
