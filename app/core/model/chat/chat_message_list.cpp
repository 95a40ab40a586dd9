#include "app/core/model/chat/chat_message_list.h"

#include "app/core/model/chat/chat_message_cache_list.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/storage_util.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kCacheKey = QStringLiteral("data");

int sign(qint64 value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Whole seconds from b to a, truncated toward zero.
qint64 wholeSeconds(const QDateTime& a, const QDateTime& b) {
    return (a.toMSecsSinceEpoch() - b.toMSecsSinceEpoch()) / 1000;
}

QCoro::Task<bool> done(bool value) {
    co_return value;
}

// Writes the copy taken by saveCache; touches nothing of the list, which may be gone by then.
QCoro::Task<bool> writeCache(QString boxName, ImmutableList<ChatMessageItem> messages) {
    try {
        auto box = co_await StorageUtil::openAsync(boxName);
        co_await box->write(kCacheKey, ChatMessageCacheList([&](ChatMessageCacheListBuilder& b) { b.list() = messages; }));
        co_return true;
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("messages.saveCache: %1").arg(QString::fromUtf8(error.what())));
        co_return false;
    }
}

}  // namespace

int compareChatMessages(const ChatMessageItem& a, const ChatMessageItem& b) {
    if (a.msgId() && b.msgId()) {
        return *a.msgId() < *b.msgId() ? -1 : (*a.msgId() > *b.msgId() ? 1 : 0);
    }
    if (a.serverUTCDate() && b.serverUTCDate()) {
        return sign(wholeSeconds(*a.serverUTCDate(), *b.serverUTCDate()));
    }
    if (a.clientUTCDate() && b.clientUTCDate()) {
        return sign(wholeSeconds(*a.clientUTCDate(), *b.clientUTCDate()));
    }
    return sign(a.guid().compare(b.guid()));
}

void sortMessageListAsc(ChatMessages& messages) {
    // A batch that is in msgId order already (a cache, a page) stays as it is: with msgIds on every
    // message the comparison is a strict order, under which sorting changes nothing.
    const auto hasMsgId = [](const ChatMessageItem& message) { return message.msgId().has_value(); };
    const auto byMsgId = [](const ChatMessageItem& a, const ChatMessageItem& b) { return *a.msgId() < *b.msgId(); };
    if (std::all_of(messages.begin(), messages.end(), hasMsgId) &&
        std::is_sorted(messages.begin(), messages.end(), byMsgId)) {
        return;
    }
    // std::sort may run past the range when the comparison is not a strict weak order (a mixed
    // batch: msgId against times against guids); the merge sort stays in bounds for any answer.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const ChatMessageItem& a, const ChatMessageItem& b) { return compareChatMessages(a, b) < 0; });
}

std::optional<qint64> getMessageListFirstMsgId(const ChatMessages& messages) {
    for (const ChatMessageItem& message : messages) {
        if (message.msgId()) {
            return message.msgId();
        }
    }
    return std::nullopt;
}

std::optional<qint64> getMessageListLastMsgId(const ChatMessages& messages) {
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->msgId()) {
            return it->msgId();
        }
    }
    return std::nullopt;
}

std::optional<qint64> getMessageListMinMsgId(const ChatMessages& messages) {
    std::optional<qint64> lowest;
    for (const ChatMessageItem& message : messages) {
        if (message.msgId() && (!lowest || *message.msgId() < *lowest)) {
            lowest = message.msgId();
        }
    }
    return lowest;
}

std::optional<qint64> getMessageListMaxMsgId(const ChatMessages& messages) {
    std::optional<qint64> highest;
    for (const ChatMessageItem& message : messages) {
        if (message.msgId() && (!highest || *message.msgId() > *highest)) {
            highest = message.msgId();
        }
    }
    return highest;
}

qsizetype indexOfFirstNotSuccessMessage(const ChatMessages& messages) {
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].sendStatus() != ChatSendStatus::success) {
            return qsizetype(i);
        }
    }
    return -1;
}

