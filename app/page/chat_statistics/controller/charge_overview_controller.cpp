/*
 * Holds the totals, charts and charge list of one ledger for the shown date range and filter, and
 * loads, pages and exports them. displayDate rewrites the start, end and text of the range, and
 * later requests read those. loadRemote asks for the totals, the list and the charts in turn, as
 * the current tab needs them. Generation counters drop an answer once a newer request has replaced
 * it. List answers go through _takeWindow, which merges them with changes followed while the
 * request was out. Call initParams or displayDate before loading, since the constructor sets both
 * ends of the range to the current moment.
 */
#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/controller/statistics_sheets.h"
#include "app/page/chat_statistics/tables/charge_overview_csv.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"


#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace {

// Without a chat controller there is no room controller, so roomController may be null for the
// controller's whole life.
std::shared_ptr<ChatRoomController> overviewRoomController(ChatController* chat, qint64 familyId) {
    return chat != nullptr ? chat->getChatRoomController(familyId) : nullptr;
}

// `value` moved by whole calendar days at the same time of day, in its own zone.
QDateTime overviewShiftDays(const QDateTime& value, qint64 days) {
    // Only the date part is replaced. Adding 86400 seconds per day instead would move the time of
    // day by an hour across a daylight saving change.
    QDateTime out = value;
    out.setDate(value.date().addDays(days));
    return out;
}

// A missing end gives empty text, so a custom range without a start reads as a dash followed by
// the end date.
QString overviewDayText(const std::optional<QDateTime>& value) {
    return value ? DateTimeUtil::formatYearMonthDay(*value) : QString();
}
}  // namespace

// Absent and unparsable text both come back as nullopt, so displayDate never stores an invalid
// QDateTime as an end of the range.
std::optional<QDateTime> ChargeOverviewController::readServerDate(const std::optional<QString>& text) {
    if (!text) {
        return std::nullopt;
    }
    const QDateTime value = toDateTime(*text);
    return value.isValid() ? std::optional<QDateTime>(value) : std::nullopt;
}

// The pointer may be null, which is logged here. clickAddCharge and onStatisticsFilterDialog then
// return without opening anything.
StatisticsSheets* StatisticsSheets::current() {
    auto* sheets = ServiceRegistry::instance().find<StatisticsSheets>();
    if (sheets == nullptr) {
        Log::w(QStringLiteral("StatisticsSheets: none registered"));
    }
    return sheets;
}

// Shorthand for a controller with default Options; all the set-up happens in the constructor it
// delegates to.
ChargeOverviewController::ChargeOverviewController(FamilyController* families, ChatController* chat, qint64 familyId,
                                                   std::shared_ptr<ChatRoom> room, SetState onSetState)
    : ChargeOverviewController(families, chat, familyId, std::move(room), std::move(onSetState), Options{}) {}

// familyMembers is filled from the member chatRoom, because the parameter room has been moved from
// by then. Members are initialised in the order the class declares them, so chatRoom has to stay
// declared ahead of familyMembers.
ChargeOverviewController::ChargeOverviewController(FamilyController* families, ChatController* chat, qint64 familyId,
                                                   std::shared_ptr<ChatRoom> room, SetState onSetState,
                                                   Options options)
    : familyId(familyId),
      status(options.status),
      tabIndex(std::move(options.tabIndex)),
      familyController(families),
      chatRoom(std::move(room)),
      roomController(overviewRoomController(chat, familyId)),
      familyMembers(chatRoom != nullptr ? chatRoom->totalMembers() : QList<FamilyResponseMember>()),
      statisticsRangeTypes(std::move(options.statisticsRangeTypes)),
      maxRangeDays(options.maxRangeDays),
      pageSize(options.pageSize),
      descSorted(options.descSorted),
      _onSetState(std::move(onSetState)) {
    if (chatRoom == nullptr) {
        Log::w(QStringLiteral("ChargeOverviewController: no room for ledger %1").arg(familyId));
    }
    // The clock is read once, so the current date, both ends of the range and its month text all
    // describe the same moment even if midnight or a month's end passes during construction.
    const QDateTime now = Clock::instance().now();
    currentDate.set(now);
    dateRangeStart.set(now);
    dateRangeEnd.set(now);
    dateRange.set(DateTimeUtil::formatYearMonth(now));

    // Comes last, so that following the room starts with the date fields already filled.
    _followRoom();
}

ChargeOverviewController::~ChargeOverviewController() {
    onClose();
}

