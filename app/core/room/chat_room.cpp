/*
 * Holds what the application knows of one ledger's chat: its detail, categories, totals, message
 * counter, last message, input state and view settings. Most values live in a slot that is filled
 * from a storage box on first use; a setter changes the slot, starts the write to the box and then
 * emits its own signal followed by the general `changed` with the matching part. Listeners
 * therefore read the new value already. The questions about members, rights, currency and time
 * zone are answered from the ledger's detail and have fallbacks while it is not loaded.
 */
#include "app/core/room/chat_room.h"

#include "app/core/room/chat_room_box.h"
#include "app/generated/l10n.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/storage_base.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <algorithm>
#include <limits>

namespace {

// These two keys carry no ledger id, unlike those made by _key, so rooms that share a values box
// share the chosen tabs.
const QString kStatisticsTabIndexKey = QStringLiteral("statisticsTabIndex");
const QString kStatisticsAAShareTabIndexKey = QStringLiteral("statisticsAAShareTabIndex");

// A stored flag or number read leniently (true, 1, "1", "true"); a value of another kind is
// ignored with a log line.
std::optional<QVariant> chatRoomLooseValue(const StorageValue& value, const QString& key) {
    // An absent value is normal and not logged; only a value that fails to convert is.
    if (value.isNull()) {
        return std::nullopt;
    }
    try {
        return value.toVariant();
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("ChatRoom: %1 unreadable: %2").arg(key, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

// Absent, unreadable and non-flag values all read as false, so a caller cannot tell them from a
// stored false; the last two leave a log line.
bool chatRoomReadBool(const StorageValue& value, const QString& key) {
    const auto loose = chatRoomLooseValue(value, key);
    if (!loose) {
        return false;
    }
    const auto flag = toBool(*loose);
    if (!flag) {
        Log::e(QStringLiteral("ChatRoom: %1 is no flag: %2").arg(key, variantText(*loose)));
    }
    return flag.value_or(false);
}

int chatRoomReadInt(const std::shared_ptr<StorageBase>& box, const QString& key) {
    const auto loose = chatRoomLooseValue(chat_room_box::read(box, key), key);
    if (!loose) {
        return 0;
    }
    const auto number = toInt(*loose);
    // The range is checked before the cast to int, which would otherwise change the number:
    // 3000000000 does not fit a 32-bit int, so it is logged and read as 0.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
        Log::e(QStringLiteral("ChatRoom: %1 is no number: %2").arg(key, variantText(*loose)));
        return 0;
    }
    return int(*number);
}

// Fills each "%s" of a catalogue text in turn; the text never reaches a real format function.
QString chatRoomFillPlaceholders(QString text, const QStringList& values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) {
            break;
        }
        text.replace(at, 2, value);
        // The search goes on behind the inserted value, so a "%s" inside a value is not filled.
        // "%s and %s" with "a%s" and "b" becomes "a%s and %s", the search resumes at 3, and the
        // result is "a%s and b".
        from = at + value.size();
    }
    return text;
}

// A node's name as the screens show it: in the current language (the English one read from its key
// when the stored name is not English), so a category has one name on every screen.
std::optional<QString> chatRoomCategoryName(const std::optional<ChargeResponseCategoryItem>& category) {
    // No name gives no answer rather than an empty text, so getCategoryName can go on to its other
    // sources.
    if (!category || !category->categoryName()) {
        return std::nullopt;
    }
    return ChargeResponseCategoryItemExtension::getCategoryName(*category);
}

}  // namespace

// Without a box the answer is a default-made value; _load tells that case apart by looking at the
// box itself.
StorageValue chat_room_box::read(const std::shared_ptr<StorageBase>& box, const QString& key) {
    return box ? box->read(key) : StorageValue();
}

void chat_room_box::write(const std::shared_ptr<StorageBase>& box, const QString& key, StorageValue value) {
    if (!box) {
        Log::w(QStringLiteral("ChatRoom: no box for %1, not stored").arg(key));
        return;
    }
    // The write is only started: the caller goes on at once and gets no result. Readers of a slot
    // do not depend on it, because _store has set the slot before.
    startGuarded(box->write(key, std::move(value)), QStringLiteral("ChatRoom.write(%1)").arg(key));
}

