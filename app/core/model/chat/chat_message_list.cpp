#include "app/core/model/chat/chat_message_list.h"

#include "app/core/model/chat/chat_message_cache_list.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/storage_util.h"

#include <QSet>

#include <algorithm>
#include <limits>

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
QCoro::Task<bool> writeCache(QString boxName, ImmutableList<ChatMessageItem> messages,
                             std::optional<qint64> syncedUpTo, std::optional<qint64> wholeFrom) {
    try {
        auto box = co_await StorageUtil::openAsync(boxName);
        co_await box->write(kCacheKey, ChatMessageCacheList([&](ChatMessageCacheListBuilder& b) {
                                b.list() = messages;
                                b.completeUpTo() = syncedUpTo;
                                b.wholeFrom() = wholeFrom;
                            }));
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
        std::vector<qint64> adopted;
        _takeRecallsNoticedHere(batch, adopted);
        std::vector<qint64> own = _ownMsgIds(batch);
        result = batch.empty() ? OperationEnum::none : _merge(std::move(batch));
        if (!adopted.empty() && result == OperationEnum::none) {
            result = OperationEnum::edit;
        }
        own.insert(own.end(), adopted.begin(), adopted.end());
        _placeOwnByMsgId(own);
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
    // An edit made here and not yet confirmed goes to the server after any copy it holds now, so
    // it is what the server will hold: kept until its answer comes (a resend reads it from here).
    if (message.msgId() && message.sendStatus() && *message.sendStatus() != ChatSendStatus::success) {
        Log::d(QStringLiteral("updateAccountingItem: local updated..."));
        return OperationEnum::none;
    }
    // Departure: orders a change by the server's times for the held copy, not by the message's client
    // time: another member's edit was lost whenever the sender's clock ran ahead of the server's.
    const QDateTime held = message.updateUTCTime().value_or(message.serverUTCDate().value_or(QDateTime()));
    if (message.chargeItem() == charge) {
        return OperationEnum::none;  // the held copy says it already (the changed copy came first)
    }
    if (!changeTime.isValid() || DateTimeUtil::compare(changeTime, held) < 0) {
        Log::d(QStringLiteral("updateAccountingItem: local updated..."));
        return OperationEnum::none;
    }
    set(index, message.rebuild([&](ChatMessageItemBuilder& b) {
        b.chargeItem() = *charge;
        b.updateUTCTime() = changeTime.toUTC();
    }));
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
    QSet<QString> guids;
    for (const ChatMessageItem& message : messages) {
        guids.insert(message.guid());
    }
    int removed = 0;
    for (qsizetype i = length() - 1; i >= 0; --i) {
        if (guids.contains(_items[std::size_t(i)].guid())) {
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
    if (removed == 0) {
        return 0;
    }
    // The notice names the message it stands for: the server's notice of the same recall takes its
    // row (see _takeRecallsNoticedHere).
    ChatMessageItem named = notice;
    if (!named.deleteMessage()) {
        named = notice.rebuild([&](ChatMessageItemBuilder& b) {
            b.deleteMessage() = ChatResponseLoadStatusDelete([&](ChatResponseLoadStatusDeleteBuilder& d) {
                d.msgId() = recalled.msgId();
                d.guid() = recalled.guid();
            });
        });
    }
    for (int i = 0; i < removed; ++i) {
        append(named);
    }
    return removed;
}

qsizetype ChatMessageList::_indexOfLocalRecallNotice(const QString& recalledGuid) const {
    for (qsizetype i = length() - 1; i >= 0; --i) {
        const ChatMessageItem& item = _items[std::size_t(i)];
        if (item.messageType() == ChatMessageType::statusRecalled && !item.msgId().has_value() &&
            item.deleteMessage() && item.deleteMessage()->guid() == recalledGuid) {
            return i;
        }
    }
    return -1;
}

// Departure: the server's notice of a recall noticed here takes the local notice's row, not a row of
// its own: the room would show two notices for one recall.
void ChatMessageList::_takeRecallsNoticedHere(ChatMessages& batch, std::vector<qint64>& placed) {
    const auto takenHere = [&](const ChatMessageItem& message) {
        if (message.messageType() != ChatMessageType::statusRecalled || !message.msgId() || !message.deleteMessage()) {
            return false;
        }
        const QString recalledGuid = message.deleteMessage()->guid().value_or(QString());
        if (recalledGuid.isEmpty()) {
            return false;
        }
        const qsizetype local = _indexOfLocalRecallNotice(recalledGuid);
        if (local < 0) {
            return false;
        }
        if (indexOfMsgId(*message.msgId()) >= 0 || indexOfGuid(message.guid()) >= 0) {
            // The server's notice is here already: it is merged as any known message, and the local
            // one goes.
            removeAt(local);
            return false;
        }
        set(local, message);
        placed.push_back(*message.msgId());
        return true;
    };
    batch.erase(std::remove_if(batch.begin(), batch.end(), takenHere), batch.end());
}

// Departure: passes over a send the server refused, not the first failed one whatever it is: refused
// again at each retry, it would keep every failed message behind it from going out.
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
    // The position goes with the messages in one record: a crash between two writes cannot leave
    // a position stored beyond the messages stored with it.
    return writeCache(cacheBoxName(), std::move(copy), _syncedUpTo, _wholeFrom);
}

qint64 ChatMessageList::newerFrom() const {
    return _syncedUpTo.value_or(0);
}

std::optional<qint64> ChatMessageList::olderFrom() const {
    if (_wholeFrom) {
        return _wholeFrom;
    }
    // The room holds none of its stretch (its cache kept only newer messages): the page just below
    // the position.
    if (_syncedUpTo && *_syncedUpTo > 0) {
        return *_syncedUpTo + 1;
    }
    return std::nullopt;
}

bool ChatMessageList::needsPagesBelow() const {
    const std::optional<qint64> lowest = getMessageListMinMsgId(_items);
    return _meetingHeld && _wholeFrom && lowest && *lowest < *_wholeFrom;
}

ChatMessageList::SyncStep ChatMessageList::takeAnswer(SyncAsk asked, qint64 from, std::optional<qint64> oldest,
                                                      std::optional<qint64> newest) {
    if (oldest.has_value() != newest.has_value()) {
        return SyncStep::none;
    }
    switch (asked) {
    case SyncAsk::after: {
        // Asked from above the position (a room reset meanwhile) the answer leaves a gap below it.
        if (!_syncedUpTo || from <= 0 || from > *_syncedUpTo || !newest || *newest <= *_syncedUpTo) {
            return SyncStep::none;
        }
        // The answer runs on from the position: held whole from its oldest when the room held none
        // of the stretch before.
        if (!_wholeFrom) {
            _wholeFrom = oldest;
        }
        _syncedUpTo = newest;
        _syncMoved();
        return SyncStep::moved;
    }
    case SyncAsk::newest: {
        if (!_syncedUpTo || *_syncedUpTo == 0) {
            if (!newest) {
                // The ledger held nothing: the room is complete up to 0, and nothing lies below.
                const bool moved = !_syncedUpTo;
                _syncedUpTo = 0;
                if (moved) {
                    _syncMoved();
                }
                return SyncStep::firstReached;
            }
            // The stretch begins at the page: what lies below it is reached by the pages before it,
            // asked at once down to the messages held there.
            _syncedUpTo = newest;
            _wholeFrom = oldest;
            _meetingHeld = true;
            _meetingHeld = needsPagesBelow();
            _syncMoved();
            return SyncStep::restarted;
        }
        // The newest page says nothing of what lies between the position and its oldest message.
        if (!newest || *oldest > *_syncedUpTo || *newest < *_syncedUpTo) {
            return SyncStep::none;
        }
        const bool moved = *newest > *_syncedUpTo || !_wholeFrom || *oldest < *_wholeFrom;
        _syncedUpTo = newest;
        _wholeFrom = _wholeFrom ? std::min(*_wholeFrom, *oldest) : *oldest;
        if (moved) {
            _syncMoved();
        }
        return moved ? SyncStep::moved : SyncStep::none;
    }
    case SyncAsk::before: {
        // A page asked from the stretch's low end or above it runs on below that low end.
        const std::optional<qint64> low = olderFrom();
        if (!low || from < *low) {
            return SyncStep::none;
        }
        if (!oldest) {
            _meetingHeld = false;
            return SyncStep::firstReached;
        }
        if (*oldest >= *low) {
            return SyncStep::none;
        }
        _wholeFrom = oldest;
        _meetingHeld = _meetingHeld && needsPagesBelow();
        _syncMoved();
        return SyncStep::moved;
    }
    }
    return SyncStep::none;
}

void ChatMessageList::_takeCachedPosition(const ChatMessageCacheList& cached) {
    const ChatMessages& messages = cached.list()->items();
    // The stretch as far as the cache holds it: it keeps only the newest messages.
    const auto lowestHeld = [&](qint64 from, qint64 upTo) {
        std::optional<qint64> lowest;
        for (const ChatMessageItem& message : messages) {
            if (message.msgId() && *message.msgId() >= from && *message.msgId() <= upTo) {
                lowest = std::min(lowest.value_or(*message.msgId()), *message.msgId());
            }
        }
        return lowest;
    };
    if (const std::optional<qint64> upTo = cached.completeUpTo()) {
        _syncedUpTo = upTo;
        _wholeFrom = cached.wholeFrom() ? lowestHeld(*cached.wholeFrom(), *upTo) : std::nullopt;
    } else if (const qint64 earlier = cached.syncedMsgId().value_or(0); earlier > 0) {
        // An earlier version's position, whole from the oldest message held. Its 0 stood both for a
        // room never complete and one complete up to 0: such a room counts as never complete.
        _syncedUpTo = earlier;
        _wholeFrom = lowestHeld(std::numeric_limits<qint64>::min(), earlier);
    }
}

void ChatMessageList::_syncMoved() {
    startGuarded(saveCache(), QStringLiteral("ChatMessageList.saveCache"));
    Q_EMIT syncMoved();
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
        const ChatMessages& messages = cached->list()->items();
        if (isEmpty()) {
            _takeCached(messages);
        } else {
            updateMulti(messages, false);
        }
        // A position taken from a server answer meanwhile is newer than the cache's.
        if (!_syncedUpTo) {
            _takeCachedPosition(*cached);
        }
        co_return true;
    } catch (const LifetimeEnded&) {
        throw;
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("messages.loadCache: %1").arg(QString::fromUtf8(error.what())));
        co_return false;
    }
}

void ChatMessageList::_takeCached(const ChatMessages& cached) {
    // Departure: reads the cache into an empty list in its stored order, not through a merge: a recall
    // notice or a message still sending would move behind every later message at each start.
    ChatMessages kept;
    kept.reserve(cached.size());
    for (const ChatMessageItem& message : cached) {
        // As in a merge: another member's message without msgId is never kept, each msgId and guid
        // once.
        const bool known = (message.msgId() && _msgIdCount.contains(*message.msgId())) ||
                           _guidCount.contains(message.guid());
        if (known || (!message.msgId() && !message.isSender().value_or(false))) {
            continue;
        }
        _indexAdd(message);
        kept.push_back(message);
    }
    if (kept.empty()) {
        return;
    }
    _items = std::move(kept);
    Q_EMIT rowsInserted(0, int(_items.size()) - 1);
}

QCoro::Task<std::shared_ptr<StorageBase>> ChatMessageList::openRoomDb() {
    return StorageUtil::openAsync(cacheBoxName());
}

QCoro::Task<void> ChatMessageList::closeDb() {
    return StorageUtil::closeDb(cacheBoxName());
}