// Also run by the destructor, so a second call must do no harm: both subscription lists are
// cleared after their entries are released, and setting the two flags again changes nothing.
void ChargeOverviewController::onClose() {
    for (const QMetaObject::Connection& connection : _subscriptions) {
        disconnect(connection);
    }
    _subscriptions.clear();
    for (EventSubscription& subscription : _events) {
        subscription.cancel();
    }
    _events.clear();
    _totalsPending = true;  // nothing more is started
    _closed = true;         // nor a reading already asked for
}

// When a callback was given, it receives fn and is responsible for running it; fn is not run here
// as well. Without a callback fn runs directly, and an empty fn is skipped.
void ChargeOverviewController::setState(const std::function<void()>& fn) {
    if (_onSetState) {
        _onSetState(fn);
    } else if (fn) {
        fn();
    }
}

QString ChargeOverviewController::familyName() const {
    return chatRoom != nullptr ? chatRoom->familyName() : QString();
}

int ChargeOverviewController::timeZoneHours(const QDateTime& now) {
    return now.offsetFromUtc() / 3600;  // integer division cuts toward zero: -3:30 sends -3
}

// ---- range ----

void ChargeOverviewController::initParams(std::optional<QDateTime> currentDate, std::optional<QString> dateRange,
                                          std::optional<StatisticsRangeType> rangeType,
                                          std::optional<StatisticsFilterData> filter) {
    // Each absent argument leaves the present value alone. The parameters hide the members of the
    // same name, hence the explicit this.
    if (filter) {
        this->filter = std::move(filter);
    }
    if (currentDate) {
        this->currentDate = *currentDate;
    }
    if (rangeType) {
        this->rangeType = *rangeType;
    }
    if (dateRange) {
        this->dateRange = *dateRange;
        // Only a text with a dash can name two ends. A missing part reads as empty, and the ends
        // are replaced only when both parse. The parsed ends last only for a custom range, because
        // displayDate computes them afresh for the other range types.
        if (dateRange->contains(QLatin1Char('-'))) {
            const QStringList parts = dateRange->split(QLatin1Char('-'));
            const QDateTime start = toDateTime(parts.value(0));
            const QDateTime end = toDateTime(parts.value(1));
            if (start.isValid() && end.isValid()) {
                dateRangeStart = start;
                dateRangeEnd = end;
            }
        }
    }
    // Must follow the assignments above: it switches on the range type and derives the ends and
    // the text from the date just stored.
    displayDate(StatisticsPageOperateType::none);
}

// Moves the range one step forward or back, or just recomputes it for an operation that is neither
// next nor previous. The result is the text to show, while the ends used by requests are stored on
// the way. Custom and all ranges ignore the step.
QString ChargeOverviewController::displayDate(StatisticsPageOperateType operation) {
    const int step = operation == StatisticsPageOperateType::next       ? 1
                     : operation == StatisticsPageOperateType::previous ? -1
                                                                        : 0;
    QDateTime date = currentDate();
    switch (rangeType()) {
    case StatisticsRangeType::day: {
        date = overviewShiftDays(date, step);
        return _showRange(date, date, date, DateTimeUtil::formatYearMonthDay(date));
    }
    case StatisticsRangeType::week: {
        // The step is 1, -1 or 0, so the date moves a whole week or stays. Monday and Sunday are
        // then taken from the moved date, which keeps its weekday.
        date = overviewShiftDays(date, 7 * step);
        const QDateTime monday = DateTimeUtil::mondayOfWeek(date);
        const QDateTime sunday = DateTimeUtil::sundayOfWeek(date);
        // The year is the current date's, also when the week began in the year before.
        return _showRange(date, monday, sunday,
                          QString::number(date.date().year()) + QLatin1Char(' ') +
                              DateTimeUtil::formatMMDDDate(monday) + QLatin1Char('-') +
                              DateTimeUtil::formatMMDDDate(sunday));
    }
    case StatisticsRangeType::month: {
        if (step != 0) {
            date = step > 0 ? DateTimeUtil::nextMonth(date) : DateTimeUtil::prevMonth(date);
        }
        return _showRange(date, DateTimeUtil::monthFirstDay(date), DateTimeUtil::monthLastDay(date),
                          DateTimeUtil::formatYearMonth(date));
    }
    case StatisticsRangeType::year: {
        if (step != 0) {
            date = step > 0 ? DateTimeUtil::nextYear(date) : DateTimeUtil::prevYear(date);
        }
        const int year = date.date().year();
        return _showRange(date, DateTimeUtil::yearFirstDay(year), DateTimeUtil::yearLastDay(year),
                          QString::number(year));
    }
    case StatisticsRangeType::custom: {
        const QString start = overviewDayText(dateRangeStart());
        const QString end = overviewDayText(dateRangeEnd());
        // The stored text joins the dates with a bare dash, which initParams can split again; the
        // returned text has spaces around the dash for display.
        dateRange = start + QLatin1Char('-') + end;
        return start + QStringLiteral(" - ") + end;
    }
    case StatisticsRangeType::all:
        break;
    }
    // The range "all" has no ends of its own and borrows them from the loaded totals. Until totals
    // are there both ends become null and the text is only the dash, so displayDate has to run
    // again once they arrive for the dates to appear.
    const auto& totals = statistics();
    const std::optional<QString> first = totals ? totals->itemDateRangeStart() : std::nullopt;
    const std::optional<QString> last = totals ? totals->itemDateRangeEnd() : std::nullopt;
    dateRangeStart = readServerDate(first);
    dateRangeEnd = readServerDate(last);
    dateRange = first.value_or(QString()) + QLatin1Char('-') + last.value_or(QString());
    return first.value_or(QString()) + QStringLiteral(" - ") + last.value_or(QString());
}

