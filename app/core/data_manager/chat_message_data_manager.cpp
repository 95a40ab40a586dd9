/*
 * Works on the signed-in user's message lists through the rooms that own them, keeping no list of
 * its own. init binds the user and doLogout closes the lists and releases the user; both raise
 * _session, which lets a doLogout that resumes late notice that it has been overtaken. Entering a
 * room rebuilds its single unread marker from the room's counter.
 */
#include "app/core/data_manager/chat_message_data_manager.h"

#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/room/chat_room.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"


ChatMessageDataManager::ChatMessageDataManager(ChatRoomDataManager& rooms) : _rooms(rooms) {}
ChatMessageDataManager::~ChatMessageDataManager() = default;

std::vector<qint64> ChatMessageDataManager::familyIds() const {
    std::vector<qint64> ids;
    ids.reserve(_rooms.rooms().size());
    for (const auto& room : _rooms.rooms()) {
        ids.push_back(room->familyId());
    }
    return ids;
}

std::vector<std::shared_ptr<ChatMessageList>> ChatMessageDataManager::_userLists() const {
    std::vector<std::shared_ptr<ChatMessageList>> lists;
    for (const auto& room : _rooms.rooms()) {
        // Without a bound user nothing matches and the result is empty.
        if (_userId && room->messages()->userId() == *_userId) {
            lists.push_back(room->messages());
        }
    }
    return lists;
}

QCoro::Task<void> ChatMessageDataManager::init(qint64 userId) {
    // Repeating init for the same user closes nothing, but still raises _session.
    if (_userId && *_userId != userId) {
        co_await _life.guard(doLogout());
    }
    ++_session;
    _userId = userId;
}

QCoro::Task<void> ChatMessageDataManager::doLogout() {
    const quint64 session = ++_session;
    // Lists made while this runs are not walked: their rooms close them at sign-out.
    const auto lists = _userLists();
    // The copied shared pointers keep each list alive across the waits.
    for (const std::shared_ptr<ChatMessageList>& list : lists) {
        co_await _life.guard(list->closeDb());
    }
    // If this call took session 5 and an init raised it to 6 during a close, resetting _userId
    // here would unbind the user who has just signed in.
    if (session != _session) {
        co_return;  // a sign-in started meanwhile and owns the lists
    }
    _userId.reset();
}

QCoro::Task<void> ChatMessageDataManager::saveCache() {
    // A copy, so rooms added or removed during a wait do not disturb the loop.
    const auto rooms = _rooms.rooms();
    for (const auto& room : rooms) {
        const std::shared_ptr<ChatMessageList> list = room->messages();
        co_await _life.guard(list->saveCache());
    }
}

int ChatMessageDataManager::deleteMessages(ChatRoom& room, const ChatMessages& messages) {
    QStringList guids;
    for (const ChatMessageItem& message : messages) {
        guids << message.guid();
    }
    eventBus().fireMessage<XEvent::messagesDelete>(guids);
    return room.messages()->deleteMessages(messages);
}

void ChatMessageDataManager::enterRoom(const ChatRoom& room) {
    _markUnreadMessage(room, *room.messages());
}

void ChatMessageDataManager::_markUnreadMessage(const ChatRoom& room, ChatMessageList& list) const {
    if (list.isEmpty()) {
        return;
    }
    // Runs backwards so that removing a row does not shift those still to be visited.
    for (qsizetype i = list.length() - 1; i >= 0; --i) {
        if (list[i].messageType() == ChatMessageType::statusUnread) {
            list.removeAt(i);
        }
    }
    const ChatRoomCounter counter = room.counter();
    const qint64 readMsgId = counter.readMsgId().value_or(0);
    // Missing ids count as 0, so a counter with neither id gets no marker. Emptiness is tested
    // again because the list may have held nothing but old markers.
    if (readMsgId >= counter.maxMsgId().value_or(0) || list.isEmpty()) {
        return;
    }
    // The list runs from the oldest: the marker goes right after the last read message, or in
    // front of everything when that message is not loaded.
    const qsizetype read = list.indexOfMsgId(readMsgId);
    if (read < 0) {
        list.insert(0, ChatMessageItemExtension::unread(list.first().clientUTCDate()));
    } else {
        // With loaded ids 11, 12, 13 and 12 read last, read is 1 and the marker goes in at 2,
        // before 13, with the date of message 12.
        list.insert(read + 1, ChatMessageItemExtension::unread(list[read].clientUTCDate()));
    }
}
