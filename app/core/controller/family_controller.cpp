/*
 * Keeps the user's ledgers in step with the server. The room data manager holds the rooms; queries
 * read them from its cache and give empty answers when there is no manager. Operations send a
 * request, and many then reload the ledger list or one ledger's detail, which updates the manager
 * and emits a change signal. Requests are awaited under a life guard, which ends the coroutine
 * with LifetimeEnded once the controller is gone. The user's own departures are marked before
 * their request, so that they are not told as lost ledgers. init() sets the user, and logout()
 * clears the load state and loss records.
 */
#include "app/core/controller/family_controller.h"

#include "app/core/controller/chat_room_closer.h"
#include "app/core/controller/common_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/network_api/charge/charge_category_api.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/generated/l10n.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/user_profile/user_profile_base.h"

namespace {

// Whole minutes from `since` to now, cut towards zero.
qint64 familyControllerMinutesSince(const QDateTime& since) {
    // The cut decides when a cache goes stale: 5 minutes 59 seconds count as 5, so with a limit of
    // 5 the data stays fresh until 6 full minutes have passed.
    return since.secsTo(Clock::instance().now()) / 60;
}

// False also while there is no global vars object, so a list that loads that early is stored
// without a familiesChanged signal.
bool familyControllerHomeShowed() {
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    return vars != nullptr && vars->appLifeStage() == AppLifeStage::homeShowed;
}

// A total that counts as booked: present and above zero.
bool familyControllerHasAmount(const std::optional<Money>& total) {
    return total && total->signum() > 0;
}

}  // namespace

// Missing API objects are replaced by default ones, so later code dereferences all three without a
// test. The room data manager and the common controller get no default; they may stay null and are
// tested where they are used.
FamilyController::FamilyController(FamilyServices services, QObject* parent)
    : QObject(parent), _services(std::move(services)), _lastLoadTime(QDate(2000, 1, 1), QTime(0, 0)) {
    if (!_services.api) {
        _services.api = std::make_shared<const FamilyApi>();
    }
    if (!_services.categoryApi) {
        _services.categoryApi = std::make_shared<const ChargeCategoryApi>();
    }
    if (!_services.overviewApi) {
        _services.overviewApi = std::make_shared<const ChargeOverviewApi>();
    }
}

FamilyController::~FamilyController() = default;

// The pointer is borrowed from the shared one in _services and may be null. Coroutines here fetch
// it again after an await instead of carrying it across.
ChatRoomDataManager* FamilyController::_manager() const {
    return _services.rooms.get();
}

const FamilyApi& FamilyController::_api() const {
    return *_services.api;
}

void FamilyController::_notifyAll() {
    Q_EMIT familiesChanged();
}

void FamilyController::notifyListeners() {
    _notifyAll();
}

// ---- queries ----

QList<std::shared_ptr<ChatRoom>> FamilyController::families() const {
    ChatRoomDataManager* manager = _manager();
    return manager != nullptr ? manager->listed() : QList<std::shared_ptr<ChatRoom>>();
}

int FamilyController::familyCount() const {
    return int(families().size());
}

// The index must lie in 0 to familyCount() - 1, as QList::at() requires. Nothing is clamped here,
// unlike in activeFamily(), which answers null for an index outside the list.
std::shared_ptr<ChatRoom> FamilyController::operator[](int index) const {
    return families().at(index);
}

std::optional<qint64> FamilyController::activeFamilyId() const {
    const ChatRoomDataManager* manager = _manager();
    return manager != nullptr ? manager->activeFamilyId() : std::nullopt;
}

void FamilyController::setActiveFamilyId(std::optional<qint64> familyId) {
    if (ChatRoomDataManager* manager = _manager()) {
        manager->setActiveFamilyId(familyId);
    }
}

// The return type is a reference, so something has to stand in when there is no manager: one
// static flag, shared by all controllers in that state.
Rx<bool>& FamilyController::newMessageFlag() const {
    static Rx<bool> none{false};
    ChatRoomDataManager* manager = _manager();
    return manager != nullptr ? manager->newMessageFlag : none;
}

std::shared_ptr<ChatRoom> FamilyController::activeFamily() const {
    ChatRoomDataManager* manager = _manager();
    if (manager == nullptr) {
        return nullptr;
    }
    // The index counts within the listed rooms, so it is tested against that same list. A negative
    // index, or one past the end, means no active ledger.
    const int index = manager->activeFamilyIndex();
    const QList<std::shared_ptr<ChatRoom>> rooms = manager->listed();
    return index >= 0 && index < rooms.size() ? rooms.at(index) : nullptr;
}

