#include "app/core/data_manager/chat_room_data_manager.h"

#include "app/core/data_manager/charge_icon_catalogue.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/storage_base.h"
#include "common/utils/storage/storage_util.h"

#include <algorithm>

namespace {

const QString kRoomValuesPrefix = QStringLiteral("room_values_");
const QString kRoomCategoryPrefix = QStringLiteral("room_category_");
const QString kRoomFamilyPrefix = QStringLiteral("room_family_");
const QString kRoomCachePrefix = QStringLiteral("room_cache_");

QString roomManagerOptionalText(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QStringLiteral("null");
}

}  // namespace

ChatRoomDataManager::ChatRoomDataManager(std::shared_ptr<const ChargeIconCatalogue> icons) : _icons(std::move(icons)) {}

ChatRoomDataManager::~ChatRoomDataManager() = default;

// ---- the user's boxes ----

QCoro::Task<void> ChatRoomDataManager::init(qint64 userId) {
    if (_userId && *_userId != userId) {
        co_await _life.guard(doLogout());
    }
    const quint64 session = ++_session;
    _userId = userId;
    const QString id = QString::number(userId);
    std::shared_ptr<StorageBase>* const targets[] = {&_valuesBox, &_categoryBox, &_familyBox, &_cacheBox};
    const QString prefixes[] = {kRoomValuesPrefix, kRoomCategoryPrefix, kRoomFamilyPrefix, kRoomCachePrefix};
    for (int i = 0; i < 4; ++i) {
        const QString name = prefixes[i] + id;
        auto box = co_await _life.guard(StorageUtil::openAsync(name));
        if (session != _session) {
            // Signed out (or in again) meanwhile: the newer call owns the boxes now.
            Log::d(QStringLiteral("ChatRoomDataManager.init(%1): overtaken").arg(id));
            co_return;
        }
        *targets[i] = std::move(box);
    }
    readCache();
    _updateNewMessageFlag();
}

QCoro::Task<void> ChatRoomDataManager::doLogout() {
    const quint64 session = ++_session;
    co_await _life.guard(_closeDb());
    if (session != _session) {
        co_return;  // a new sign-in started meanwhile and owns the state
    }
    _setListed({});
    _listLoaded = false;
    _rooms.clear();
    _userId.reset();
    _valuesBox.reset();
    _categoryBox.reset();
    _familyBox.reset();
    _cacheBox.reset();
}

QCoro::Task<void> ChatRoomDataManager::_closeDb() {
    const auto userId = _userId;
    co_await _life.guard(flushCache());
    if (!userId) {
        co_return;
    }
    // The rooms' message caches are closed; the four boxes are saved and stay open (a sign-in of the
    // same user finds them as they were, another user's boxes open beside them).
    const auto rooms = this->rooms();
    for (const auto& room : rooms) {
        co_await _life.guard(room->messages()->closeDb());
    }
    const QString id = QString::number(*userId);
    const QString prefixes[] = {kRoomValuesPrefix, kRoomCategoryPrefix, kRoomFamilyPrefix, kRoomCachePrefix};
    for (const QString& prefix : prefixes) {
        const QString name = prefix + id;
        co_await _life.guard(StorageUtil::flushDb(name));
    }
}

QCoro::Task<void> ChatRoomDataManager::flushCache() {
    const std::shared_ptr<StorageBase> boxes[] = {_valuesBox, _cacheBox};
    for (const auto& box : boxes) {
        if (!box) {
            continue;
        }
        try {
            co_await _life.guard(box->save());
        } catch (const LifetimeEnded&) {
            throw;
        } catch (const std::exception& error) {
            Log::e(QStringLiteral("ChatRoomDataManager.flushCache: ") + QString::fromUtf8(error.what()));
        }
    }
}

void ChatRoomDataManager::_startFlushCache() {
    startGuarded(flushCache(), QStringLiteral("ChatRoomDataManager.flushCache"));
}

// ---- the room list ----

std::shared_ptr<ChatRoom> ChatRoomDataManager::_make(qint64 familyId) {
    if (!_valuesBox || !_categoryBox || !_familyBox || !_userId) {
        Log::w(QStringLiteral("ChatRoomDataManager: no boxes for the room of ledger %1").arg(familyId));
        return nullptr;
    }
    std::shared_ptr<ChatRoom>& slot = _rooms[familyId];
    if (!slot || slot->valuesBox() != _valuesBox || slot->categoryBox() != _categoryBox ||
        slot->familyBox() != _familyBox) {
        slot = std::make_shared<ChatRoom>(familyId, _valuesBox, _categoryBox, _familyBox, *_userId);
    }
    return slot;
}

void ChatRoomDataManager::_setListed(QList<std::shared_ptr<ChatRoom>> listed) {
    // A ledger that leaves the list keeps its room, and its sync position: if it comes back, what
    // came in meanwhile loads from there (its own joining notice, pushed first, moves nothing).
    for (const auto& room : std::as_const(_listed)) {
        room->setListed(false);
    }
    _listed = std::move(listed);
    for (const auto& room : std::as_const(_listed)) {
        room->setListed(true);
    }
}