// Stores the four values together, so the stepping date, both ends and the text cannot describe
// different ranges.
QString ChargeOverviewController::_showRange(const QDateTime& date, const QDateTime& start, const QDateTime& end,
                                             const QString& text) {
    currentDate = date;
    dateRangeStart = start;
    dateRangeEnd = end;
    dateRange = text;
    return text;
}

bool ChargeOverviewController::applyCustomRange(const std::optional<QDateTime>& start,
                                                const std::optional<QDateTime>& end) {
    if (!end) {
        // Nothing is taken: the range, its type and what was loaded for it stay together.
        return false;
    }
    // The type is set before displayDate runs, because that call branches on it and would
    // otherwise overwrite the chosen ends. A missing start is accepted; only a missing end is
    // refused.
    rangeType = StatisticsRangeType::custom;
    dateRangeStart = start;
    dateRangeEnd = end;
    // The date the other range types step from stays where it was.
    displayDate(StatisticsPageOperateType::none);
    return true;
}

// ---- loading ----

namespace {

// A call's figures, or why there are none.
template <typename T>
OverviewResult<T> overviewResultOf(const ApiResponse<T>& response) {
    // The status is checked before the data, so a refused call counts as requestFailed even if it
    // carries data. The distinction matters to callers: loadRemote signals statisticsFailed for
    // requestFailed but not for noData.
    if (!response.status()) {
        return OverviewResult<T>::failure(Failure<OverviewError>(OverviewError::requestFailed, response));
    }
    if (!response.data()) {
        return OverviewResult<T>::failure(Failure<OverviewError>(OverviewError::noData, response));
    }
    return *response.data();
}

}  // namespace

QCoro::Task<OverviewResult<ChargeOverviewResponseStatistics>> ChargeOverviewController::getStatistics(
    qint64 familyId, StatisticsRangeType rangeType) {
    // The request is made of the range and filter now; nothing of the controller is read after it.
    auto request = _api.getStatistics(familyId, rangeType, dateRangeStart(), dateRangeEnd(), filter());
    co_return overviewResultOf(co_await std::move(request));
}

QCoro::Task<OverviewResult<ChargeOverviewResponseCharts>> ChargeOverviewController::getCharts(
    qint64 familyId, StatisticsRangeType rangeType) {
    // The statistics screen waits on its charts under the loading overlay.
    return _chartsOf(familyId, rangeType, true);
}

// The time zone is sent as whole hours of the offset in force now, not of the offset at the dates
// in the range.
QCoro::Task<OverviewResult<ChargeOverviewResponseCharts>> ChargeOverviewController::_chartsOf(
    qint64 familyId, StatisticsRangeType rangeType, bool overlay) {
    auto request = _api.getCharts(dateRangeStart(), dateRangeEnd(), familyId, filter(), rangeType,
                                  timeZoneHours(Clock::instance().now()), overlay);
    co_return overviewResultOf(co_await std::move(request));
}

// A text key for what the totals depend on: range type, dates and filter. _askTotals compares two
// such keys to tell whether the totals on screen belong to the range now asked for.
QString ChargeOverviewController::_statisticsQuery() const {
    const auto& shown = filter();
    return QString::number(ChargeOverviewApi::dateRangeType(rangeType())) + QLatin1Char(' ') +
           ChargeOverviewApi::dateRange(dateRangeStart(), dateRangeEnd()) + QLatin1Char(' ') +
           (shown ? QString::fromStdString(StatisticsFilterDataExtension::toServerMap(*shown).dump()) : QString());
}