// Always gives a directory, so callers can chain find() without testing for a manager first; the
// empty one simply finds nothing.
const RoomDirectory& FamilyController::roomDirectory() const {
    // Without a room data manager no ledger has a room.
    class NoRooms : public RoomDirectory {
    public:
        std::shared_ptr<ChatRoom> find(std::optional<qint64>) const override { return nullptr; }
    };
    static const NoRooms none;
    const ChatRoomDataManager* manager = _manager();
    // The cast gives both branches one common type. The manager and NoRooms are different classes,
    // and the conditional would not compile on them directly.
    return manager != nullptr ? static_cast<const RoomDirectory&>(*manager) : none;
}

// Answers from the cached detail and sends no request. A ledger without a listed room, or one
// whose detail has not been loaded, gives none just as an unknown member does.
std::optional<FamilyResponseMember> FamilyController::findFamilyMember(qint64 familyId,
                                                                       std::optional<qint64> memId) const {
    const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId));
    const std::optional<FamilyResponseDetail> detail = room ? room->familyDetail() : std::nullopt;
    return detail ? FamilyResponseDetailExtenstion::findMember(*detail, memId) : std::nullopt;
}

std::optional<FamilyResponseMember> FamilyController::findMember(std::optional<qint64> memId) const {
    ChatRoomDataManager* manager = _manager();
    return manager != nullptr ? manager->findMember(memId) : std::nullopt;
}

// Counts the listed ledgers the user administers at present; who created them is not looked at.
int FamilyController::createFamilyCount() const {
    int count = 0;
    for (const std::shared_ptr<ChatRoom>& room : families()) {
        count += room->userIsAdmin() ? 1 : 0;
    }
    return count;
}

// Finds the root item of the given kind in the cached tree and returns its children, so the root
// itself is not in the list. No room, no tree, no such root and a root without children all give
// the same empty list.
QList<ChargeResponseCategoryItem> FamilyController::getFamilyChargeKindCategories(qint64 familyId,
                                                                                ChargeKind kind) const {
    const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId));
    const std::optional<ChargeResponseCategoryList> tree = room ? room->categories() : std::nullopt;
    if (!tree) {
        return {};
    }
    const std::optional<ChargeResponseCategoryItem> root =
        ChargeResponseCategoryListExtension::getChargeKindCategories(*tree, kind);
    if (!root || !root->children()) {
        return {};
    }
    return QList<ChargeResponseCategoryItem>(root->children()->begin(), root->children()->end());
}

QList<ChargeResponseCategoryItem> FamilyController::getFamilyExpendList(qint64 familyId) const {
    return getFamilyChargeKindCategories(familyId, ChargeKind::expense);
}

QList<ChargeResponseCategoryItem> FamilyController::getFamilyIncomeList(qint64 familyId) const {
    return getFamilyChargeKindCategories(familyId, ChargeKind::income);
}

// The user id alone proves nothing, because init() sets it before the stores are opened. Only when
// the manager reports the same user and holds both boxes is the controller ready for that user.
bool FamilyController::isInited(qint64 userId) const {
    const ChatRoomDataManager* manager = _manager();
    return userId == _userId && manager != nullptr && manager->userId() == userId && manager->valuesBox() &&
           manager->cacheBox();
}

// ---- lifecycle and loading ----

QCoro::Task<FamilyResult<>> FamilyController::init(qint64 userId) {
    _userId = userId;
    // A copy of the shared pointer, so the manager stays alive while its init() is awaited.
    const std::shared_ptr<ChatRoomDataManager> manager = _services.rooms;
    if (!manager) {
        Log::e(QStringLiteral("FamilyController.init: no room data manager"));
        co_return familyRefused(FamilyError::notFound);
    }
    try {
        co_await _life.guard(manager->init(userId));
    } catch (const LifetimeEnded&) {
        // Has to stand before the catch-all, which would otherwise turn the end of the controller
        // into a storeUnreadable answer and let the coroutine run on.
        throw;
    } catch (...) {
        Log::e(QStringLiteral("FamilyController.init: ") + GuardedZone::describe(std::current_exception()));
        co_return familyRefused(FamilyError::storeUnreadable);
    }
    co_return Done{};
}