std::shared_ptr<ChatRoom> ChatRoomDataManager::find(std::optional<qint64> familyId) const {
    return familyId ? _rooms.value(*familyId) : nullptr;
}

std::vector<std::shared_ptr<ChatRoom>> ChatRoomDataManager::rooms() const {
    return std::vector<std::shared_ptr<ChatRoom>>(_rooms.cbegin(), _rooms.cend());
}

void ChatRoomDataManager::dropControllers() {
    for (const auto& room : std::as_const(_rooms)) {
        room->setController(nullptr);
    }
}

void ChatRoomDataManager::readCache() {
    QList<std::shared_ptr<ChatRoom>> listed;
    for (const QString& text : familyIdList()) {
        bool ok = false;
        const qint64 familyId = text.trimmed().toLongLong(&ok);
        if (!ok || familyId <= 0) {
            Log::w(QStringLiteral("ChatRoomDataManager.readCache: skipped ledger id \"%1\"").arg(text));
            continue;
        }
        if (auto room = _make(familyId); room && !listed.contains(room)) {
            room->restartRunState();
            listed.append(std::move(room));
        }
    }
    _setListed(std::move(listed));
    _listLoaded = false;
}

QStringList ChatRoomDataManager::familyIdList() const {
    if (!_cacheBox) {
        return {};
    }
    const StorageValue value = _cacheBox->read(kFamilyIdListKey);
    if (value.isNull()) {
        return {};
    }
    if (const auto text = value.toText()) {
        return text->isEmpty() ? QStringList() : text->split(QLatin1Char(','));
    }
    if (const auto number = value.toInteger()) {
        return {QString::number(*number)};
    }
    Log::e(QStringLiteral("ChatRoomDataManager: %1 is no text, ignored").arg(kFamilyIdListKey));
    return {};
}

void ChatRoomDataManager::setFamilyIdList(const QStringList& ids) {
    if (!_cacheBox) {
        Log::w(QStringLiteral("ChatRoomDataManager.setFamilyIdList: no user's boxes"));
        return;
    }
    startGuarded(_cacheBox->write(kFamilyIdListKey, ids.join(QLatin1Char(','))),
                 QStringLiteral("ChatRoomDataManager.setFamilyIdList"));
}

void ChatRoomDataManager::setFamilies(const std::optional<ImmutableList<FamilyResponseDetail>>& families) {
    QList<std::shared_ptr<ChatRoom>> listed;
    if (families && _valuesBox) {
        const QDateTime now = Clock::instance().now();
        for (const FamilyResponseDetail& detail : *families) {
            auto room = _make(detail.familyId());
            if (!room || listed.contains(room)) {
                continue;
            }
            // The object stays (whoever holds it keeps it); its state of this run starts anew.
            room->restartRunState();
            room->setFamilyDetail(detail);
            room->familyDetailTime = now;
            listed.append(std::move(room));
        }
    }
    QSet<qint64> before;
    for (const auto& room : std::as_const(_listed)) {
        before.insert(room->familyId());
    }
    const bool joining = _listLoaded;
    for (const auto& room : std::as_const(_listed)) {
        if (!listed.contains(room)) {
            // The server no longer lists it for the user: left elsewhere, removed or deleted.
            room->dropDraft();
        }
    }
    _setListed(std::move(listed));
    _listLoaded = _valuesBox != nullptr;
    updateFamilyDataUpdateTime();
    _startFlushCache();
    if (joining) {
        for (const auto& room : std::as_const(_listed)) {
            if (!before.contains(room->familyId())) {
                Q_EMIT joined(room->familyId());
            }
        }
    }
}

void ChatRoomDataManager::updateFamilyDetail(const FamilyResponseDetail& detail) {
    const qint64 familyId = detail.familyId();
    if (familyId < 1) {
        Log::w(QStringLiteral("ChatRoomDataManager.updateFamilyDetail: no ledger %1").arg(familyId));
        return;
    }
    auto room = _make(familyId);
    if (!room) {
        return;
    }
    const bool added = !room->listed();
    if (added) {
        room->restartRunState();
        auto listed = _listed;
        listed.append(room);
        _setListed(std::move(listed));
    }
    room->setFamilyDetail(detail);
    room->familyDetailTime = Clock::instance().now();
    _startFlushCache();
    if (added && _listLoaded) {
        Q_EMIT joined(familyId);
    }
}

void ChatRoomDataManager::unfollowFamily(qint64 familyId) {
    auto listed = _listed;
    listed.removeIf([familyId](const std::shared_ptr<ChatRoom>& room) {
        if (room->familyId() != familyId) {
            return false;
        }
        room->dropDraft();
        return true;
    });
    _setListed(std::move(listed));
    updateFamilyDataUpdateTime();
    _startFlushCache();
}