QCoro::Task<std::optional<Failure<OverviewError>>> ChargeOverviewController::_askTotals() {
    const LifeToken life = _life.token();
    const quint64 asked = ++_statisticsGeneration;
    // The key is taken before waiting, since the range or filter may change while the request is
    // out and the answer belongs to the old values.
    const QString query = _statisticsQuery();
    const auto answer = co_await life.guard(getStatistics(familyId, rangeType()));
    if (asked != _statisticsGeneration) {
        co_return std::nullopt;  // a newer ask stands for this one
    }
    if (answer) {
        statistics = *answer;
        _statisticsAsked = query;
        _totalsMissed = false;
        co_return std::nullopt;
    }
    // A failure with an unchanged key keeps the earlier totals, which still fit the range shown;
    // only the missed flag records that they were not renewed.
    _totalsMissed = true;
    if (_statisticsAsked != query) {
        // Departure: totals of another range or filter go when the new ones fail, not stay: shown
        // under the new range they would read as its own.
        statistics = std::nullopt;
    }
    co_return answer.error();
}

RefreshResult ChargeOverviewController::chartsRefreshResult(const OverviewResult<ChargeOverviewResponseCharts>& answer) {
    if (answer) {
        return RefreshResult::success;
    }
    return answer.error().reason() == OverviewError::noData ? RefreshResult::empty : RefreshResult::failed;
}

QCoro::Task<ApiResponse<ImmutableList<ChatResponseSend>>> ChargeOverviewController::_listPage(
    qint64 familyId, StatisticsRangeType rangeType, ListWindow window) {
    // The list's pages load under the loading overlay.
    return _api.list(dateRangeStart(), dateRangeEnd(), familyId, filter(), window.page, rangeType, window.size, status,
                     true);
}

// Without force, only what is missing is loaded. With force, the list and charts are dropped first
// and all parts the tab needs are asked for again. The parts run one after another, and the
// generation is compared after each wait, so an overtaken load neither reports a result nor starts
// its next part.
QCoro::Task<void> ChargeOverviewController::loadRemote(bool forced) {
    const LifeToken life = _life.token();
    const quint64 generation = ++_remoteGeneration;

    refreshResult = RefreshResult::loading;
    if (forced) {
        _forgetList();
        charts = std::nullopt;
    }
    if (!statistics() || forced) {
        const auto failed = co_await life.guard(_askTotals());
        if (generation != _remoteGeneration) {
            co_return;  // the newer load reports for both
        }
        // The list and the charts decide how the load went; the failure is told all the same.
        if (failed && failed->reason() == OverviewError::requestFailed) {
            Q_EMIT statisticsFailed(*failed);
        }
    }
    // A controller without a tab index loads both the list and the charts. With one, tab 0 loads
    // the list and tabs 1 and 2 load the charts.
    if (!tabIndex || tabIndex() == 0) {
        if (!chargeList || chargeList->empty() || forced) {
            const RefreshResult result = co_await life.guard(loadListFirstPage(familyId, rangeType()));
            if (generation != _remoteGeneration) {
                co_return;
            }
            _refreshEnded(result);
        }
    }
    if (!tabIndex || tabIndex() == 1 || tabIndex() == 2) {
        const auto answer = co_await life.guard(loadChartsData(forced));
        if (generation != _remoteGeneration) {
            co_return;
        }
        _refreshEnded(answer ? chartsRefreshResult(*answer) : RefreshResult::empty);
    }
    // Still loading here means that no part had to be fetched, for example on tab 0 with a filled
    // list and no force. Without this the state would stay at loading.
    if (refreshResult() == RefreshResult::loading) {
        refreshResult = RefreshResult::success;
    }
    Q_EMIT operationStream(OperationEnum::loadRemote);
}

void ChargeOverviewController::_refreshEnded(RefreshResult result) {
    refreshResult = result;
    Q_EMIT refreshFinished(toIndicatorResult(result));
}

// Null means that charts were already held and nothing was asked. An overtaken answer is still
// returned to its caller but not stored, and a failed one leaves the stored charts as they were.
QCoro::Task<std::optional<OverviewResult<ChargeOverviewResponseCharts>>> ChargeOverviewController::loadChartsData(
    bool forced) {
    if (charts() && !forced) {
        co_return std::nullopt;
    }
    const LifeToken life = _life.token();
    const quint64 asked = ++_chartsGeneration;
    auto answer = co_await life.guard(getCharts(familyId, rangeType()));
    if (asked == _chartsGeneration && answer) {
        charts = *answer;
    }
    co_return answer;
}