// Starts writing the cache without waiting for it, then resets what belongs to the user: the load
// flags and the records of lost ledgers. The rooms themselves are not cleared here.
void FamilyController::logout() {
    if (const std::shared_ptr<ChatRoomDataManager> manager = _services.rooms) {
        startGuarded(manager->flushCache(), QStringLiteral("FamilyController.logout"));
    }
    _loading = false;
    _loaded = false;
    _listAgain = false;
    // What was found for this user is not told to the next one.
    _lost.clear();
    _confirming.clear();
    _untoldLosses.clear();
    _answered.clear();
}

// Runs one load at a time. A call made during a load gets the present count at once, even a forced
// one, and so does an unforced call inside the fresh window. The caller that started the load
// receives the result of its first round; later rounds, asked for through _listAgain, do not
// change that answer.
QCoro::Task<FamilyResult<int>> FamilyController::loadRemoteFamilies(bool forced, std::optional<bool> showLoading) {
    Log::d(QStringLiteral("loadRemoteFamilies(forced: ") + (forced ? QStringLiteral("true") : QStringLiteral("false")) +
           QStringLiteral(")..."));
    if (_loading) {
        co_return familyCount();
    }
    // _loaded is tested besides the time because logout() resets the flag but leaves
    // _lastLoadTime. With the time alone, the next user could be answered from the window of the
    // one before.
    if (!forced && _loaded && familyControllerMinutesSince(_lastLoadTime) <= kFamiliesFreshMinutes) {
        co_return familyCount();
    }
    _loading = true;
    // Optional, so that the result can be filled inside the try block and returned after _loading
    // has been reset.
    std::optional<FamilyResult<int>> loaded;
    try {
        loaded.emplace(co_await _loadFamilies(showLoading));
        // The flag is lowered before each round, not after it, so a request raised while that
        // round is waiting for the server starts one more round instead of being wiped out.
        while (_listAgain) {
            // Asked for meanwhile: nobody waits for it, so a failure is announced.
            _listAgain = false;
            const FamilyResult<int> again = co_await _loadFamilies(showLoading);
            if (!again) {
                announceFailure(again.error());
            }
        }
    } catch (const LifetimeEnded&) {
        throw;  // the controller is gone: nothing of it may be touched
    } catch (...) {
        // Without this reset every later call would take the early return above, as if a load were
        // still running.
        _loading = false;
        throw;
    }
    _loading = false;
    co_return std::move(*loaded);
}

// A failed answer returns before _loaded and _lastLoadTime are touched, so it opens no new fresh
// window. On success the list is stored first and announced afterwards, so listeners read the new
// one.
QCoro::Task<FamilyResult<int>> FamilyController::_loadFamilies(std::optional<bool> showLoading) {
    Log::d(QStringLiteral("old family count: ") + QString::number(familyCount()));
    const auto response = co_await _life.guard(_api().myFamily(showLoading));
    if (!response.status() || !response.data()) {
        co_return familyRequestFailed<int>(response);
    }
    // Taken now, not before the call: the user's own leave may have dropped a ledger meanwhile.
    const QList<std::shared_ptr<ChatRoom>> before = families();
    if (ChatRoomDataManager* manager = _manager()) {
        manager->setFamilies(*response.data());
    }
    _loaded = true;
    _lastLoadTime = Clock::instance().now();
    Log::d(QStringLiteral("now family count: ") + QString::number(familyCount()));
    if (familyControllerHomeShowed()) {
        _notifyAll();
    }
    // Gets the old list as an argument because the manager already holds the new one by now.
    _followListChange(before);
    co_return familyCount();
}

// For use after an operation that has already succeeded: a failed reload is announced on its own
// and does not turn the operation's answer into a failure.
QCoro::Task<void> FamilyController::_reloadFamiliesAfter() {
    const FamilyResult<int> loaded = co_await _life.guard(loadRemoteFamilies(true));
    if (!loaded) {
        announceFailure(loaded.error());
    }
}

// The same split for a single ledger: the change has been accepted by the server, so trouble in
// refreshing the detail is announced and not returned.
QCoro::Task<void> FamilyController::_reloadDetailAfter(qint64 familyId) {
    const FamilyResult<std::shared_ptr<ChatRoom>> detail = co_await _life.guard(updateFamilyDetailAsync(familyId));
    if (!detail) {
        announceFailure(detail.error());
    }
}

