#include "app/core/model/chat/chat_message_list.h"

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "common/utils/runtime/guarded_task.h"

#include <algorithm>
#include <optional>
#include <vector>

OperationEnum ChatMessageList::merge(const ChatMessages& batch) {
    // Saved once the notices are applied: the cache is read back without applying them again.
    ChatMessages incoming = batch;
    std::vector<qint64> adopted;
    _takeRecallsNoticedHere(incoming, adopted);
    std::vector<qint64> own = _ownMsgIds(incoming);
    OperationEnum result = incoming.empty() ? OperationEnum::none : _merge(std::move(incoming));
    if (!adopted.empty() && result == OperationEnum::none) {
        result = OperationEnum::edit;
    }
    own.insert(own.end(), adopted.begin(), adopted.end());
    _placeOwnByMsgId(own);
    for (const ChatMessageItem& message : batch) {
        const auto type = message.messageType();
        if (type == ChatMessageType::statusMessageDelete || type == ChatMessageType::statusRecalled) {
            const auto& deleted = message.deleteMessage();
            if (deleted && deleted->guid()) {
                if (const qsizetype at = indexOfGuid(*deleted->guid()); at >= 0) {
                    removeAt(at);
                }
            }
        } else if (type == ChatMessageType::statusMessageUpdate) {
            const auto& update = message.updateMessage();
            if (update && update->guid()) {
                // When the server changed the charge: its copy's update time, else the notice's.
                const QDateTime changed = ChatResponseSendExtension::zone8TextToUTC(update->update8TimeText())
                                              .value_or(message.serverUTCDate().value_or(QDateTime()));
                updateAccountingItem(update->guid(), changed, ChatMessageItemExtension::updateChargeItem(message));
            }
        }
    }
    if (!batch.empty()) {
        startGuarded(saveCache(), QStringLiteral("ChatMessageList.merge"));
    }
    return result;
}

OperationEnum ChatMessageList::_merge(ChatMessages batch) {
    sortMessageListAsc(batch);
    const auto maxIn = getMessageListMaxMsgId(batch);
    const auto minIn = getMessageListMinMsgId(batch);
    const auto first = getMessageListFirstMsgId(_items);
    const auto last = getMessageListLastMsgId(_items);
    if (maxIn && first && *maxIn < *first) {
        return _insertToListHeader(batch);
    }
    if (minIn && last && *minIn > *last) {
        return _addToListTail(batch);
    }

    const double middle = (double(first.value_or(0)) + double(last.value_or(0))) / 2;
    if (const std::optional<OperationEnum> merged = _mergeInOnePass(batch, middle)) {
        return *merged;
    }
    // A batch at least as long as the list (a cache read into an empty one) grows the list and its
    // indexes once; smaller ones leave the growth to them.
    if (qsizetype(batch.size()) >= length()) {
        const qsizetype room = length() + qsizetype(batch.size());
        _items.reserve(std::size_t(room));
        _msgIdCount.reserve(room);
        _guidCount.reserve(room);
    }
    OperationEnum result = OperationEnum::none;
    for (const ChatMessageItem& message : batch) {
        if (const qsizetype index = _find(message); index >= 0) {
            set(index, message);
            if (result == OperationEnum::none) {
                result = OperationEnum::edit;
            }
        } else if (message.msgId()) {
            const OperationEnum placed = double(*message.msgId()) >= middle ? _insertToListByMsgIdFromTail(message)
                                                                            : _insertToListByMsgIdFromHeader(message);
            if (result == OperationEnum::none) {
                result = placed;
            }
        } else if (message.isSender().value_or(false)) {
            append(message);
            result = OperationEnum::add;
        }
        // Another member's message without msgId is never kept.
    }
    return result;
}