QCoro::Task<RefreshResult> ChargeOverviewController::loadListFirstPage(qint64 familyId,
                                                                       StatisticsRangeType rangeType) {
    const LifeToken life = _life.token();
    // Raising the list generation also cuts off any next page under way: _loadListNextPage sees
    // the changed number and returns unknown without merging its rows into the new list.
    const quint64 asked = ++_listGeneration;
    _forgetList();
    // Read before the request goes out. Changes followed with a higher number may be unknown to
    // the server's answer, and _takeWindow gives them precedence over it.
    const quint64 askedAt = _followSeq;
    const auto answer = co_await life.guard(_listPage(familyId, rangeType, {1, pageSize}));
    if (asked != _listGeneration) {
        co_return RefreshResult::unknown;
    }
    if (answer.status()) {
        _lastListPage = answer.page();
        _takeWindow(_messagesOf(answer), true, _answersToEnd(answer, pageSize), askedAt);
    }
    co_return toRefreshResult(answer);
}

// Empties the list but keeps it present if it was present. The page count, edge and completeness
// go with it, since a leftover edge would make rows of the next answer look already taken in.
void ChargeOverviewController::_forgetList() {
    if (chargeList) {
        chargeList->clear();
    }
    currentPage = 1;
    _lastListPage.reset();
    _edge.reset();
    _listWhole = false;
}

// Picks a page that overlaps the last held row and still brings a full page of new ones. With 20
// held and a page size of 10, size 15 is the first that fits: 19 % 15 = 4 is below 5, giving page
// 2, rows 15 to 29 counted from 0. That contains row 19 and the ten after it. The overlap lets the
// caller notice that the server's list has moved.
ChargeOverviewController::ListWindow ChargeOverviewController::nextWindow(qint64 held, qint64 pageSize) {
    pageSize = std::max<qint64>(pageSize, 1);
    if (held <= 0) {
        return {1, pageSize};
    }
    for (qint64 size = pageSize + 1; size <= kLargestPage; ++size) {
        // The page of this size that holds the row at `held - 1` ends at least `pageSize` rows after it.
        if ((held - 1) % size < size - pageSize) {
            return {(held - 1) / size + 1, size};
        }
    }
    // No size up to kLargestPage fits, so plain paging is used. With 40 held and a page size of 20
    // this is page 3, which starts right after the held rows without an overlap.
    return {held / pageSize + 1, pageSize};
}

// The count is of the server's records, not of the rows made from them. Records that _messagesOf
// skips therefore do not make a full page look short and end the list early.
bool ChargeOverviewController::_answersToEnd(const ApiResponse<ImmutableList<ChatResponseSend>>& answer,
                                             qint64 size) {
    // Without page information a page cannot be told from the last one: the list ends with it.
    const auto& page = answer.page();
    return !page || page->pageNum >= page->pages || (answer.data() ? answer.data()->size() : 0) < size;
}

QCoro::Task<RefreshResult> ChargeOverviewController::_loadListNextPage(qint64 familyId,
                                                                       StatisticsRangeType rangeType) {
    const LifeToken life = _life.token();
    // The generation is read, not raised: only a new first page overtakes this load, and another
    // next page does not.
    const quint64 asked = _listGeneration;
    // Departure: the page holding the last charge taken in and a page after it, merged by identity,
    // not page `currentPage + 1`: the server's pages move as charges go or come, and one was skipped.
    qint64 held = _heldUpToEdge();
    // Each pass either finishes or asks again from a corrected position. The limit keeps a list
    // that changes with every request from holding the loop forever.
    for (int step = 0; step < kMostListSteps; ++step) {
        const ListWindow window = nextWindow(held, pageSize);
        const quint64 askedAt = _followSeq;
        const auto answer = co_await life.guard(_listPage(familyId, rangeType, window));
        if (asked != _listGeneration) {
            co_return RefreshResult::unknown;  // a first page of another range came meanwhile
        }
        if (!answer.status()) {
            co_return toRefreshResult(answer, true);
        }
        const std::vector<ChatMessageItem> rows = _messagesOf(answer);
        const qint64 start = (window.page - 1) * window.size;
        if (start > 0 && (rows.empty() || (_edge && compareDesc(rows.front(), *_edge) > 0))) {
            // The page begins after the last charge taken in: charges before it went without this
            // list hearing of it yet, and the server's list moved up. The page before it, then.
            const auto& page = answer.page();
            // The next window is chosen to contain the row just before this page. After an empty
            // page the server's total can be lower still: with a start of 60 and a total of 38 the
            // search goes straight to 38 instead of stepping back page by page.
            held = rows.empty() && page ? std::min(start, page->total) : start;
            continue;
        }
        const bool toEnd = _answersToEnd(answer, window.size);
        _lastListPage = answer.page();
        const int fresh = _takeWindow(rows, start == 0, toEnd, askedAt);
        // currentPage counts the answers that brought rows beyond the former edge. It is not a
        // server page number; loadRemainingPages uses it to see progress.
        if (fresh > 0) {
            ++currentPage;
        }
        if (toEnd) {
            co_return RefreshResult::noMore;
        }
        if (fresh > 0) {
            co_return RefreshResult::success;
        }
        // Every charge of the page stood before the last one taken in (charges came before it
        // without this list hearing of it yet): on from the page's end.
        held = _heldUpToEdge();
    }
    Log::w(QStringLiteral("ChargeOverviewController: the server's list kept moving under the next page"));
    co_return RefreshResult::failed;
}