// Asks the server when forced, when the ledger has no listed room, or when its detail is older
// than the limit; otherwise the cached room is the answer. A success without a listed room at the
// end carries a null pointer, so callers must test the pointer as well as the result.
QCoro::Task<FamilyResult<std::shared_ptr<ChatRoom>>> FamilyController::updateFamilyDetailAsync(qint64 familyId,
                                                                                              bool forced,
                                                                                              int timeOutMinutes) {
    using Answer = FamilyResult<std::shared_ptr<ChatRoom>>;
    const LifeToken life = _life.token();
    const std::shared_ptr<ChatRoom> room = familyId >= 0 ? listedOnly(roomDirectory().find(familyId)) : nullptr;
    const bool stale = room == nullptr || familyControllerMinutesSince(room->familyDetailTime) > timeOutMinutes;
    if (forced || stale) {
        const auto response = co_await life.guard(_api().detail(familyId));
        // Tested ahead of the general failure, which would return without confirming the loss. The
        // response travels along in the failure.
        if (saysFamilyGone(response)) {
            co_await life.guard(_confirmLoss(familyId));
            co_return Answer::failure(Failure<FamilyError>(FamilyError::notFound, response));
        }
        if (!response.status() || !response.data()) {
            co_return familyRequestFailed<std::shared_ptr<ChatRoom>>(response);
        }
        if (ChatRoomDataManager* manager = _manager()) {
            manager->updateFamilyDetail(*response.data());
        }
        // The server gives the user this ledger again (his return often comes on the stream before
        // any list): a loss told before is over, and the next one is news.
        _lost.remove(familyId);
    }
    // Reached on the cached path too, so listeners are told after every successful call, whether
    // or not a request was sent.
    _notifyAll();
    // Looked up again and not taken from `room`, which dates from before the request: it may have
    // been null then, or have left the list since.
    co_return familyId >= 0 ? listedOnly(roomDirectory().find(familyId)) : std::shared_ptr<ChatRoom>();
}

QCoro::Task<FamilyResult<std::optional<ChargeResponseCategoryList>>> FamilyController::getFamilyCategories(
    qint64 familyId, std::shared_ptr<ChatRoom> chatRoom, bool forced, int timeOutMinutes) {
    using Tree = std::optional<ChargeResponseCategoryList>;
    const LifeToken life = _life.token();
    // A room handed in spares the lookup, but it must belong to familyId. A missing or mismatched
    // room gives an empty tree as a success, not a failure. The shared pointer keeps the room
    // alive during the request even if the ledger is dropped meanwhile.
    std::shared_ptr<ChatRoom> room = chatRoom ? chatRoom : (familyId >= 0 ? listedOnly(roomDirectory().find(familyId)) : nullptr);
    if (!room || room->familyId() != familyId) {
        co_return Tree();
    }
    // categoriesLoaded is raised below only when a non-empty tree arrives. Until then a call
    // fetches however recent categoriesTime is, so a failed first fetch does not block the next
    // one; afterwards the age decides.
    const bool fetch = forced || !room->categoriesLoaded ||
                       familyControllerMinutesSince(room->categoriesTime) > timeOutMinutes;
    if (!fetch) {
        co_return room->categories();
    }
    // Set before the request: calls meanwhile find the window fresh, and a failure restarts it too.
    room->categoriesTime = Clock::instance().now();
    const ChargeCategoryApi& api = *_services.categoryApi;
    const auto response = co_await life.guard(api.getFamilyCategories(familyId));
    if (!response.status()) {
        co_return familyRequestFailed<Tree>(response);
    }
    // A successful answer without categories does not wipe the tree at hand: the cached one is
    // kept and returned, and neither the signal nor the event is sent.
    if (response.data() && !response.data()->isEmpty()) {
        const ChargeResponseCategoryList tree(
            [&](ChargeResponseCategoryListBuilder& b) { b.list() = *response.data(); });
        // Stored before the signal and the event go out, so whoever reacts by reading the room
        // finds the new tree.
        room->setCategories(tree);
        room->categoriesLoaded = true;
        Q_EMIT familyChanged(familyId);
        eventBus().fireMessage<XEvent::addCategory>(familyId);
        co_return Tree(tree);
    }
    co_return room->categories();
}

// The answer type of FamilyCategoriesSource has no place for an error, so this overload narrows
// the other one to the root items, or none when the ledger has no room or no tree.
QCoro::Task<std::optional<ImmutableList<ChargeResponseCategoryItem>>> FamilyController::getFamilyCategories(
    qint64 familyId, bool forced) {
    using Tree = std::optional<ChargeResponseCategoryList>;
    // A null room makes the other overload look the ledger up by its id.
    const std::shared_ptr<ChatRoom> noRoom;
    auto fetch = getFamilyCategories(familyId, noRoom, forced, kCategoriesFreshMinutes);
    // A fetch that failed is told, and the tree at hand serves.
    const Tree roots = (co_await _life.guard(std::move(fetch)))
                           .or_else([&](const Failure<FamilyError>& failure) {
                               announceFailure(failure);
                               return FamilyResult<Tree>(cachedCategories(familyId));
                           })
                           .value();
    co_return roots ? roots->list() : std::nullopt;
}

