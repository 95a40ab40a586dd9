#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "common/utils/event/x_event.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <iterator>
#include <memory>
#include <optional>
#include <vector>

class ChatMessageCacheList;
class StorageBase;

using ChatMessages = std::vector<ChatMessageItem>;

// The messages of a batch merged into a room, as given (changed or not).
QB_EVENT_PAYLOAD(messagesUpdate, ChatMessages)

// Operations over any sequence of messages.

// -1, 0 or 1: by msgId when both have one, else by server time, else by client time (whole
// seconds, so messages of one second are equal), else by guid.
int compareChatMessages(const ChatMessageItem& a, const ChatMessageItem& b);
// Sorts in place by compareChatMessages. The comparison mixes keys and is no strict weak order
// across a mixed sequence, so the sort is one that stays in bounds for any comparison.
void sortMessageListAsc(ChatMessages& messages);
// The msgId of the first message (from the head) / last message (from the tail) that has one.
std::optional<qint64> getMessageListFirstMsgId(const ChatMessages& messages);
std::optional<qint64> getMessageListLastMsgId(const ChatMessages& messages);
std::optional<qint64> getMessageListMinMsgId(const ChatMessages& messages);
std::optional<qint64> getMessageListMaxMsgId(const ChatMessages& messages);
// The index of the oldest message not sent successfully (sending, error or unset); -1 when none.
qsizetype indexOfFirstNotSuccessMessage(const ChatMessages& messages);
bool containsMessageType(const ChatMessages& messages, ChatMessageType type);

// The ordered messages of one ledger's room for the signed-in user, index 0 the oldest, and the
// room's message cache. Every batch of messages enters through updateMulti, which merges by msgId,
// then by guid: a known message is replaced where it stands, a new one with a msgId is placed in
// msgId order, the user's own pending message is appended, another member's without msgId dropped.
// The list therefore holds each msgId and each guid at most once.
//
// The list is the room's message store: it announces every change by rows, after the change is made
// and before the next one, so a listener reading the list sees the rows as announced (one merge that
// places messages in several gaps announces the gaps from the oldest on; rows newer than an
// announced range may then already hold messages announced next). An own message whose send state
// turns to success or to error is announced by its guid as well, after its row.
class ChatMessageList : public QObject {
    Q_OBJECT
public:
    static constexpr int kCacheCount = 50;
    static constexpr int kSendTimeoutSeconds = 600;

    ChatMessageList(qint64 userId, qint64 familyId);
    ~ChatMessageList() override;

    qint64 userId() const { return _userId; }
    qint64 familyId() const { return _familyId; }

    // ---- the sequence ----
    qsizetype length() const { return qsizetype(_items.size()); }
    qsizetype size() const { return length(); }
    bool isEmpty() const { return _items.empty(); }
    const ChatMessageItem& operator[](qsizetype index) const { return _items[std::size_t(index)]; }
    const ChatMessageItem& at(qsizetype index) const { return _items.at(std::size_t(index)); }
    const ChatMessageItem& first() const { return _items.front(); }
    const ChatMessageItem& last() const { return _items.back(); }
    ChatMessages::const_iterator begin() const { return _items.begin(); }
    ChatMessages::const_iterator end() const { return _items.end(); }
    const ChatMessages& items() const { return _items; }
    void set(qsizetype index, ChatMessageItem message);
    void append(ChatMessageItem message);
    void insert(qsizetype index, ChatMessageItem message);
    void removeAt(qsizetype index);