// Nothing is read here; each slot is loaded on its first use. A box may be null, in which case
// values live in memory only.
ChatRoom::ChatRoom(qint64 familyId, std::shared_ptr<StorageBase> valuesBox, std::shared_ptr<StorageBase> categoryBox,
                   std::shared_ptr<StorageBase> familyBox, qint64 userId)
    : _familyId(familyId),
      _valuesBox(std::move(valuesBox)),
      _categoryBox(std::move(categoryBox)),
      _familyBox(std::move(familyBox)),
      _messages(std::make_shared<ChatMessageList>(userId, familyId)) {}

ChatRoom::~ChatRoom() = default;

// Midnight in the device's local time, not UTC.
QDateTime ChatRoom::initialTime() {
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

// The ledger id in front keeps ledgers apart in a shared box: ledger 42 keeps its counter under
// "42_counter". Changing a suffix loses sight of what is already stored under the old one.
QString ChatRoom::_key(const char* suffix) const {
    return QString::number(_familyId) + QLatin1String(suffix);
}

template <typename T, typename Read>
const std::optional<T>& ChatRoom::_load(Slot<T>& slot, const std::shared_ptr<StorageBase>& box, const QString& key,
                                        Read read) const {
    // An absent value is remembered as well: the slot is then loaded but empty, and the box is not
    // asked again. The answer refers to the slot itself, so a later store changes what the caller
    // sees; copy it to compare old with new.
    if (!slot.loaded) {
        slot.value = read(chat_room_box::read(box, key));
        // Without a box nothing was read: ask again once there may be one.
        slot.loaded = box != nullptr;
    }
    return slot.value;
}

// The form for values that StorageValue can turn into T by itself; the others pass their own
// reader.
template <typename T>
const std::optional<T>& ChatRoom::_load(Slot<T>& slot, const std::shared_ptr<StorageBase>& box,
                                        const QString& key) const {
    return _load(slot, box, key, [](const StorageValue& value) { return value.as<T>(); });
}

template <typename T>
void ChatRoom::_store(Slot<T>& slot, const std::shared_ptr<StorageBase>& box, const QString& key, const T& value,
                      StorageValue stored) {
    // The slot is set first and counts as loaded, even without a box. A later _load then returns
    // this value and cannot replace it with an older stored one.
    slot.value = value;
    slot.loaded = true;
    chat_room_box::write(box, key, std::move(stored));
}

// ---- ChatRoomInfo ----

const std::optional<FamilyResponseDetail>& ChatRoom::familyDetail() const {
    // A loaded value is handed without making its key.
    return _detail.loaded ? _detail.value : _load(_detail, _familyBox, _key("_familyDetail"));
}

// The cache belongs to the present tree and is cleared by setCategories. Without a tree nothing is
// found, which looks the same to the caller as an unknown key.
std::optional<ChargeResponseCategoryItem> ChatRoom::findCategory(const std::optional<QString>& key) const {
    const auto tree = categories();
    return tree ? ChargeResponseCategoryListExtension::findCategory(*tree, _categoryKeyCache, key) : std::nullopt;
}

std::optional<ChargeResponseCategoryItem> ChatRoom::getCategoryParentBig(const std::optional<QString>& key) const {
    const auto tree = categories();
    return tree ? ChargeResponseCategoryListExtension::getCategoryParent(*tree, key) : std::nullopt;
}

// ---- stored values ----

ChatRoomCounter ChatRoom::counter() const {
    // A ledger without a stored counter gets an empty one, so the counting methods can rebuild
    // from it without a special case.
    const auto& counter = _counter.loaded ? _counter.value : _load(_counter, _valuesBox, _key("_counter"));
    return counter ? *counter : ChatRoomCounter();
}

void ChatRoom::setCounter(const ChatRoomCounter& counter) {
    // An equal counter is neither written nor announced, so callers may pass their result without
    // checking whether it differs.
    if (counter == this->counter()) {
        return;
    }
    _store(_counter, _valuesBox, _key("_counter"), counter, counter);
    Q_EMIT counterChanged();
    Q_EMIT changed(Counter);
}

qint64 ChatRoom::maxMsgId() const {
    return counter().maxMsgId().value_or(0);
}

qint64 ChatRoom::readMsgId() const {
    return counter().readMsgId().value_or(0);
}

qint64 ChatRoom::newMsgCount() const {
    return counter().newMsgCount().value_or(0);
}

// Takes the number as given, also a lower one, whereas counterAddMessages only raises it.
void ChatRoom::setMaxMsgId(qint64 maxMsgId) {
    setCounter(counter().rebuild([&](ChatRoomCounterBuilder& b) { b.maxMsgId() = maxMsgId; }));
}

const std::optional<ChatMessageItem>& ChatRoom::lastMessage() const {
    return _lastMessage.loaded ? _lastMessage.value : _load(_lastMessage, _valuesBox, _key("_lastMessage"));
}

// Stores and announces even an unchanged message; updateLastMessage is the one that decides
// whether a message should take this place.
void ChatRoom::setLastMessage(const ChatMessageItem& message) {
    _store(_lastMessage, _valuesBox, _key("_lastMessage"), message, message);
    Q_EMIT lastMessageChanged();
    Q_EMIT changed(LastMessage);
}

void ChatRoom::setFamilyDetail(const FamilyResponseDetail& detail) {
    // The same detail again stops here, before the write, the signals and the check of the
    // statistics range.
    if (familyDetail() == detail) {
        return;
    }
    _store(_detail, _familyBox, _key("_familyDetail"), detail, detail);
    Q_EMIT detailChanged();
    Q_EMIT changed(Detail);
    // Comes last because listeners should see the new detail first; if the range changed, the
    // totals follow with their own statistics signals.
    _followStatisticsRange(detail);
}

void ChatRoom::_followStatisticsRange(const FamilyResponseDetail& detail) {
    // The ledger's range changed (another member chose it): its totals are those of the new range,
    // which the stored totals of every range hold, until the server sends the ledger's totals again.
    // Departure: the stored totals of the new range, not those kept until a message brings new ones: the ledger
    // would show the totals of the range it left.
    const std::optional<ChargeOverviewResponseStatistics>& shown = statistics();
    const StatisticsRangeType range = FamilyResponseDetailExtension::rangeType(detail);
    // With no totals shown there is nothing to exchange, and totals already of this range stay as
    // they are.
    if (!shown || ChargeOverviewResponseStatisticsExtension::rangeType(*shown) == range) {
        return;
    }
    const std::optional<ChargeOverviewStatisticsMap>& byRange = statisticsMap();
    // The map's keys are the range's number as text, so a range numbered 2 is looked up under "2".
    // An entry may exist without totals, hence the second check below; in both cases the shown
    // totals stay.
    const auto* entry = byRange ? byRange->value(QString::number(int(range))) : nullptr;
    if (entry != nullptr && *entry) {
        setStatistics(**entry);
    }
}

// Returns a copy, so a caller can go through the tree while the slot is replaced.
std::optional<ChargeResponseCategoryList> ChatRoom::categories() const {
    return _load(_categories, _categoryBox, _key("_categories"));
}

void ChatRoom::setCategories(const ChargeResponseCategoryList& categories) {
    _store(_categories, _categoryBox, _key("_categories"), categories, categories);
    // Must happen before the signals: a listener that looks up a category would otherwise be
    // answered from the cache of the previous tree.
    _categoryKeyCache.clear();
    Q_EMIT categoriesChanged();
    Q_EMIT changed(Categories);
}

// Passes the message on to listeners without storing it or touching the counter; the same goes for
// announcePushedRemoval.
void ChatRoom::announcePushedChange(const ChatMessageItem& message) {
    Q_EMIT pushedChange(message);
}

void ChatRoom::announcePushedRemoval(qint64 msgId, ChatMessageType kind) {
    Q_EMIT pushedRemoval(msgId, kind);
}

const std::optional<ChargeOverviewResponseStatistics>& ChatRoom::statistics() const {
    return _statistics.loaded ? _statistics.value : _load(_statistics, _valuesBox, _key("_statistics"));
}

// Replaces only the shown totals and leaves the map of all ranges alone. It does not compare, so
// equal totals are announced again.
void ChatRoom::setStatistics(const ChargeOverviewResponseStatistics& statistics) {
    _store(_statistics, _valuesBox, _key("_statistics"), statistics, statistics);
    Q_EMIT statisticsChanged();
    Q_EMIT changed(Statistics);
}

void ChatRoom::setStatistics(const ChargeOverviewResponseStatistics& statistics,
                             const ChargeOverviewStatisticsMap& statisticsMap) {
    if (this->statistics() == statistics && this->statisticsMap() == statisticsMap) {
        return;  // the same figures again (every load brings them): nothing to announce
    }
    // If either part differs, both are stored before the single announcement, so a listener does
    // not see new totals beside an old map.
    _store(_statistics, _valuesBox, _key("_statistics"), statistics, statistics);
    _writeStatisticsMap(statisticsMap);
    Q_EMIT statisticsChanged();
    Q_EMIT changed(Statistics);
}

const std::optional<ChargeOverviewStatisticsMap>& ChatRoom::statisticsMap() const {
    if (_statisticsMap.loaded) {
        return _statisticsMap.value;
    }
    // The map needs its own reader, the counterpart of the codec that _writeStatisticsMap stores
    // it with.
    return _load(_statisticsMap, _valuesBox, _key("_statisticsMap"), [](const StorageValue& value) {
        return ChargeOverviewResponseStatisticsExtension::fromCacheMap(value);
    });
}

void ChatRoom::setStatisticsMap(const ChargeOverviewStatisticsMap& statisticsMap) {
    _writeStatisticsMap(statisticsMap);
    Q_EMIT statisticsChanged();
    Q_EMIT changed(Statistics);
}

// Emits nothing, so that its callers can announce once after all they have to store is in place.
void ChatRoom::_writeStatisticsMap(const ChargeOverviewStatisticsMap& statisticsMap) {
    _store(_statisticsMap, _valuesBox, _key("_statisticsMap"), statisticsMap,
           StorageValue::ofObject<ChargeOverviewStatisticsMap>(statisticsMap, [](const auto& map) {
               return record_detail::Codec<ChargeOverviewStatisticsMap>::write(map);
           }));
}

std::optional<QString> ChatRoom::chatBackground() const {
    return _load(_chatBackground, _valuesBox, _key("_chatBackground"),
                 [](const StorageValue& value) { return value.toText(); });
}

void ChatRoom::setChatBackground(const std::optional<QString>& address) {
    // Set by hand because _store takes a value and this one may be missing. Marking the slot as
    // loaded makes a removed background count as known, so it is not read from the box again.
    _chatBackground.value = address;
    _chatBackground.loaded = true;
    chat_room_box::write(_valuesBox, _key("_chatBackground"), address ? StorageValue(*address) : StorageValue());
    Q_EMIT viewSettingsChanged();
    Q_EMIT changed(ViewSettings);
}

bool ChatRoom::hideStatisticsIncome() const {
    if (_hideIncome.loaded) {
        return _hideIncome.value.value_or(false);
    }
    const QString key = _key("_hide_statistics_income");
    // The reader answers false even when nothing is stored, so a slot filled here has a value.
    // With a box, an unreadable setting is logged once and not at every call.
    return _load(_hideIncome, _valuesBox, key, [&](const StorageValue& value) {
               return std::optional<bool>(chatRoomReadBool(value, key));
           }).value_or(false);
}

void ChatRoom::setHideStatisticsIncome(bool hide) {
    _store(_hideIncome, _valuesBox, _key("_hide_statistics_income"), hide, hide);
    Q_EMIT viewSettingsChanged();
    Q_EMIT changed(ViewSettings);
}

bool ChatRoom::hideStatisticsExpense() const {
    if (_hideExpense.loaded) {
        return _hideExpense.value.value_or(false);
    }
    const QString key = _key("_hide_statistics_expense");
    return _load(_hideExpense, _valuesBox, key, [&](const StorageValue& value) {
               return std::optional<bool>(chatRoomReadBool(value, key));
           }).value_or(false);
}

void ChatRoom::setHideStatisticsExpense(bool hide) {
    _store(_hideExpense, _valuesBox, _key("_hide_statistics_expense"), hide, hide);
    Q_EMIT viewSettingsChanged();
    Q_EMIT changed(ViewSettings);
}

int ChatRoom::statisticsTabIndex() const {
    // Not kept in a slot: each call reads the box, so a choice made through another room with the
    // same box is seen here too.
    return chatRoomReadInt(_valuesBox, kStatisticsTabIndexKey);
}

void ChatRoom::setStatisticsTabIndex(int index) {
    // No signal is emitted, and without a box the choice is lost, as there is no slot to hold it.
    chat_room_box::write(_valuesBox, kStatisticsTabIndexKey, index);
}

int ChatRoom::statisticsAAShareTabIndex() const {
    return chatRoomReadInt(_valuesBox, kStatisticsAAShareTabIndexKey);
}

void ChatRoom::setStatisticsAAShareTabIndex(int index) {
    chat_room_box::write(_valuesBox, kStatisticsAAShareTabIndexKey, index);
}

// ---- currency and time zone ----

QString ChatRoom::currencyText() const {
    return ChatCurrencyExtension::toText(currency());
}

QString ChatRoom::currencySymbol() const {
    return ChatCurrencyExtension::toSymbol(currency());
}

QString ChatRoom::currencyName() const {
    return ChatCurrencyExtension::toName(currency());
}

// Minutes east of UTC, the unit timeZoneDifferent compares in; none while the detail or its zone
// is missing.
std::optional<int> ChatRoom::timeZone() const {
    const auto& detail = familyDetail();
    if (!detail || !detail->timeZone()) {
        return std::nullopt;
    }
    return int(*detail->timeZone());
}

QString ChatRoom::timeZoneText() const {
    return TimeZoneUtil::format(timeZone(), {.withName = true, .withCities = true});
}

bool ChatRoom::timeZoneDifferent() const {
    const auto zone = timeZone();
    // An unknown zone counts as different. offsetFromUtc gives seconds, so a device at UTC+5:30
    // has 19800 / 60 = 330. It is the offset of this moment, so daylight saving time can change
    // the answer during the year.
    return !zone || *zone != Clock::instance().now().offsetFromUtc() / 60;
}

QString ChatRoom::timeZoneWaring() const {
    const int device = Clock::instance().now().offsetFromUtc() / 60;
    // The order matters: the first placeholder takes the ledger's zone, the second the device's.
    return chatRoomFillPlaceholders(S::current()->accountTimeZoneWarning(),
                                    {TimeZoneUtil::format(timeZone()), TimeZoneUtil::format(device)});
}

// ---- members and rights ----

std::optional<FamilyResponseMember> ChatRoom::me() const {
    // Looked up anew on each call, so a change of user or of the detail shows at once.
    const auto& detail = familyDetail();
    if (!detail) {
        return std::nullopt;
    }
    return FamilyResponseDetailExtenstion::memberOfUser(*detail, UserProfileBase::currentUserId());
}

qint64 ChatRoom::myMemberId() const {
    const auto member = me();
    // 0 stands for no member, which getMemberName also treats as nobody in particular.
    return member ? member->memId() : 0;
}

Expected<FamilyResponseMember, SendRefusal> ChatRoom::checkCanSend() const {
    using Answer = Expected<FamilyResponseMember, SendRefusal>;
    const auto& detail = familyDetail();
    // The detail is checked first, so that a ledger still loading is not reported as one the user
    // does not belong to.
    if (!detail) {
        Log::w(QStringLiteral("ChatRoom.checkCanSend: no detail of ledger %1").arg(_familyId));
        return Answer::failure(SendRefusal::detailNotLoaded);
    }
    auto member = FamilyResponseDetailExtenstion::memberOfUser(*detail, UserProfileBase::currentUserId());
    // A member marked as deleted is refused like a missing one; a missing mark counts as not
    // deleted.
    if (!member || member->delete_().value_or(false)) {
        Log::w(QStringLiteral("ChatRoom.checkCanSend: not a member of ledger %1").arg(_familyId));
        return Answer::failure(SendRefusal::notMember);
    }
    return *member;
}

Expected<ChatMessageItem, SendRefusal> ChatRoom::newOwnMessage(QString text,
                                                               std::optional<ChatMessageChargeItem> chargeItem,
                                                               std::optional<QString> guid) const {
    // The same check as checkCanSend, whose refusal is passed on unchanged. The message is only
    // made here, not stored or counted.
    const auto member = checkCanSend();
    if (!member) {
        return Expected<ChatMessageItem, SendRefusal>::failure(member.error());
    }
    // A given guid is kept, because updateLastMessage recognises a message by it; a missing or
    // empty one is replaced by a new one.
    if (!guid || guid->isEmpty()) {
        guid = newMessageGuid();
    }
    ChatMessageItemValues values;
    values.creator = FamilyResponseMemberToChatMemember::toChatMemeber(*member);
    values.clientUTCDate = Clock::instance().now().toUTC();
    // The charge item decides the type, also when there is a text beside it.
    values.messageType = chargeItem ? ChatMessageType::charge : ChatMessageType::text;
    values.text = std::move(text);
    values.chargeItem = std::move(chargeItem);
    values.isSender = true;
    return ChatMessageItemExtension::create(_familyId, *guid, values);
}

QString ChatRoom::refusalText(SendRefusal refusal) {
    switch (refusal) {
    case SendRefusal::detailNotLoaded:
        return S::current()->familyDetailNotLoaded();
    case SendRefusal::notMember:
        return S::current()->familyNotMemberCannotSend();
    }
    // Reached only for a value the switch does not name.
    return QString();
}

QList<FamilyResponseMember> ChatRoom::members() const {
    const auto& detail = familyDetail();
    return detail ? FamilyResponseDetailExtenstion::activeMembers(*detail) : QList<FamilyResponseMember>();
}

QList<FamilyResponseMember> ChatRoom::totalMembers() const {
    const auto& detail = familyDetail();
    return detail ? FamilyResponseDetailExtenstion::totalMembers(*detail) : QList<FamilyResponseMember>();
}

QList<qint64> ChatRoom::memberIds() const {
    QList<qint64> ids;
    if (const auto& detail = familyDetail()) {
        // Goes through the detail's members unfiltered, while members() asks for the active ones.
        for (const FamilyResponseMember& member : detail->members()) {
            ids << member.memId();
        }
    }
    return ids;
}

QString ChatRoom::getMemberName(bool allMembers, std::optional<qint64> memId,
                                const std::optional<FamilyResponseMember>& member) const {
    // No id, or one below 1, means no particular member: 0 gives the text for all members or for
    // none, depending on allMembers.
    if (!memId || *memId < 1) {
        if (allMembers) {
            return S::current()->familyAllMembers();
        }
        return S::current()->memberNameNone();
    }
    // A member the caller already has saves the lookup and is used as it is. If there is no name
    // either way, the id itself is shown, such as "17".
    const auto found = member ? member : getMember(memId);
    if (found && found->name()) {
        return *found->name();
    }
    return QString::number(*memId);
}

bool ChatRoom::isAdminUser() const {
    // The user's member of now: a manager's record of a membership the user left grants nothing.
    const auto member = me();
    return member && FamilyResponseMemberExtenstion::isAdminMember(*member);
}

bool ChatRoom::userIsAdmin() const {
    const auto& detail = familyDetail();
    return detail && FamilyResponseDetailExtenstion::userIsAdmin(*detail);
}

// Managers may edit others; ordinary members may too unless the ledger reserves invitations for
// its creator.
bool ChatRoom::canEditMember() const {
    const auto& detail = familyDetail();
    if (!detail) {
        return false;  // the ledger's rule is unknown: other members stay untouched
    }
    return isAdminUser() || !FamilyResponseDetailExtenstion::optionOnlyCreatorInvite(*detail);
}

QString ChatRoom::familyName() const {
    const auto& detail = familyDetail();
    return detail ? detail->familyName() : QString();
}

// ---- counter and last message ----

bool ChatRoom::hasNewMessage() const {
    return newMsgCount() > 0;
}

// Counts unread messages of others and raises the highest id. With maxMsgId 12, lastNewMsgId 10
// and a count of 2, the foreign unread messages 9 and 11 and the user's own 15 give a count of 3,
// lastNewMsgId 11 and maxMsgId 15: 9 is not above 10, and 15 only raises the maximum.
OperationEnum ChatRoom::counterAddMessages(const std::vector<ChatMessageItem>& messages) {
    if (messages.empty()) {
        return OperationEnum::none;
    }
    const ChatRoomCounter before = counter();
    qint64 maxId = before.maxMsgId().value_or(0);
    const qint64 countBefore = before.newMsgCount().value_or(0);
    qint64 count = countBefore;
    qint64 lastNew = before.lastNewMsgId().value_or(0);
    std::optional<qint64> firstNew = before.firstNewMsgId();
    for (const ChatMessageItem& message : messages) {
        const auto& msgId = message.msgId();
        if (ChatMessageItemExtension::isUserMessage(message) && !message.read().value_or(false) &&
            !message.isSender().value_or(false) && msgId) {
            // Only an id above the last counted one is new, so a message delivered twice counts
            // once. This relies on ascending order within the list: 12 then 13 adds two, 13 then
            // 12 adds one.
            if (*msgId > lastNew) {
                ++count;
                lastNew = *msgId;
            }
            // Kept once set, so it goes on marking where the unread messages begin until
            // counterReadAll clears it.
            if (!firstNew) {
                firstNew = *msgId;
            }
        }
        // Applies to each message with an id, also the user's own and those that are not user
        // messages.
        if (msgId && *msgId > maxId) {
            maxId = *msgId;
        }
    }
    // Rebuilt from `before`, so the read position is carried over. If nothing differs, setCounter
    // neither writes nor announces.
    setCounter(before.rebuild([&](ChatRoomCounterBuilder& b) {
        b.maxMsgId() = maxId;
        b.firstNewMsgId() = firstNew;
        b.lastNewMsgId() = lastNew;
        b.newMsgCount() = count;
    }));
    // Reports only the number of new messages; a higher maxMsgId alone is announced by setCounter
    // but answered with none.
    return count != countBefore ? OperationEnum::changed : OperationEnum::none;
}

OperationEnum ChatRoom::counterReadAll(qint64 msgId) {
    const ChatRoomCounter before = counter();
    // The read position does not move back: with 20 already read, a call with 15 keeps 20.
    const qint64 readTo = std::max(msgId, before.readMsgId().value_or(0));
    // lastNewMsgId is left standing on purpose of the count: if it were cleared, a message already
    // read that arrives again unmarked would be counted as new by counterAddMessages.
    setCounter(before.rebuild([&](ChatRoomCounterBuilder& b) {
        b.maxMsgId() = readTo;
        b.readMsgId() = readTo;
        b.newMsgCount() = 0;
        b.firstNewMsgId() = std::nullopt;
    }));
    return before.newMsgCount().value_or(0) > 0 ? OperationEnum::changed : OperationEnum::none;
}

// Takes a message that is the stored one again (same guid, such as an edited text), one that has
// no server id yet, or one newer than all known.
void ChatRoom::updateLastMessage(const ChatMessageItem& message) {
    const auto stored = lastMessage();
    const bool same = stored && stored->guid() == message.guid();
    // The comparison is strict, so a message with an id must be offered before counterAddMessages
    // has counted it. With maxMsgId 15, message 16 is taken; once the maximum is 16, only the same
    // guid would let it in.
    if (same || !message.msgId() || *message.msgId() > maxMsgId()) {
        setLastMessage(message);
    }
}

std::optional<QDateTime> ChatRoom::lastMessageTime() const {
    const auto message = lastMessage();
    return message ? ChatMessageItemExtension::localDate(*message) : std::nullopt;
}

QString ChatRoom::lastMessageTimeText() const {
    const auto time = lastMessageTime();
    return time ? DateTimeUtil::toRelativeDesc(*time) : QString();
}

// ---- input bar ----

QString ChatRoom::chatInputStateDataKey() const {
    return _key("_inputData");
}

std::optional<ChatInputStateData> ChatRoom::inputStateData() const {
    return _inputState.loaded ? _inputState.value : _load(_inputState, _valuesBox, chatInputStateDataKey());
}

void ChatRoom::dropDraft() {
    // Set before the state is stored again, because setInputStateData removes the text only while
    // this flag is up; the other way round the draft would be written back.
    _draftDropped = true;
    // Only a state that has a text needs storing again; the rest of it, such as the open charge
    // options, is kept.
    if (const auto state = inputStateData(); state && state->inputText()) {
        setInputStateData(*state);
    }
}

void ChatRoom::setInputStateData(const ChatInputStateData& given) {
    ChatInputStateData state = given;
    // Once the draft is dropped, an input bar that still saves its state cannot bring the text
    // back; its other settings are stored as given.
    if (_draftDropped && state.inputText()) {
        state = state.rebuild([](ChatInputStateDataBuilder& b) { b.inputText() = std::nullopt; });
    }
    _store(_inputState, _valuesBox, chatInputStateDataKey(), state, state);
    Q_EMIT inputStateChanged();
    Q_EMIT changed(InputState);
}

std::optional<QString> ChatRoom::lastInputDarft() const {
    const auto state = inputStateData();
    return state ? state->inputText() : std::nullopt;
}

// Answers whether anything changed. Asking for what is already so returns false and neither stores
// nor announces.
bool ChatRoom::setAboveOptionVisible(ChargePanelAboveOption option, bool visible) {
    const ChatInputStateData state = inputStateData().value_or(defaultChatInputStateData());
    std::vector<ChargePanelAboveOption> active = state.chargeActiveOptions().items();
    std::optional<ChargePanelAboveOption> last = state.chargeLastActiveOption();
    const auto at = std::find(active.begin(), active.end(), option);
    if (visible) {
        if (at != active.end()) {
            return false;
        }
        // The newest option goes to the front: with A shown, showing B gives B, A and makes B the
        // last active one.
        active.insert(active.begin(), option);
        last = option;
    } else {
        if (at == active.end()) {
            return false;
        }
        active.erase(at);
        // Hiding the last active option leaves none in its place, not the next in the list: hiding
        // B from B, A gives A and no last active option. Hiding A instead keeps B.
        if (last == option) {
            last = std::nullopt;
        }
    }
    // The list is moved into the new state here and must not be used afterwards.
    setInputStateData(state.rebuild([&](ChatInputStateDataBuilder& b) {
        b.chargeActiveOptions() = ImmutableList<ChargePanelAboveOption>(std::move(active));
        b.chargeLastActiveOption() = last;
    }));
    return true;
}

// ---- categories ----

std::optional<ChargeResponseCategoryItem> ChatRoom::getDefaultCategory(ChargeKind chargeKind,
                                                                       const std::optional<QString>& categoryKey) const {
    const auto tree = categories();
    return tree ? ChargeResponseCategoryListExtension::getDefaultCategory(*tree, _categoryKeyCache, chargeKind,
                                                                          categoryKey)
                : std::nullopt;
}

// Looks for the name in the tree first, then in the caller's default name or the key itself, so
// there is an answer even before the categories are loaded. With withParent, a small category also
// gets the name of the big one above it; a big category stands alone.
QString ChatRoom::getCategoryName(const std::optional<QString>& key, const QHash<QString, QString>* nameMap,
                                  bool withParent, const std::optional<QString>& defaultName) const {
    if (withParent && key) {
        if (const auto tree = categories(); tree && tree->list()) {
            // The tree has three levels: the roots, the big categories and the small ones. The
            // roots are only passed through, so a root's own key is not matched here and goes on
            // to findCategory below.
            for (const ChargeResponseCategoryItem& root : *tree->list()) {
                if (!root.children()) {
                    continue;
                }
                for (const ChargeResponseCategoryItem& big : *root.children()) {
                    if (big.categoryKey() == key) {
                        return chatRoomCategoryName(big).value_or(QString());
                    }
                    if (!big.children()) {
                        continue;
                    }
                    for (const ChargeResponseCategoryItem& small : *big.children()) {
                        if (small.categoryKey() == key) {
                            // Both names are put in by one arg call, which fills the places in a
                            // single pass; with two calls in a row, a "%2" inside the first name
                            // would be replaced as well.
                            return QStringLiteral("%1 - %2").arg(chatRoomCategoryName(big).value_or(QString()),
                                                                  chatRoomCategoryName(small).value_or(QString()));
                        }
                    }
                }
            }
        }
    }
    // Reached when no parent is wanted, when there is no key or no tree, or when the walk did not
    // find the key.
    std::optional<QString> name = chatRoomCategoryName(findCategory(key));
    if (!name) {
        name = defaultName ? ChargeResponseCategoryItemExtension::displayName(defaultName, key)
                           : parseCategoryKeyName(key);
    }
    // Without a key there is no parent to derive, and without a name nothing to put it in front
    // of; a missing name becomes an empty text.
    if (!withParent || !name || !key) {
        return name.value_or(QString());
    }
    // Two underscores mark a small category. "a_b_c" has the parent key "a_b" and goes on; "a_b"
    // has only one and is answered with its name alone.
    if (key->count(QLatin1Char('_')) != 2) {
        return *name;
    }
    const QString parentKey = key->left(key->lastIndexOf(QLatin1Char('_')));
    std::optional<QString> parentName = chatRoomCategoryName(findCategory(parentKey));
    // The caller's map is asked only when the tree does not know the parent, and the parent's key
    // is parsed only when the map does not either.
    if (!parentName && nameMap && nameMap->contains(parentKey)) {
        parentName = nameMap->value(parentKey);
    }
    if (!parentName) {
        parentName = parseCategoryKeyName(parentKey);
    }
    // An empty parent name is left out, or the text would begin with a bare "-".
    if (parentName && !parentName->isEmpty()) {
        return *parentName + QLatin1Char('-') + *name;
    }
    return *name;
}