// Sends no request, which lets it stand in after a fetch has failed.
std::optional<ChargeResponseCategoryList> FamilyController::cachedCategories(qint64 familyId) const {
    const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId));
    return room ? room->categories() : std::nullopt;
}

// ---- ledger operations ----

QCoro::Task<FamilyResult<FamilyResponseCreate>> FamilyController::createFamily(
    QString currency, QString familyName, QString name, int timeZone, std::optional<qint64> atId,
    std::optional<QList<qint64>> categoryIds) {
    const LifeToken life = _life.token();
    auto response = co_await life.guard(_api().create(atId, std::move(categoryIds), std::move(currency),
                                                      std::move(familyName), std::move(name), timeZone));
    // Awaited, so the caller resumes only after the reload step. The result is still that of the
    // creation, whatever became of the reload.
    if (response.status()) {
        co_await life.guard(_reloadFamiliesAfter());
    }
    co_return familyDataOf(response);
}

// The common end of the ledger updates: sends the fields as they were put together by the caller,
// and on success has the detail fetched again.
QCoro::Task<FamilyResult<>> FamilyController::_saveFamily(qint64 familyId, FamilyUpdateFields fields,
                                                          bool showLoading) {
    const std::optional<bool> loading = showLoading;
    const auto response = co_await _life.guard(_api().updateFamily(familyId, std::move(fields), loading));
    if (!response.status()) {
        co_return familyRequestFailed(response);
    }
    // Started and not awaited: Done can reach the caller before the cached detail shows the
    // change. The member operations differ here, as they wait for their reload.
    startGuarded(_reloadDetailAfter(familyId), QStringLiteral("FamilyController.updateFamily"));
    co_return Done{};
}

std::optional<FamilyResponseDetail> FamilyController::_cachedDetail(qint64 familyId) const {
    const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId));
    return room ? room->familyDetail() : std::nullopt;
}

QCoro::Task<FamilyResult<>> FamilyController::updateFamily(std::optional<QString> animation,
                                                           std::optional<QString> coverImage, qint64 familyId,
                                                           std::optional<QString> familyName) {
    const std::optional<FamilyResponseDetail> detail = _cachedDetail(familyId);
    FamilyUpdateFields fields;
    fields.familyName = std::move(familyName);
    // The caller has no parameter for the icon, so the cached one is sent along. Without a cached
    // detail it stays unset.
    fields.iconUrl = detail ? detail->iconUrl() : std::nullopt;
    fields.coverImage = std::move(coverImage);
    fields.animation = std::move(animation);
    co_return co_await _saveFamily(familyId, std::move(fields), false);
}

QCoro::Task<FamilyResult<>> FamilyController::updateFamilyCover(std::optional<QString> animation,
                                                                std::optional<QString> coverImage, qint64 familyId) {
    const std::optional<FamilyResponseDetail> detail = _cachedDetail(familyId);
    FamilyUpdateFields fields;
    // Here the name comes from the cache as well, since only the cover and animation are given.
    // The explicit optional gives both branches of the conditional the same type.
    fields.familyName = detail ? std::optional<QString>(detail->familyName()) : std::nullopt;
    fields.iconUrl = detail ? detail->iconUrl() : std::nullopt;
    fields.coverImage = std::move(coverImage);
    fields.animation = std::move(animation);
    co_return co_await _saveFamily(familyId, std::move(fields), false);
}

QCoro::Task<FamilyResult<>> FamilyController::updateFamilyOption(qint64 familyId, FamilyOptions options) {
    FamilyUpdateFields fields;
    // The ledger's own fields go along as cached, so the change touches only the given options.
    if (const std::optional<FamilyResponseDetail> detail = _cachedDetail(familyId)) {
        fields.familyName = detail->familyName();
        fields.iconUrl = detail->iconUrl();
        fields.coverImage = detail->coverImage();
        fields.animation = detail->animation();
    }
    // Options are taken over as given: one left unset is sent on unset and is not filled from the
    // cached detail, unlike the four fields above.
    fields.optionOnlyCreatorInvite = options.optionOnlyCreatorInvite;
    fields.optionForbidMemberEditSetting = options.optionForbidMemberEditSetting;
    fields.optionForbidEditOthersChargeItem = options.optionForbidEditOthersChargeItem;
    fields.statisticsRangeType = options.statisticsRangeType;
    fields.currency = options.currency;
    fields.timeZone = options.timeZone;
    co_return co_await _saveFamily(familyId, std::move(fields), options.showLoading);
}