std::optional<OperationEnum> ChatMessageList::_mergeInOnePass(const ChatMessages& sorted, double middle) {
    // Gives the list the message-by-message merge below would give, in one pass over the list.
    // That merge places a new message after the last message with a smaller msgId when its msgId
    // is at least `middle` (searching from the tail), else before the first with a larger one; in
    // a list whose msgIds ascend, that is a place in the gap between two messages with msgIds, and
    // the messages without msgId in that gap stay behind the new ones unless a new one came from
    // the head. Cases where that merge depends on the order of its steps (a message without msgId,
    // a list out of order, a message matched by guid alone, whose msgId would change) are left to
    // it: nullopt.
    struct Keyed {
        qint64 msgId;
        std::size_t index;
    };
    std::vector<Keyed> keyed;  // the list's messages with msgIds, in list order
    keyed.reserve(_items.size());
    for (std::size_t i = 0; i < _items.size(); ++i) {
        if (const auto& id = _items[i].msgId()) {
            if (!keyed.empty() && keyed.back().msgId >= *id) {
                return std::nullopt;
            }
            keyed.push_back({*id, i});
        }
    }
    struct Added {
        ChatMessageItem message;
        std::size_t gap;  // how many of the list's msgIds are smaller
        bool fromHead;
    };
    std::vector<Added> added;
    std::vector<std::pair<std::size_t, const ChatMessageItem*>> replaced;
    QSet<QString> batchGuids;
    std::size_t below = 0;
    for (const ChatMessageItem& message : sorted) {
        if (!message.msgId()) {
            return std::nullopt;
        }
        const qint64 msgId = *message.msgId();
        while (below < keyed.size() && keyed[below].msgId < msgId) {
            ++below;
        }
        if (below < keyed.size() && keyed[below].msgId == msgId) {
            replaced.emplace_back(keyed[below].index, &message);
        } else if (!added.empty() && *added.back().message.msgId() == msgId) {
            added.back().message = message;
        } else if (_guidCount.contains(message.guid()) || batchGuids.contains(message.guid())) {
            return std::nullopt;
        } else {
            added.push_back({message, below, double(msgId) < middle});
        }
        batchGuids.insert(message.guid());
    }
    if (sorted.empty()) {
        return OperationEnum::none;
    }
    // The first message decides the answer, as in the merge message by message: it replaced one,
    // or it is the first one added (appended when it came from the head past every msgId).
    OperationEnum result = OperationEnum::edit;
    if (!added.empty() && (replaced.empty() || replaced.front().second != &sorted.front())) {
        const Added& head = added.front();
        result = head.fromHead && head.gap == keyed.size() ? OperationEnum::add : OperationEnum::insert;
    }
    for (const auto& [index, message] : replaced) {
        set(qsizetype(index), *message);
    }
    if (added.empty()) {
        return result;
    }
    for (const Added& entry : added) {
        _indexAdd(entry.message);
    }

    ChatMessages merged;
    merged.reserve(_items.size() + added.size());
    std::vector<std::size_t> addedAt;  // where the added messages stand in `merged`, ascending
    addedAt.reserve(added.size());
    std::size_t next = 0;  // the next added message
    std::size_t from = 0;  // the next list message
    for (std::size_t gap = 0; gap <= keyed.size(); ++gap) {
        // The gap runs from the message with the gap-th msgId (exclusive) to the next one.
        const std::size_t end = gap < keyed.size() ? keyed[gap].index : _items.size();
        std::size_t last = next;
        bool anyFromHead = false;
        while (last < added.size() && added[last].gap == gap) {
            anyFromHead = anyFromHead || added[last].fromHead;
            ++last;
        }
        const auto takeAdded = [&] {
            for (; next < last; ++next) {
                addedAt.push_back(merged.size());
                merged.push_back(std::move(added[next].message));
            }
        };
        const auto takeList = [&] {
            for (; from < end; ++from) {
                merged.push_back(std::move(_items[from]));
            }
        };
        if (anyFromHead) {
            takeList();
            takeAdded();
        } else {
            takeAdded();
            takeList();
        }
        if (gap < keyed.size()) {
            merged.push_back(std::move(_items[from++]));
        }
    }
    _items = std::move(merged);
    // Each run of added rows, from the oldest on: a run's rows stand where the announcements so far
    // put them.
    for (std::size_t i = 0; i < addedAt.size();) {
        std::size_t j = i;
        while (j + 1 < addedAt.size() && addedAt[j + 1] == addedAt[j] + 1) {
            ++j;
        }
        Q_EMIT rowsInserted(int(addedAt[i]), int(addedAt[j]));
        i = j + 1;
    }
    return result;
}