bool containsMessageType(const ChatMessages& messages, ChatMessageType type) {
    return std::any_of(messages.begin(), messages.end(),
                       [type](const ChatMessageItem& message) { return message.messageType() == type; });
}

ChatMessageList::ChatMessageList(qint64 userId, qint64 familyId) : _userId(userId), _familyId(familyId) {}

ChatMessageList::~ChatMessageList() = default;

void ChatMessageList::_indexAdd(const ChatMessageItem& message) {
    if (message.msgId()) {
        ++_msgIdCount[*message.msgId()];
    }
    ++_guidCount[message.guid()];
}

void ChatMessageList::_indexRemove(const ChatMessageItem& message) {
    if (message.msgId()) {
        const auto it = _msgIdCount.find(*message.msgId());
        if (it != _msgIdCount.end() && --it.value() <= 0) {
            _msgIdCount.erase(it);
        }
    }
    const auto it = _guidCount.find(message.guid());
    if (it != _guidCount.end() && --it.value() <= 0) {
        _guidCount.erase(it);
    }
}

void ChatMessageList::set(qsizetype index, ChatMessageItem message) {
    ChatMessageItem& slot = _items.at(std::size_t(index));
    if (slot == message) {
        return;  // nothing to announce
    }
    const std::optional<ChatSendStatus> before = slot.sendStatus();
    _indexRemove(slot);
    _indexAdd(message);
    slot = std::move(message);
    const ChatMessageItem& now = _items[std::size_t(index)];
    Q_EMIT rowsChanged(int(index), int(index));
    if (now.isSender().value_or(false) && now.sendStatus() != before) {
        if (now.sendStatus() == ChatSendStatus::success) {
            Q_EMIT sent(now.guid());
        } else if (now.sendStatus() == ChatSendStatus::error) {
            Q_EMIT failed(now.guid());
        }
    }
}

void ChatMessageList::append(ChatMessageItem message) {
    _indexAdd(message);
    _items.push_back(std::move(message));
    Q_EMIT rowsInserted(int(length() - 1), int(length() - 1));
}

void ChatMessageList::insert(qsizetype index, ChatMessageItem message) {
    _indexAdd(message);
    _items.insert(_items.begin() + index, std::move(message));
    Q_EMIT rowsInserted(int(index), int(index));
}

void ChatMessageList::removeAt(qsizetype index) {
    ChatMessages removed{std::move(_items.at(std::size_t(index)))};
    _indexRemove(removed.front());
    _items.erase(_items.begin() + index);
    Q_EMIT rowsRemoved(int(index), int(index), removed);
}

qsizetype ChatMessageList::indexOfMsgId(qint64 msgId) const {
    if (!_msgIdCount.contains(msgId)) {
        return -1;
    }
    const double first = double(getMessageListFirstMsgId(_items).value_or(0));
    const double last = double(getMessageListLastMsgId(_items).value_or(0));
    const qsizetype count = length();
    if (double(msgId) >= (first + last) / 2) {
        for (qsizetype i = count - 1; i >= 0; --i) {
            if (_items[std::size_t(i)].msgId() == msgId) {
                return i;
            }
        }
    } else {
        for (qsizetype i = 0; i < count; ++i) {
            if (_items[std::size_t(i)].msgId() == msgId) {
                return i;
            }
        }
    }
    return -1;
}

qsizetype ChatMessageList::indexOfGuid(const QString& guid) const {
    if (!_guidCount.contains(guid)) {
        return -1;
    }
    for (qsizetype i = length() - 1; i >= 0; --i) {
        if (_items[std::size_t(i)].guid() == guid) {
            return i;
        }
    }
    return -1;
}

qsizetype ChatMessageList::_find(const ChatMessageItem& message) const {
    if (message.msgId()) {
        if (const qsizetype index = indexOfMsgId(*message.msgId()); index >= 0) {
            return index;
        }
    }
    return indexOfGuid(message.guid());
}