// The list is a function-local static, so the returned reference stays valid after the call and no
// copy is made.
const QList<StatisticsRangeType>& FamilyController::statisticsRanges() {
    static const QList<StatisticsRangeType> ranges{StatisticsRangeType::day, StatisticsRangeType::month,
                                                   StatisticsRangeType::year, StatisticsRangeType::all};
    return ranges;
}

QCoro::Task<FamilyResult<>> FamilyController::changeStatisticsRangeType(qint64 familyId, StatisticsRangeType range) {
    const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId));
    if (!room) {
        co_return familyRefused(FamilyError::notFound);
    }
    const std::optional<FamilyResponseDetail> detail = room->familyDetail();
    // Without a cached detail the range counts as month. Choosing month then sends no request and
    // answers notChosen, just as choosing the range already set does.
    const StatisticsRangeType current =
        detail ? FamilyResponseDetailExtension::rangeType(*detail) : StatisticsRangeType::month;
    if (range == current) {
        co_return familyRefused(FamilyError::notChosen);
    }
    FamilyOptions change;
    change.statisticsRangeType = range;
    co_return co_await _life.guard(updateFamilyOption(familyId, std::move(change)));
}

// Decides in two steps whether anything has been booked. Cached totals above zero are proof
// enough: income 0 and expense 35.50 give currencyLocked without a request. Cached totals of 0 and
// 0 prove nothing, so the server is asked for all time; if that brings an expense of 1200, the
// answer is currencyLocked too, and with both at zero the change is allowed.
QCoro::Task<FamilyResult<>> FamilyController::canChangeCurrencyType(qint64 familyId) {
    const LifeToken life = _life.token();
    const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId));
    if (!room) {
        co_return familyRefused(FamilyError::notFound);
    }
    std::optional<ChargeOverviewResponseStatistics> statistics = room->statistics();
    const bool cachedBooked = statistics && (familyControllerHasAmount(statistics->inTotalMoney()) ||
                                             familyControllerHasAmount(statistics->outTotalMoney()));
    if (!cachedBooked) {
        // Cached totals of zero may be a range without charges: ask for all time.
        const ChargeOverviewApi& api = *_services.overviewApi;
        const std::optional<QDateTime> noStart;
        const std::optional<QDateTime> noEnd;
        const std::optional<StatisticsFilterData> noFilter;
        const auto response = co_await life.guard(
            api.getStatistics(familyId, StatisticsRangeType::all, noStart, noEnd, noFilter, true));
        if (!response.status()) {
            // Without the totals the question stays open, so this is a failure of its own kind and
            // not a permission to change the currency.
            co_return FamilyResult<>::failure(Failure<FamilyError>(FamilyError::statisticsUnavailable, response));
        }
        // Replaces the cached totals, so the tests below work on one variable for both paths.
        statistics = response.data();
    }
    // The server answered but sent no statistics: that counts as nothing booked.
    if (!statistics) {
        co_return Done{};
    }
    if (familyControllerHasAmount(statistics->inTotalMoney()) || familyControllerHasAmount(statistics->outTotalMoney())) {
        co_return familyRefused(FamilyError::currencyLocked);
    }
    co_return Done{};
}

// Sends the order only: neither a reload nor a change to the listed rooms follows here.
QCoro::Task<FamilyResult<>> FamilyController::familySort(QList<qint64> familyIds) {
    co_return familyAnswerOf(co_await _life.guard(_api().familySort(std::move(familyIds))));
}

QCoro::Task<FamilyResult<>> FamilyController::deleteFamily(qint64 familyId, QString phone, QString verifyCode) {
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(_api().delete_(familyId, std::move(phone), std::move(verifyCode)));
    if (!response.status()) {
        co_return familyRequestFailed(response);
    }
    co_await life.guard(_reloadFamiliesAfter());
    co_return Done{};
}