OperationEnum ChatMessageList::_insertToListHeader(const ChatMessages& sorted) {
    // Every message not in the list goes before its head in one move; one that is already there,
    // or that came twice in the batch, replaces what it matches, as placing them one by one from the
    // newest would.
    ChatMessages fresh;  // newest first
    QHash<qint64, std::size_t> freshByMsgId;
    QHash<QString, std::size_t> freshByGuid;
    const auto freshIndex = [&](const ChatMessageItem& message) -> std::optional<std::size_t> {
        if (message.msgId()) {
            if (const auto it = freshByMsgId.constFind(*message.msgId()); it != freshByMsgId.constEnd()) {
                return *it;
            }
        }
        if (const auto it = freshByGuid.constFind(message.guid()); it != freshByGuid.constEnd()) {
            return *it;
        }
        return std::nullopt;
    };
    const auto remember = [&](const ChatMessageItem& message, std::size_t index) {
        if (message.msgId()) {
            freshByMsgId.insert(*message.msgId(), index);
        }
        freshByGuid.insert(message.guid(), index);
    };
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        if (const qsizetype index = _find(*it); index >= 0) {
            set(index, *it);
        } else if (const auto again = freshIndex(*it)) {
            fresh[*again] = *it;
            remember(*it, *again);
        } else {
            remember(*it, fresh.size());
            fresh.push_back(*it);
        }
    }
    if (fresh.empty()) {
        return OperationEnum::edit;
    }
    for (const ChatMessageItem& message : fresh) {
        _indexAdd(message);
    }
    _items.insert(_items.begin(), std::make_move_iterator(fresh.rbegin()), std::make_move_iterator(fresh.rend()));
    Q_EMIT rowsInserted(0, int(fresh.size()) - 1);
    return OperationEnum::insert;
}

OperationEnum ChatMessageList::_addToListTail(const ChatMessages& sorted) {
    // New rows are told in one range; a change of a row is told only after the rows before it.
    bool added = false;
    qsizetype told = length();
    const auto tellAdded = [this, &told] {
        if (told < length()) {
            Q_EMIT rowsInserted(int(told), int(length() - 1));
            told = length();
        }
    };
    for (const ChatMessageItem& message : sorted) {
        if (const qsizetype index = _find(message); index >= 0) {
            tellAdded();
            set(index, message);
        } else {
            _indexAdd(message);
            _items.push_back(message);
            added = true;
        }
    }
    tellAdded();
    return added ? OperationEnum::add : OperationEnum::edit;
}

OperationEnum ChatMessageList::_insertToListByMsgIdFromTail(const ChatMessageItem& message) {
    const qint64 msgId = *message.msgId();
    for (qsizetype i = length() - 1; i >= 0; --i) {
        const auto& stored = _items[std::size_t(i)].msgId();
        if (!stored) {
            continue;
        }
        if (*stored == msgId) {
            set(i, message);
            return OperationEnum::edit;
        }
        if (*stored < msgId) {
            insert(i + 1, message);
            return OperationEnum::insert;
        }
    }
    insert(0, message);
    return OperationEnum::insert;
}

OperationEnum ChatMessageList::_insertToListByMsgIdFromHeader(const ChatMessageItem& message) {
    const qint64 msgId = *message.msgId();
    for (qsizetype i = 0; i < length(); ++i) {
        const auto& stored = _items[std::size_t(i)].msgId();
        if (!stored) {
            continue;
        }
        if (*stored == msgId) {
            set(i, message);
            return OperationEnum::edit;
        }
        if (*stored > msgId) {
            insert(i, message);
            return OperationEnum::insert;
        }
    }
    append(message);
    return OperationEnum::add;
}

std::vector<qint64> ChatMessageList::_ownMsgIds(const ChatMessages& batch) {
    std::vector<qint64> own;
    for (const ChatMessageItem& message : batch) {
        if (message.msgId() && message.isSender().value_or(false)) {
            own.push_back(*message.msgId());
        }
    }
    return own;
}

void ChatMessageList::_placeOwnByMsgId(const std::vector<qint64>& own) {
    // The user's message waits at the end of the list while it is sent; others' messages taken by
    // the server first (with smaller ids) come in meanwhile. Once the server's answer gives it an
    // id it moves to where that id puts it, instead of being replaced where it waited as any other
    // known message is: so the user reads the room in the order every other member's list shows,
    // and a restart (which reads the cache in msgId order) does not move it.
    for (const qint64 id : own) {
        const qsizetype at = indexOfMsgId(id);
        if (at < 0) {
            continue;
        }
        bool inOrder = true;
        for (qsizetype i = at - 1; i >= 0; --i) {
            if (const auto& before = _items[std::size_t(i)].msgId()) {
                inOrder = *before < id;
                break;
            }
        }
        for (qsizetype i = at + 1; inOrder && i < length(); ++i) {
            if (const auto& after = _items[std::size_t(i)].msgId()) {
                inOrder = *after > id;
                break;
            }
        }
        if (inOrder) {
            continue;
        }
        ChatMessageItem moved = _items[std::size_t(at)];
        removeAt(at);
        _insertToListByMsgIdFromTail(moved);
    }
}