    // ---- merging and lookups ----
    // Merges a batch in any order and tells what changed: none, edit (replacements only), insert
    // (placed inside or at the head) or add (appended). With `doSave` the cache is written after the
    // merge (not awaited).
    OperationEnum updateMulti(ChatMessages batch, bool doSave = true);
    template <class Range>
    OperationEnum updateMulti(const Range& batch, bool doSave = true) {
        return updateMulti(ChatMessages(std::begin(batch), std::end(batch)), doSave);
    }
    // Merges a batch that came from the server or the send path and applies the notices in it (a
    // deletion or recall removes the message it names, a charge update replaces the charge it names),
    // then writes the cache (not awaited). What the merge itself changed, as `updateMulti`.
    OperationEnum merge(const ChatMessages& batch);
    // Found from the end nearer to `msgId`; -1 when none.
    qsizetype indexOfMsgId(qint64 msgId) const;
    // The last message with that guid; -1 when none.
    qsizetype indexOfGuid(const QString& guid) const;
    // Replaces the charge of the message `guid` with the server's copy changed at `changeTime` (the
    // server's clock) unless the held copy was changed later by the server (to the second), the time
    // is unknown, or the held copy is an edit of this client's not yet confirmed; the held copy then
    // takes `changeTime` as its update time: edit, else none.
    OperationEnum updateAccountingItem(const std::optional<QString>& guid, const QDateTime& changeTime,
                                       const std::optional<ChatMessageChargeItem>& charge);
    bool deleteMessageByMsgId(qint64 msgId);
    // Removes every row whose guid is one of `messages`' guids; answers how many were removed.
    int deleteMessages(const ChatMessages& messages);
    // Removes the recalled message and appends `notice` at the end for each one removed; the notice
    // names the recalled message, so the server's notice of the same recall, arriving later, takes
    // its row instead of standing beside it. When the message is gone already (the server's notice
    // came first and took it) nothing is appended: the server's notice stands for the recall where
    // the server put it.
    int recallMessage(const ChatMessageItem& recalled, const ChatMessageItem& notice);
    // The first own message whose send failed on the way to the server (one the server refused for
    // what it holds waits for the user and is passed over).
    std::optional<ChatMessageItem> getFirstFailedMessage() const;
    // Marks as failed every message still sending 601 seconds or more after its client time; the
    // number changed.
    int processTimeoutSendingMessages();

    // ---- the sync position ----
    // What a message-list answer was asked for: the messages after a message id (`next`), the newest
    // page (`recent`), or the page before a message id (`prev`).
    enum class SyncAsk { after, newest, before };
    // What an answer did to the sync position: nothing, moved it (or the stretch's low end), began a
    // new stretch (the room's first complete answer, or the newest page of a room complete up to
    // 0), or showed that nothing lies below the stretch (the ledger's first message is held, or
    // the ledger had none).
    enum class SyncStep { none, moved, restarted, firstReached };

    // The message id up to which the server's complete answers have brought the room: every message
    // from the stretch's low end (`wholeFrom`) up to it came in; older ones are reached by paging
    // back from that low end. Pushed events and the user's own confirmed sends never move it (others'
    // messages may lie below them), so asking from it loses nothing; merges by identity make a
    // message that comes twice harmless. None until the room's first complete answer; 0 when that
    // answer held nothing. Kept with the cache.
    std::optional<qint64> syncedUpTo() const { return _syncedUpTo; }
    // The lowest message of the stretch known whole that the room holds; none when it holds none of
    // it (a room never complete, complete up to 0, or one whose cache kept only newer messages).
    std::optional<qint64> wholeFrom() const { return _wholeFrom; }
    // The message id a load asks after: the position; 0 (the newest page) for a room never complete
    // or complete up to 0, whatever it holds: its own sends and pushed messages say nothing of what
    // lies below them.
    qint64 newerFrom() const;
    // The message id the page of older messages asks before: the stretch's low end, never a message
    // held below it (an island with a gap above it); just above the position when the room holds
    // none of its stretch. None when there is no stretch yet: the newest page comes first.
    std::optional<qint64> olderFrom() const;
    // The stretch began above messages the room holds (pushed ones or own sends older than the
    // newest page that began it): the pages before it are asked until they meet them, or the
    // ledger's first message.
    bool needsPagesBelow() const;
    // Takes an answer of the server asked as `asked` from `from`, whose listed message ids run from
    // `oldest` to `newest` (none: it listed nothing): after the position, it moves the position to
    // its newest; the newest page begins the stretch of a room never complete or complete up to 0
    // (held messages below it wait for the pages before it), and of another room moves the position
    // only when it reaches down to it; a page before the stretch's low end moves that low end down.
    // Never back; an answer asked from elsewhere (before a reset, above the position) moves nothing.
    // The cache is written when something moved.
    SyncStep takeAnswer(SyncAsk asked, qint64 from, std::optional<qint64> oldest, std::optional<qint64> newest);