QCoro::Task<FamilyResult<>> FamilyController::transferFamily(qint64 familyId, qint64 newAdminMemberId, QString phone,
                                                             QString verifyCode) {
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(
        _api().transferFamily(familyId, newAdminMemberId, std::move(phone), std::move(verifyCode)));
    if (!response.status()) {
        co_return familyRequestFailed(response);
    }
    co_await life.guard(_reloadFamiliesAfter());
    co_return Done{};
}

QCoro::Task<FamilyResult<>> FamilyController::familyMemberLeave(qint64 familyId) {
    const LifeToken life = _life.token();
    // Marked before the request, because news of the departure can arrive while the answer is
    // still pending and would then be told as a lost ledger. The mark is kept so that a refused
    // request can take it back.
    const quint64 mark = _markDeparting(familyId);
    auto response = co_await life.guard(_api().memberLeave(familyId));
    if (!response.status()) {
        // Still a member: a removal that follows is news.
        _unmarkDeparting(familyId, mark);
    } else {
        co_await life.guard(_afterOwnLeave(familyId));
    }
    co_return familyAnswerOf(response);
}

// Finishes a departure the server has accepted. A failed list reload is only announced, so the
// steps after it still run and the ledger goes off the list even when no new list arrived.
QCoro::Task<void> FamilyController::_afterOwnLeave(qint64 familyId) {
    const LifeToken life = _life.token();
    co_await life.guard(_reloadFamiliesAfter());
    ChatRoomDataManager* manager = _manager();
    if (manager == nullptr) {
        co_return;
    }
    // An empty active id does not equal any ledger id, so with no ledger active, or another one,
    // just the unfollowing below is done.
    if (manager->activeFamilyId() == familyId) {
        // Its room closes as a deleted ledger's does (its messages written, its screens told).
        _afterFamilyGone(familyId);
        // Otherwise the active id would go on pointing at a ledger the user has left.
        manager->setActiveFamilyId(std::nullopt);
    }
    // Departure: off the list now, stored list too, not left listed until a list loads: a later list without it,
    // or the first of the next start, would tell the user's own leave as a ledger lost.
    manager->unfollowFamily(familyId);
}

QCoro::Task<FamilyResult<>> FamilyController::familyMemberDisbind(qint64 familyId, qint64 memId) {
    const LifeToken life = _life.token();
    std::optional<quint64> mark;
    // Settled before the request, since the room may be off the list by the time the answer comes.
    // If the user's own member is 12, letting go of 12 is handled as leaving the ledger, while
    // letting go of 15 only reloads the list. Without a listed room the member is treated as
    // somebody else's.
    if (const auto room = listedOnly(roomDirectory().find(familyId)); room && room->myMemberId() == memId) {
        mark = _markDeparting(familyId);
    }
    auto response = co_await life.guard(_api().memberDisbind(familyId, memId));
    if (response.status() && mark) {
        // The user's own member let go of: the user left the ledger.
        co_await life.guard(_afterOwnLeave(familyId));
    } else if (response.status()) {
        co_await life.guard(_reloadFamiliesAfter());
    } else if (mark) {
        _unmarkDeparting(familyId, *mark);
    }
    co_return familyAnswerOf(response);
}

// ---- member operations ----

QCoro::Task<FamilyResult<>> FamilyController::memberAdd(qint64 familyId, QString name, FamilyMemberType type,
                                                       QString birthday, std::optional<SelectedFile> icon) {
    const LifeToken life = _life.token();
    auto response = co_await life.guard(
        _api().memberAdd(familyId, std::move(name), type, std::move(birthday), std::move(icon)));
    if (response.status()) {
        // Members are read from the ledger's detail, so reloading that one detail is enough and
        // the whole list is left alone.
        co_await life.guard(_reloadDetailAfter(familyId));
    }
    co_return familyAnswerOf(response);
}

// The request names the member alone; familyId serves only to pick the detail that is reloaded
// afterwards.
QCoro::Task<FamilyResult<>> FamilyController::memberUpdate(qint64 familyId, qint64 memId, QString name,
                                                           FamilyMemberType type, QString birthday,
                                                           std::optional<SelectedFile> icon) {
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(
        _api().memberUpdate(memId, std::move(name), type, std::move(birthday), std::move(icon)));
    if (!response.status()) {
        co_return familyRequestFailed(response);
    }
    co_await life.guard(_reloadDetailAfter(familyId));
    co_return Done{};
}

QCoro::Task<FamilyResult<>> FamilyController::memberDelete(qint64 familyId, qint64 memId, QString validateCode) {
    const LifeToken life = _life.token();
    auto response = co_await life.guard(_api().memberDelete(memId, std::move(validateCode)));
    if (response.status()) {
        co_await life.guard(_reloadDetailAfter(familyId));
    }
    co_return familyAnswerOf(response);
}