OperationEnum ChatMessageList::updateMulti(ChatMessages batch, bool doSave) {
    if (batch.empty()) {
        return OperationEnum::none;
    }
    OperationEnum result = OperationEnum::none;
    std::exception_ptr failure;
    try {
        _dropRecallsNoticedHere(batch);
        result = batch.empty() ? OperationEnum::none : _merge(std::move(batch));
    } catch (...) {
        failure = std::current_exception();
    }
    if (doSave) {
        startGuarded(saveCache(), QStringLiteral("messages.saveCache"));
    }
    if (failure) {
        std::rethrow_exception(failure);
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

OperationEnum ChatMessageList::updateAccountingItem(const std::optional<QString>& guid, const QDateTime& changeTime,
                                                    const std::optional<ChatMessageChargeItem>& charge) {
    if (!guid || guid->isEmpty() || !charge) {
        return OperationEnum::none;
    }
    const qsizetype index = indexOfGuid(*guid);
    if (index < 0) {
        return OperationEnum::none;
    }
    const ChatMessageItem& message = _items[std::size_t(index)];
    if (DateTimeUtil::compare(changeTime, message.clientUTCDate().value_or(QDateTime())) < 0) {
        Log::d(QStringLiteral("updateAccountingItem: local updated..."));
        return OperationEnum::none;
    }
    set(index, message.rebuild([&](ChatMessageItemBuilder& b) { b.chargeItem() = *charge; }));
    return OperationEnum::edit;
}

bool ChatMessageList::deleteMessageByMsgId(qint64 msgId) {
    const qsizetype index = indexOfMsgId(msgId);
    if (index < 0) {
        return false;
    }
    removeAt(index);
    return true;
}

int ChatMessageList::deleteMessages(const ChatMessages& messages) {
    // The list's own identity: the msgId, else the guid. An empty guid names no message (the
    // server's copy of a charge may come without one), so it matches nothing.
    QSet<qint64> msgIds;
    QSet<QString> guids;
    for (const ChatMessageItem& message : messages) {
        if (message.msgId()) {
            msgIds.insert(*message.msgId());
        }
        if (!message.guid().isEmpty()) {
            guids.insert(message.guid());
        }
    }
    int removed = 0;
    for (qsizetype i = length() - 1; i >= 0; --i) {
        const ChatMessageItem& row = _items[std::size_t(i)];
        if ((row.msgId() && msgIds.contains(*row.msgId())) || (!row.guid().isEmpty() && guids.contains(row.guid()))) {
            removeAt(i);
            ++removed;
        }
    }
    return removed;
}

int ChatMessageList::recallMessage(const ChatMessageItem& recalled, const ChatMessageItem& notice) {
    int removed = 0;
    for (qsizetype i = length() - 1; i >= 0; --i) {
        if (_items[std::size_t(i)].guid() == recalled.guid()) {
            removeAt(i);
            ++removed;
        }
    }
    // The notice names the message it stands for: the server's notice of the same recall is not kept
    // beside it (see _dropRecallsNoticedHere).
    ChatMessageItem named = notice;
    if (!named.deleteMessage()) {
        named = notice.rebuild([&](ChatMessageItemBuilder& b) {
            b.deleteMessage() = ChatResponseLoadStatusDelete([&](ChatResponseLoadStatusDeleteBuilder& d) {
                d.msgId() = recalled.msgId();
                d.guid() = recalled.guid();
            });
        });
    }
    if (removed == 0) {
        // The server's notice came first and took the message away: this notice, which can give the
        // text back, takes its place.
        if (const qsizetype at = _indexOfRecallNotice(recalled.guid(), true); at >= 0) {
            removeAt(at);
            append(named);
        }
        return 0;
    }
    for (int i = 0; i < removed; ++i) {
        append(named);
    }
    return removed;
}

qsizetype ChatMessageList::_indexOfRecallNotice(const QString& recalledGuid, bool fromServer) const {
    for (qsizetype i = length() - 1; i >= 0; --i) {
        const ChatMessageItem& item = _items[std::size_t(i)];
        if (item.messageType() == ChatMessageType::statusRecalled && item.msgId().has_value() == fromServer &&
            item.deleteMessage() && item.deleteMessage()->guid() == recalledGuid) {
            return i;
        }
    }
    return -1;
}

void ChatMessageList::_dropRecallsNoticedHere(ChatMessages& batch) const {
    const auto noticedHere = [this](const ChatMessageItem& message) {
        if (message.messageType() != ChatMessageType::statusRecalled || !message.msgId() || !message.deleteMessage()) {
            return false;
        }
        const QString recalledGuid = message.deleteMessage()->guid().value_or(QString());
        return !recalledGuid.isEmpty() && _indexOfRecallNotice(recalledGuid, false) >= 0;
    };
    batch.erase(std::remove_if(batch.begin(), batch.end(), noticedHere), batch.end());
}

std::optional<ChatMessageItem> ChatMessageList::getFirstFailedMessage() const {
    for (const ChatMessageItem& message : _items) {
        if (message.isSender().value_or(false) && message.sendStatus() == ChatSendStatus::error &&
            !message.sendRefusal()) {
            return message;
        }
    }
    return std::nullopt;
}

int ChatMessageList::processTimeoutSendingMessages() {
    const QDateTime deadline = Clock::instance().now().addSecs(-kSendTimeoutSeconds);
    int changed = 0;
    for (qsizetype i = 0; i < length(); ++i) {
        const ChatMessageItem& message = _items[std::size_t(i)];
        if (message.sendStatus() != ChatSendStatus::sending || !message.clientUTCDate()) {
            continue;
        }
        if (wholeSeconds(deadline, *message.clientUTCDate()) > 0) {
            set(i, message.rebuild([](ChatMessageItemBuilder& b) { b.sendStatus() = ChatSendStatus::error; }));
            ++changed;
        }
    }
    return changed;
}

QString ChatMessageList::cacheBoxName(qint64 userId, qint64 familyId) {
    return QStringLiteral("room-messages-%1-%2").arg(userId).arg(familyId);
}

QCoro::Task<bool> ChatMessageList::saveCache() {
    Log::d(QStringLiteral("messages.saveCache: familyId=%1").arg(_familyId));
    const qsizetype count = length();
    if (count == 0) {
        return done(false);
    }
    const qsizetype recent = std::min<qsizetype>(count, kCacheCount);
    const qsizetype unsent = indexOfFirstNotSuccessMessage(_items);
    const qsizetype kept = unsent < 0 ? recent : std::max(count - unsent, recent);
    // Copied now: later changes of the list belong to later saves.
    ImmutableList<ChatMessageItem> copy(ChatMessages(_items.end() - kept, _items.end()));
    return writeCache(cacheBoxName(), std::move(copy));
}

QCoro::Task<bool> ChatMessageList::loadCache() {
    Log::d(QStringLiteral("messages.loadCache: familyId=%1").arg(_familyId));
    const LifeToken life = _life.token();
    try {
        auto box = co_await life.guard(openRoomDb());
        if (_cacheLoaded) {
            co_return false;
        }
        const StorageValue stored = box->read(kCacheKey);
        std::optional<ChatMessageCacheList> cached;
        if (const std::optional<std::string_view> text = stored.unparsedText()) {
            cached = readChatMessageCacheList(*text);
        }
        if (!cached) {
            cached = stored.as<ChatMessageCacheList>();
        }
        if (!cached || !cached->list()) {
            co_return false;
        }
        _cacheLoaded = true;
        updateMulti(cached->list()->items(), false);
        co_return true;
    } catch (const LifetimeEnded&) {
        throw;
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("messages.loadCache: %1").arg(QString::fromUtf8(error.what())));
        co_return false;
    }
}

QCoro::Task<std::shared_ptr<StorageBase>> ChatMessageList::openRoomDb() {
    return StorageUtil::openAsync(cacheBoxName());
}

QCoro::Task<void> ChatMessageList::closeDb() {
    return StorageUtil::closeDb(cacheBoxName());
}