// Loads one further stretch of the list for the footer. A failed page leaves the rows already held
// in place, so the same call can be repeated.
QCoro::Task<void> ChargeOverviewController::loadMoreData() {
    const LifeToken life = _life.token();
    refreshResult = RefreshResult::loading;
    const RefreshResult result = co_await life.guard(_loadListNextPage(familyId, rangeType()));
    if (result == RefreshResult::unknown) {
        // Overtaken: the footer stops; the first page that replaced the list reports the result.
        Q_EMIT loadMoreFinished(IndicatorResult::none);
        co_return;
    }
    refreshResult = result;
    Q_EMIT loadMoreFinished(toIndicatorResult(result));
    Q_EMIT operationStream(OperationEnum::loadRemote);
}

bool ChargeOverviewController::listComplete() const {
    return chargeList.has_value() && _listWhole;
}

// The total comes from the last list answer that was taken in, so it may lag behind the rows held.
// It is null before the first page and whenever that answer had no page information.
std::optional<qint64> ChargeOverviewController::listTotal() const {
    return _lastListPage ? std::optional<qint64>(_lastListPage->total) : std::nullopt;
}

// With 40 rows loaded of 95 the text ends in "40 of 95 charges", and in "40 of ? charges" when the
// total is unknown.
QString ListShortfall::text() const {
    return QStringLiteral("%1: %2 of %3 charges")
        .arg(enumName(reason))
        .arg(loaded)
        .arg(total ? QString::number(*total) : QStringLiteral("?"));
}

QCoro::Task<ListLoadResult> ChargeOverviewController::loadRemainingPages() {
    const LifeToken life = _life.token();
    const auto shortfall = [this](ListShortfallReason reason) {
        return ListLoadResult::failure(
            ListShortfall{reason, chargeList ? qint64(chargeList->size()) : 0, listTotal()});
    };
    // An absent list skips the loop and ends as pageFailed with 0 loaded, because there is no
    // first page to continue from.
    while (chargeList && !listComplete()) {
        const qint64 before = currentPage;
        const RefreshResult result = co_await life.guard(_loadListNextPage(familyId, rangeType()));
        if (result == RefreshResult::unknown) {
            // The list now belongs to the newer first page, however far that one got.
            co_return shortfall(ListShortfallReason::overtaken);
        }
        // No progress also ends the loop, or it could ask forever. That need not be a failure: a
        // last page without new rows leaves the count alone but completes the list, which the
        // check below the loop reports as done.
        if (result == RefreshResult::failed || currentPage == before) {
            break;
        }
    }
    if (listComplete()) {
        co_return Done{};
    }
    co_return shortfall(ListShortfallReason::pageFailed);
}

// Prepares the data for exportCsv: charts if wanted, then a first page if the list is absent, then
// the rest of the list. Missing charts do not fail it, whereas an incomplete list does.
QCoro::Task<ListLoadResult> ChargeOverviewController::loadForExport(bool withCharts) {
    const LifeToken life = _life.token();
    if (withCharts) {
        const auto answer = co_await life.guard(loadChartsData(false));
        if (answer && !*answer) {
            // The list is what the export is about; the file goes out with empty chart tables.
            Log::w(QStringLiteral("loadForExport: no charts (%1)").arg(enumName(answer->error().reason())));
        }
    }
    if (!chargeList) {
        // The first page failed before: without it there is nothing to go on from. Its failure
        // leaves the list absent, which the rest below reports.
        const RefreshResult first = co_await life.guard(loadListFirstPage(familyId, rangeType()));
        Log::d(QStringLiteral("loadForExport: first page ") + enumName(first));
    }
    co_return co_await life.guard(loadRemainingPages());
}