    // ---- the cache box ----
    // "room-messages-<user>-<ledger>", key "data".
    static QString cacheBoxName(qint64 userId, qint64 familyId);
    QString cacheBoxName() const { return cacheBoxName(_userId, _familyId); }
    // Writes the last 50 messages, or every message from the oldest unsent one on when that is more,
    // with the sync position. The messages are taken when called, before any wait. False when empty
    // or on failure (logged).
    QCoro::Task<bool> saveCache();
    // Merges the cached messages once (without writing them back) and takes the sync position kept
    // with them (a cache without one counts as never complete; the stretch starts at the oldest
    // cached message within it); false when already loaded, nothing is cached or the cache cannot be
    // read (logged).
    QCoro::Task<bool> loadCache();
    QCoro::Task<std::shared_ptr<StorageBase>> openRoomDb();
    // Saves and closes the room's cache box.
    QCoro::Task<void> closeDb();

Q_SIGNALS:
    // Rows `first` to `last` (inclusive) are new.
    void rowsInserted(int first, int last);
    // Rows `first` to `last` hold changed messages (the same messages, edited or with a new state).
    void rowsChanged(int first, int last);
    // The rows `first` to `last` were removed; `removed` holds what they held.
    void rowsRemoved(int first, int last, const ChatMessages& removed);
    // An own message reached the server, or failed to.
    void sent(const QString& guid);
    void failed(const QString& guid);
    // The sync position or the low end of the stretch known whole moved.
    void syncMoved();

private:
    OperationEnum _merge(ChatMessages batch);
    // The last local recall notice (one without a msgId) naming the recalled message `recalledGuid`;
    // -1 when none.
    qsizetype _indexOfLocalRecallNotice(const QString& recalledGuid) const;
    // Reads the cached messages into the empty list in their stored order.
    void _takeCached(const ChatMessages& cached);
    // Takes out of a batch the server's recall notices of recalls that a local notice stands for,
    // each into the row of that local notice; adds their msgIds to `placed` (moved to their place by
    // msgId after the merge).
    void _takeRecallsNoticedHere(ChatMessages& batch, std::vector<qint64>& placed);
    // The ids of the user's own messages in a batch.
    static std::vector<qint64> _ownMsgIds(const ChatMessages& batch);
    // Moves the messages with these ids to their place by id, where they stand out of order (the
    // user's own, sent while others' messages came in).
    void _placeOwnByMsgId(const std::vector<qint64>& own);
    qsizetype _find(const ChatMessageItem& message) const;
    std::optional<OperationEnum> _mergeInOnePass(const ChatMessages& sorted, double middle);
    OperationEnum _insertToListHeader(const ChatMessages& sorted);
    OperationEnum _addToListTail(const ChatMessages& sorted);
    OperationEnum _insertToListByMsgIdFromTail(const ChatMessageItem& message);
    OperationEnum _insertToListByMsgIdFromHeader(const ChatMessageItem& message);
    void _indexAdd(const ChatMessageItem& message);
    void _indexRemove(const ChatMessageItem& message);
    // The sync position moved: the cache is written.
    void _syncMoved();
    // The sync position kept with the cache, for a room that has none yet.
    void _takeCachedPosition(const ChatMessageCacheList& cached);

    qint64 _userId;
    qint64 _familyId;
    bool _cacheLoaded = false;
    std::optional<qint64> _syncedUpTo;
    std::optional<qint64> _wholeFrom;
    // A stretch began above held messages and its pages before it have not met them yet (this run only).
    bool _meetingHeld = false;
    ChatMessages _items;
    // How many messages hold each msgId and guid: a lookup of an absent one (every new message)
    // answers at once instead of scanning the room.
    QHash<qint64, int> _msgIdCount;
    QHash<QString, int> _guidCount;
    Lifetime _life;
};