// No ledger id is passed in, so no detail is reloaded here, unlike after memberDelete().
QCoro::Task<FamilyResult<>> FamilyController::memberDeleteMany(QList<qint64> memIds) {
    co_return familyAnswerOf(co_await _life.guard(_api().memberDeleteMany(std::move(memIds))));
}

QCoro::Task<FamilyResult<>> FamilyController::memberInvite(qint64 master, std::optional<qint64> target, QString phone,
                                                           std::optional<QString> inviteMsg) {
    co_return familyAnswerOf(
        co_await _life.guard(_api().memberInvite(master, target, std::move(phone), std::move(inviteMsg))));
}

QCoro::Task<FamilyResult<>> FamilyController::memberApply(QString familyCreatorPhone, QString validateCode,
                                                          QString familyName, std::optional<QString> memberName) {
    // The server takes the signed-in user from the API class, never an id handed in here.
    co_return familyAnswerOf(co_await _life.guard(_api().memberApply(
        std::move(familyCreatorPhone), std::move(validateCode), std::move(familyName), std::move(memberName))));
}

QCoro::Task<FamilyResult<FamilyResponseJoinMemberList>> FamilyController::getJoinFamilyMemList(
    QString familyCreatorPhone, QString validateCode, QString familyName) {
    const auto response = co_await _life.guard(
        _api().getJoinFamilyMemList(std::move(familyCreatorPhone), std::move(validateCode), std::move(familyName)));
    // Only the status decides about failure. An answer without data is valid here, whereas
    // _loadFamilies() refuses one.
    if (!response.status()) {
        co_return familyRequestFailed<FamilyResponseJoinMemberList>(response);
    }
    // The server took the code and listed no members: the user names the member to become.
    co_return response.data().value_or(FamilyResponseJoinMemberList([](FamilyResponseJoinMemberListBuilder& b) {
        b.usedNames() = ImmutableList<QString>();
        b.notUsedNames() = ImmutableList<QString>();
    }));
}

QCoro::Task<FamilyResult<ImmutableList<FamilyResponseMemberInvitedRecord>>> FamilyController::familyInvitedRecord(
    qint64 familyId) {
    co_return familyDataOf(co_await _life.guard(_api().familyInvitedRecord(familyId)));
}

QCoro::Task<FamilyResult<FamilyResponseSettingResouces>> FamilyController::getFamilySettingResources() {
    co_return familyDataOf(co_await _life.guard(_api().getFamilySettingResources()));
}

// ---- chat background ----

QCoro::Task<ChatBackgroundResult> FamilyController::changeChatBackground(qint64 familyId, SelectedFile picked) {
    const LifeToken life = _life.token();
    // A borrowed pointer: it is tested and used before the await and not touched after it.
    CommonController* common = _services.common;
    if (common == nullptr) {
        Log::e(QStringLiteral("changeChatBackground: no common controller"));
        co_return ChatBackgroundResult::failure(FamilyError::notFound);
    }
    // `picked` is a by-value parameter and so lives in the coroutine's frame, where it outlasts
    // the upload that reads it.
    auto upload = common->imageUpload(picked);
    const UploadResult uploaded = co_await life.guard(std::move(upload));
    if (!uploaded) {
        // The upload's own error is passed on inside the failure, so the caller can tell it from
        // an error of the ledger.
        co_return ChatBackgroundResult::failure(ChatBackgroundFailure(uploaded.error()));
    }
    // An upload that succeeded without an address leaves nothing to set, so it counts as a failed
    // request.
    if (!uploaded->url) {
        co_return ChatBackgroundResult::failure(FamilyError::requestFailed);
    }
    // Departure: a failure without the ledger's room, not success: nothing would hold the address, and success
    // would tell the user the background was set.
    const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId));
    if (!room) {
        co_return ChatBackgroundResult::failure(FamilyError::notFound);
    }
    room->setChatBackground(*uploaded->url);
    _notifyAll();
    co_return Done{};
}

// Clears the background on the cached room without a request. It emits familiesChanged and returns
// true even when the ledger has no listed room, so the result does not tell whether anything was
// cleared.
bool FamilyController::clearChatBackground(qint64 familyId) {
    if (const std::shared_ptr<ChatRoom> room = listedOnly(roomDirectory().find(familyId))) {
        room->setChatBackground(std::nullopt);
    }
    _notifyAll();
    return true;
}