// Writes what is held at the moment of the call and requests nothing itself. Run loadForExport
// first when the file must contain the whole list; an absent list is exported as an empty one.
QCoro::Task<Expected<Done, CsvExportError>> ChargeOverviewController::exportCsv(bool withCharts) {
    const auto& shown = filter();
    ChargeOverviewCsv::Source source{
        familyName(),
        dateRange(),
        shown ? std::optional<QString>(StatisticsFilterDataExtension::toText(*shown, chatRoom.get())) : std::nullopt,
        charts(),
        chargeList.value_or(ChatMessages{}),
        chatRoom.get(),
    };
    return ChargeOverviewCsv::exportCsv(std::move(source), withCharts);
}

// Turns records into messages in the server's order, which _takeWindow relies on when it reads the
// first and last row as the bounds of the answer. The result can be shorter than the answer, since
// records that give no message are left out.
std::vector<ChatMessageItem> ChargeOverviewController::_messagesOf(
    const ApiResponse<ImmutableList<ChatResponseSend>>& answer) const {
    std::vector<ChatMessageItem> rows;
    if (!answer.data()) {
        return rows;
    }
    rows.reserve(std::size_t(answer.data()->size()));
    for (const ChatResponseSend& record : *answer.data()) {
        if (auto message = ChatResponseSendExtension::toChatMessageItem(record, chatRoom.get())) {
            rows.push_back(std::move(*message));
        } else {
            Log::d(QStringLiteral("ChargeOverviewController: skipped ") + record.toString());
        }
    }
    return rows;
}

// The number of rows known to stand at or before the edge, used as the position to page on from.
// Listed rows beyond the edge are not counted, as the server rows between them and the edge may
// not have been loaded.
qint64 ChargeOverviewController::_heldUpToEdge() const {
    if (!chargeList) {
        return 0;
    }
    if (_listWhole) {
        return qint64(chargeList->size());
    }
    if (!_edge) {
        return 0;
    }
    return std::count_if(chargeList->begin(), chargeList->end(),
                         [this](const ChatMessageItem& listed) { return compareDesc(listed, *_edge) <= 0; });
}

// Whether a message's place falls in the stretch the list already covers. A message sorting after
// the edge of an incomplete list belongs to a part not yet loaded.
bool ChargeOverviewController::_reaches(const ChatMessageItem& message) const {
    return chargeList.has_value() && (_listWhole || (_edge && compareDesc(message, *_edge) <= 0));
}

// Null when the charge had no followed change, or only one that was numbered before the request
// and may thus be overruled by its answer.
const ChargeOverviewController::FollowedCharge* ChargeOverviewController::_followedSince(const QString& guid,
                                                                                       quint64 askedAt) const {
    const auto followed = _followed.constFind(guid);
    return followed != _followed.constEnd() && followed->seq > askedAt ? &*followed : nullptr;
}