void ChatRoomDataManager::updateFamilyDataUpdateTime() {
    QStringList ids;
    for (const auto& room : _listed) {
        ids << QString::number(room->familyId());
    }
    setFamilyIdList(ids);
    if (_cacheBox) {
        startGuarded(_cacheBox->write(kFamiliesTimeKey, Clock::instance().now().toMSecsSinceEpoch()),
                     QStringLiteral("ChatRoomDataManager.updateFamilyDataUpdateTime"));
    }
}

// ---- the active ledger ----

std::optional<qint64> ChatRoomDataManager::activeFamilyId() const {
    if (!_cacheBox) {
        return std::nullopt;
    }
    const StorageValue value = _cacheBox->read(kActiveFamilyKey);
    if (value.isNull()) {
        return std::nullopt;
    }
    const auto familyId = toInt(value.toVariant());
    if (!familyId) {
        Log::e(QStringLiteral("ChatRoomDataManager: %1 is no ledger id, ignored").arg(kActiveFamilyKey));
    }
    return familyId;
}

void ChatRoomDataManager::setActiveFamilyId(std::optional<qint64> familyId) {
    Log::d(kActiveFamilyKey + QStringLiteral(": ") + roomManagerOptionalText(activeFamilyId()) +
           QStringLiteral(" <-- ") + roomManagerOptionalText(familyId));
    if (_cacheBox) {
        startGuarded(_cacheBox->write(kActiveFamilyKey, familyId ? StorageValue(*familyId) : StorageValue()),
                     QStringLiteral("ChatRoomDataManager.setActiveFamilyId"));
    }
}

int ChatRoomDataManager::activeFamilyIndex() const {
    const auto familyId = activeFamilyId();
    if (!familyId || *familyId <= 0) {
        return -1;
    }
    for (int i = 0; i < _listed.size(); ++i) {
        if (_listed[i]->familyId() == *familyId) {
            return i;
        }
    }
    return -1;
}

// ---- messages, counters and statistics ----

bool ChatRoomDataManager::hasNewMessage() const {
    return std::any_of(_listed.begin(), _listed.end(),
                       [](const std::shared_ptr<ChatRoom>& room) { return room->hasNewMessage(); });
}

void ChatRoomDataManager::_updateNewMessageFlag() {
    newMessageFlag.set(hasNewMessage());
}

void ChatRoomDataManager::roomCounterReadAll(qint64 msgId, ChatRoom& room) {
    if (room.counterReadAll(msgId) == OperationEnum::changed) {
        _updateNewMessageFlag();
    }
}

void ChatRoomDataManager::updateLastMessageAndCounter(qint64 familyId, ChatRoom* room,
                                                      const std::vector<ChatMessageItem>& messages) {
    if (messages.empty()) {
        return;
    }
    std::shared_ptr<ChatRoom> found;
    if (!room) {
        found = find(familyId);
        room = found.get();
    }
    if (!room) {
        return;
    }
    room->updateLastMessage(messages.back());
    if (room->counterAddMessages(messages) == OperationEnum::changed) {
        _updateNewMessageFlag();
    }
}

bool ChatRoomDataManager::updateStatistics(qint64 familyId, const ChargeOverviewResponseStatistics& statistics,
                                           const std::optional<ChargeOverviewStatisticsMap>& statisticsMap,
                                           ChatRoom* room) {
    std::shared_ptr<ChatRoom> found;
    if (!room) {
        found = find(familyId);
        room = found.get();
    }
    if (!room) {
        return false;
    }
    room->setStatistics(statistics, statisticsMap.value_or(ChargeOverviewStatisticsMap()));
    return true;
}

// ---- members and icons ----

std::optional<FamilyResponseMember> ChatRoomDataManager::findMember(std::optional<qint64> memId) const {
    if (!memId) {
        return std::nullopt;
    }
    for (const auto& room : _listed) {
        const auto detail = room->familyDetail();
        if (!detail) {
            continue;
        }
        const qsizetype index = FamilyResponseDetailExtenstion::indexOfMemberId(*detail, *memId);
        if (index >= 0) {
            return detail->members().at(index);
        }
    }
    return std::nullopt;
}

const ChatRoomInfo* ChatRoomDataManager::roomInfo(std::optional<qint64> familyId) const {
    return find(familyId).get();
}

QString ChatRoomDataManager::getCategoryIconUrl(std::optional<qint64> familyId, std::optional<qint64> iconId,
                                                const std::optional<QString>& categoryKey,
                                                const std::optional<QString>& iconUrl) const {
    const auto isAddress = [](const std::optional<QString>& text) { return text && isUrl(*text); };
    std::optional<QString> result = iconUrl;
    if (familyId && !isAddress(result)) {
        if (const auto room = find(*familyId)) {
            if (const auto category = room->findCategory(categoryKey)) {
                result = category->iconUrl();
            }
        }
    }
    if (!isAddress(result) && _icons) {
        result = _icons->findById(iconId);
    }
    return result.value_or(kDefaultCategoryIcon);
}