// Merges one answer into the list and returns how many of its rows lie beyond the previous edge.
// fromStart and toEnd say that the answer touches that end of the server's list, so its stretch is
// open on that side. Both together make the answer stand for the whole list, and an empty one then
// removes every row without a newer followed change.
int ChargeOverviewController::_takeWindow(const std::vector<ChatMessageItem>& rows, bool fromStart, bool toEnd,
                                          quint64 askedAt) {
    if (!chargeList) {
        chargeList.emplace();
    }
    const std::optional<ChatMessageItem> edge = _listWhole ? std::nullopt : _edge;
    const bool wasWhole = _listWhole;
    QSet<QString> answered;
    for (const ChatMessageItem& row : rows) {
        answered.insert(row.guid());
    }
    // The stretch of the server's list the answer stands for: the listed charges in it that it
    // lacks are no longer there, unless a change followed since put them there.
    const auto inStretch = [&](const ChatMessageItem& listed) {
        if (!fromStart && (rows.empty() || compareDesc(listed, rows.front()) < 0)) {
            return false;
        }
        // If A to E are listed and a middle page answers B and D, then C lies between them and is
        // dropped, while A and E are outside the stretch and stay.
        return toEnd || (!rows.empty() && compareDesc(listed, rows.back()) <= 0);
    };
    chargeList->erase(std::remove_if(chargeList->begin(), chargeList->end(),
                                     [&](const ChatMessageItem& listed) {
                                         return inStretch(listed) && !answered.contains(listed.guid()) &&
                                                _followedSince(listed.guid(), askedAt) == nullptr;
                                     }),
                      chargeList->end());
    // Maps each guid to its index so that a known charge is overwritten in place. The map is built
    // after the removal above, which shifts the indexes, and is extended with each append, so a
    // guid repeated in one answer does not become two rows.
    std::unordered_map<QString, std::size_t> at;
    for (std::size_t i = 0; i < chargeList->size(); ++i) {
        at.emplace((*chargeList)[i].guid(), i);
    }
    int fresh = 0;
    for (const ChatMessageItem& row : rows) {
        // Without an edge every row is new. A list that was already whole counts none, even if the
        // answer adds a charge to it.
        if (!wasWhole && (!edge || compareDesc(row, *edge) > 0)) {
            ++fresh;
        }
        if (const FollowedCharge* followed = _followedSince(row.guid(), askedAt)) {
            // A change followed since the answer was asked stands, unless the answer is later.
            if (followed->copy && _laterCopy(row, *followed->copy)) {
                FollowedCharge& later = _followed[row.guid()];
                later.copy = row;
                later.at = row.updateUTCTime();
            }
            continue;
        }
        if (const auto found = at.find(row.guid()); found != at.end()) {
            (*chargeList)[found->second] = row;
            continue;
        }
        at.emplace(row.guid(), chargeList->size());
        chargeList->push_back(row);
    }
    if (!rows.empty()) {
        // The last row answered becomes the new edge. An empty answer from the start clears it,
        // while an empty one from further on keeps the old edge.
        _edge = rows.back();
    } else if (fromStart) {
        _edge.reset();
    }
    _listWhole = toEnd;
    // The changes followed since the answer was asked, placed now that the list reaches further.
    const ChargeFilterMatch match = shownMatch();
    // The log has to be ordered by number for this search. With askedAt 5 and entries 3, 5, 6 and
    // 8, placing starts at 6.
    const auto since = std::upper_bound(_followLog.begin(), _followLog.end(), askedAt,
                                        [](quint64 seq, const auto& entry) { return seq < entry.first; });
    for (auto entry = since; entry != _followLog.end(); ++entry) {
        _place(entry->second, _followed.value(entry->second).copy, match);
    }
    // Rows were appended at the end and followed charges placed after them, so the order is
    // restored once, when both are in.
    _sort();
    return fresh;
}

// ---- sheets ----

QCoro::Task<std::optional<OperationValue<bool>>> ChargeOverviewController::clickAddCharge(
    std::optional<ChatMessageChargeItem> charge) {
    QString guid = newMessageGuid();
    if (guid.isEmpty()) {
        guid = QStringLiteral("00000000-0000-0000-0000-000000000000");
    }
    StatisticsSheets* sheets = StatisticsSheets::current();
    if (sheets == nullptr) {
        co_return std::nullopt;
    }
    const LifeToken life = _life.token();
    // The room's own family id is preferred, with the controller's as the fallback when there is
    // no room.
    const auto result = co_await life.guard(
        sheets->showChargeAddDialog(std::move(charge), chatRoom != nullptr ? chatRoom->familyId() : familyId, guid));
    Log::d(QStringLiteral("ChargeOverviewController.clickAddCharge: ") +
           (result ? result->toString() : QStringLiteral("null")));
    // Only a submitted sheet records its guid; a dismissed one adds no charge to wait for. It is
    // the same guid the sheet was given.
    if (result && result->operation == OperationEnum::submit) {
        // Its send's messageAdd reloads the statistics.
        addedGuids << guid;
    }
    co_return result;
}

// Opens a charge list sheet for a narrower filter, combined with the shown one by copyParent.
// Arguments left out fall back to the controller's present date, range type and range text. The
// values go into a separate request, so the controller's own range and filter stay as they are.
QCoro::Task<void> ChargeOverviewController::onStatisticsFilterDialog(StatisticsFilterData drillDown,
                                                                     std::optional<QDateTime> currentDate,
                                                                     std::optional<StatisticsRangeType> dateRangeType,
                                                                     std::optional<QString> dateRangeValue) {
    StatisticsSheets* sheets = StatisticsSheets::current();
    if (sheets == nullptr) {
        co_return;
    }
    StatisticsListSheetRequest request;
    request.currentDate = currentDate.value_or(this->currentDate());
    request.familyId = familyId;
    request.filter = StatisticsFilterDataExtension::copyParent(drillDown, filter());
    request.roomController = roomController;
    request.rangeType = dateRangeType.value_or(rangeType());
    request.dateRange = dateRangeValue.value_or(dateRange());
    co_await _life.guard(sheets->showChargeListDialog(std::move(request)));
}
