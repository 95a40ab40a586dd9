#pragma once

#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/network_api/overview/charge_overview_api.h"
#include "app/page/chat_statistics/controller/charge_filter_match.h"
#include "app/page/chat_statistics/tables/charge_overview_csv.h"
#include "common/ui/date_range/date_select_tab.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/operation/operation_value.h"
#include "common/utils/http/failure.h"
#include "common/utils/paged_loading/refresh_result.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ChatRoom;
class ChatRoomController;
class ChatController;
class FamilyController;

// Why a request of the statistics gave nothing to show.
enum class OverviewError {
    requestFailed,  // the server said no, or was not reached; the call is in the failure
    noData,         // the server answered without the figures; the call is in the failure
};
QB_ENUM_NAMES(OverviewError, requestFailed, noData)

// The figures a request of the statistics brought, or why there are none; the screen that started
// the load shows it.
template <typename T>
using OverviewResult = Expected<T, Failure<OverviewError>>;

// Why the charge list of a range is not whole after loading the rest of it.
enum class ListShortfallReason {
    pageFailed,  // a page did not load (the server said no, was not reached, or its pages did not move on),
                 // or the list has no first page to go on from
    overtaken,   // a newer first page (another range, a reload) took the list over meanwhile
};
QB_ENUM_NAMES(ListShortfallReason, pageFailed, overtaken)

// What the charge list lacks: the charges it held when loading stopped, and the server's count of
// the range once a page said so. The screen that asked decides how to tell it.
struct ListShortfall {
    ListShortfallReason reason = ListShortfallReason::pageFailed;
    qint64 loaded = 0;
    std::optional<qint64> total;

    // For the log: "pageFailed: 40 of 120 charges" ("?" without a count).
    QString text() const;
    bool operator==(const ListShortfall&) const = default;
};

// The whole list of the range, or what it lacks.
using ListLoadResult = Expected<Done, ListShortfall>;

// The step displayDate applies to the range.
enum class StatisticsPageOperateType { next, previous, none };
QB_ENUM_NAMES(StatisticsPageOperateType, next, previous, none)

// The state behind one statistics-type screen of a ledger (statistics, export, deleted items): the
// shown range and filter, the totals and charts of that range and its paged charge list, loaded
// through ChargeOverviewApi and kept in step with the ledger without losing the user's place: a
// charge changed anywhere (here, by another client, pushed or caught up) changes its row, joins the
// rows or leaves them as the range and the whole filter say, within the part of the list loaded; the
// totals and charts are read again alone. A charge sent through this screen's add sheet reloads the
// statistics.
//
// The server pages its list by number only, and its pages move as charges come and go. The next page
// is therefore the one that holds the last charge taken in and a page's worth after it: the rows it
// shares with the list show where the server's list stands, and are merged by identity.
//
// Loads may overlap (a refresh, a load-more, a reload after an event). Each kind of request carries
// a generation: an answer that a newer request of its kind has overtaken is dropped, so the list
// never takes a page twice, and the list never holds two messages with the same guid.
//
// Ranges move by calendar dates in the zone of `currentDate` (a day is the next date at the same
// time of day, never 86,400 seconds), so days of a daylight-saving change stay whole.
class ChargeOverviewController : public QObject {
    Q_OBJECT
public:
    using SetState = std::function<void(const std::function<void()>&)>;

    struct Options {
        // Newest first; false lists oldest first.
        bool descSorted = true;
        // Longest range the date-range picker accepts, in days.
        std::optional<int> maxRangeDays;
        int pageSize = 50;
        QList<StatisticsRangeType> statisticsRangeTypes{StatisticsRangeType::day, StatisticsRangeType::month,
                                                        StatisticsRangeType::year, StatisticsRangeType::all,
                                                        StatisticsRangeType::custom};
        // Charge status sent with the list request (99 lists deleted charges).
        std::optional<qint64> status;
        // The hosting screen's current tab (0 list, 1 charts, 2 shared expense); absent without tabs.
        std::function<int()> tabIndex;
    };

    // Works on the ledger `familyId` and its room `room` (handed by the screen that opens it; expected),
    // with the ledgers of `families` and the room controller `chat` holds (or makes) for it.
    ChargeOverviewController(FamilyController* families, ChatController* chat, qint64 familyId,
                             std::shared_ptr<ChatRoom> room, SetState onSetState, Options options);
    ChargeOverviewController(FamilyController* families, ChatController* chat, qint64 familyId,
                             std::shared_ptr<ChatRoom> room, SetState onSetState);
    ~ChargeOverviewController() override;

    const qint64 familyId;
    const std::optional<qint64> status;
    const std::function<int()> tabIndex;
    FamilyController* const familyController;
    const std::shared_ptr<ChatRoom> chatRoom;
    const std::shared_ptr<ChatRoomController> roomController;
    const QList<FamilyResponseMember> familyMembers;
    const QList<StatisticsRangeType> statisticsRangeTypes;
    const std::optional<int> maxRangeDays;
    const int pageSize;
    const bool descSorted;
    const QList<DateSelectTab> customRangeTabs{DateSelectTab::calendar, DateSelectTab::dayPicker,
                                               DateSelectTab::weekPicker, DateSelectTab::monthPicker,
                                               DateSelectTab::yearPicker};

    // Guids of the charges submitted through clickAddCharge that no messageAdd has reported yet.
    QStringList addedGuids;
    // The loaded charge messages in display order; absent until a first page arrives.
    std::optional<std::vector<ChatMessageItem>> chargeList;
    // How many pages the list has taken in: 1 for the first, one more for each load-more that
    // brought charges.
    qint64 currentPage = 1;

    Rx<RefreshResult> refreshResult{RefreshResult::unknown};
    Rx<QDateTime> currentDate;
    Rx<std::optional<QDateTime>> dateRangeStart;
    Rx<std::optional<QDateTime>> dateRangeEnd;
    Rx<StatisticsRangeType> rangeType{StatisticsRangeType::month};
    Rx<QString> dateRange;
    Rx<std::optional<StatisticsFilterData>> filter;
    Rx<std::optional<ChargeOverviewResponseStatistics>> statistics;
    Rx<std::optional<ChargeOverviewResponseCharts>> charts;
    // Read and written by the shared-expense tab alone.
    Rx<std::optional<bool>> showPayFirstModeContent;

    // The range and filter a screen was opened with; then displayDate(none). `dateRange` "a-b"
    // gives the start and end, which only a custom range keeps.
    void initParams(std::optional<QDateTime> currentDate = std::nullopt,
                    std::optional<QString> dateRange = std::nullopt,
                    std::optional<StatisticsRangeType> rangeType = std::nullopt,
                    std::optional<StatisticsFilterData> filter = std::nullopt);

    // Totals when absent or forced; then the list (list tab, or no tabs) and the charts (charts and
    // shared-expense tabs, or no tabs). A load overtaken by a newer one stops without writing. Totals
    // that fail leave the load's result to the list and charts; those at hand stay when they are the
    // range's and filter's, and go otherwise. They are asked again once the network is back.
    QCoro::Task<void> loadRemote(bool forced = false);

    QCoro::Task<OverviewResult<ChargeOverviewResponseStatistics>> getStatistics(qint64 familyId,
                                                                                StatisticsRangeType rangeType);
    QCoro::Task<OverviewResult<ChargeOverviewResponseCharts>> getCharts(qint64 familyId, StatisticsRangeType rangeType);
    // The charts unless present and not forced (nothing is asked then, and the answer is none).
    QCoro::Task<std::optional<OverviewResult<ChargeOverviewResponseCharts>>> loadChartsData(bool forced);
    // The load result a charts answer stands for: success, empty without figures, failed.
    static RefreshResult chartsRefreshResult(const OverviewResult<ChargeOverviewResponseCharts>& answer);

    // The first page anew (the list is emptied before the request) and the next page. An answer
    // overtaken by a newer first page changes nothing and gives `unknown`.
    QCoro::Task<RefreshResult> loadListFirstPage(qint64 familyId, StatisticsRangeType rangeType);
    QCoro::Task<RefreshResult> _loadListNextPage(qint64 familyId, StatisticsRangeType rangeType);
    QCoro::Task<void> loadMoreData();

    // A page of the server's list: its number (from 1) and its size.
    struct ListWindow {
        qint64 page = 1;
        qint64 size = 0;
        bool operator==(const ListWindow&) const = default;
    };
    // The page asked after `held` charges of the list: the one that holds the last of them (at
    // `held - 1`) and at least `pageSize` charges after it, with the smallest size above `pageSize`
    // that has such a page; the first page without any held. Where no such page fits within the
    // server's largest page, the plain next page.
    static ListWindow nextWindow(qint64 held, qint64 pageSize);
    // The largest page the server gives.
    static constexpr qint64 kLargestPage = 100000;

    // Whether the list holds every charge of the range: the last page taken in was the last one
    // (an answer without page information counts as the only page).
    bool listComplete() const;
    // The number of charges the server counts in the range, once a page said so.
    std::optional<qint64> listTotal() const;
    // Loads the pages after those taken in until the list is complete; or what it lacks when a
    // page failed or a newer first page took over.
    QCoro::Task<ListLoadResult> loadRemainingPages();

    // What a CSV export needs: the charts when `withCharts` and none are at hand (a failure is
    // logged; the file then has empty chart tables), the first page when none is there, then every
    // page of the range; or what the list lacks. Shows nothing: the screen decides whether to
    // export an incomplete list.
    QCoro::Task<ListLoadResult> loadForExport(bool withCharts);
    // The charges loaded (after the chart tables when `withCharts`) as a CSV file through the save
    // dialog; or why nothing was written.
    QCoro::Task<Expected<Done, CsvExportError>> exportCsv(bool withCharts);

    // Newest first by the charge's instant, then by msgId, then by guid (a message without a charge
    // after those with one, one without msgId before those with one): a total order, so every sort
    // gives the same list. The sorts read each message's keys once.
    static int compareDesc(const ChatMessageItem& a, const ChatMessageItem& b);
    void sortChargeListDesc();
    void sortChargeListAsc();

    // Expense and income totals of the day `intDate` (yyyyMMdd, local) from `startIndex` on, up to
    // the first charge of another day. Expense is always there; income only when above 0.
    std::map<ChargeKind, Money> sumByChargeKind(int startIndex, int intDate) const;

    // A run of the list's rows whose charges fall on one local day, with that day's totals.
    struct DayGroup {
        int first = 0;
        int end = 0;      // one past the last row
        int intDate = 0;  // yyyyMMdd, local
        Money expense;
        Money income;

        // The totals as sumByChargeKind gives them.
        std::map<ChargeKind, Money> sums() const;
    };
    // The day groups of the list in list order, in one walk over it: a group starts at a charge of
    // another day than the charge before it (rows without a charge are passed over).
    std::vector<DayGroup> dayGroups() const;

    // A date of the server's totals ("yyyy/MM/dd HH:mm:ss", as `itemDateRangeStart`); none when
    // absent or unreadable.
    static std::optional<QDateTime> readServerDate(const std::optional<QString>& text);

    // Moves the range by `operation`, sets the start, end and range text; answers the display text.
    QString displayDate(StatisticsPageOperateType operation);

    // A picked custom range: the type becomes custom and the start and end are kept, the range is
    // shown (true) and the caller reloads. Without an end nothing is taken (false: the screen says
    // so and nothing reloads). The current date stays as it was.
    bool applyCustomRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);

    // The message events of the bus. A delete removes the listed charges named and tells `delete_`;
    // an update (a merge of the ledger's messages: sends, pushes, catch-ups, loads) takes each charge
    // it carries or a notice of it names as the range and filter say, and tells `edit`; an add of a
    // guid this controller handed out (and forgets now) reloads the statistics, any other is ignored.
    void onMessagesDeleteEvent(const QStringList& guids);
    void onMessagesUpdateEvent(const ChatMessages& messages);
    void onMessageAddEvent(const QString& guid);

    // What the current range, filter and status cover.
    ChargeFilterMatch shownMatch() const;

    // Opens the add sheet with `charge`; a submitted charge reloads the statistics once it is sent.
    QCoro::Task<std::optional<OperationValue<bool>>> clickAddCharge(std::optional<ChatMessageChargeItem> charge);

    // The drill-down: `drillDown` over the screen's filter, in the list sheet.
    QCoro::Task<void> onStatisticsFilterDialog(StatisticsFilterData drillDown,
                                               std::optional<QDateTime> currentDate = std::nullopt,
                                               std::optional<StatisticsRangeType> dateRangeType = std::nullopt,
                                               std::optional<QString> dateRangeValue = std::nullopt);

    void setState(const std::function<void()>& fn);
    QString familyName() const;
    // Stops following the ledger; no change reaches the controller after it.
    void onClose();

    // The device offset the chart request sends: whole hours, cut toward zero.
    static int timeZoneHours(const QDateTime& now);

Q_SIGNALS:
    // Tells the screens to rebuild their lists: loadRemote, edit or delete_.
    void operationStream(OperationEnum operation);
    // The end of a refresh and of a load-more, for the pull-to-refresh list.
    void refreshFinished(IndicatorResult result);
    void loadMoreFinished(IndicatorResult result);
    // The server did not answer the latest load's totals (the call failed; a newer load's answer
    // stands for an older one): the screen tells it, the failed call first.
    void statisticsFailed(const Failure<OverviewError>& failure);

private:
    // A change of a charge the list followed: when (counted by `_followSeq`), the charge's copy then
    // (none: withdrawn for good), and the server's time of the change when it is known (the copy's
    // update time, the withdrawal's notice).
    struct FollowedCharge {
        quint64 seq = 0;
        std::optional<ChatMessageItem> copy;
        std::optional<QDateTime> at;
    };

    QCoro::Task<ApiResponse<ImmutableList<ChatResponseSend>>> _listPage(qint64 familyId, StatisticsRangeType rangeType,
                                                                        ListWindow window);
    // Sets the current date, the range and its text; answers the text.
    QString _showRange(const QDateTime& date, const QDateTime& start, const QDateTime& end, const QString& text);
    // Empties the list, which then reaches nothing of the server's list.
    void _forgetList();
    // The charges of a list answer, in the server's order.
    std::vector<ChatMessageItem> _messagesOf(const ApiResponse<ImmutableList<ChatResponseSend>>& answer) const;
    // Takes in the server's charges from the start of its list (`fromStart`) or from a row at or
    // before the edge on, through the end of the list when `toEnd`, as asked at `askedAt`: the
    // listed ones between the answer's first and last that it lacks are gone; the rest are replaced
    // or added. The edge moves to the answer's last. Answers how many lay past the edge.
    int _takeWindow(const std::vector<ChatMessageItem>& rows, bool fromStart, bool toEnd, quint64 askedAt);
    // The listed charges at or before the edge: how far into the server's list the list reaches.
    qint64 _heldUpToEdge() const;
    // Whether the list has loaded the place of `message` in the server's list.
    bool _reaches(const ChatMessageItem& message) const;
    // The change of the charge `guid` followed after `askedAt`, which a list answer asked at
    // `askedAt` may not know; null when there is none.
    const FollowedCharge* _followedSince(const QString& guid, quint64 askedAt) const;
    // Whether a list answer reaches the end of the server's list (a page of `size` asked).
    static bool _answersToEnd(const ApiResponse<ImmutableList<ChatResponseSend>>& answer, qint64 size);
    // How many pages a load-more asks at most while the server's list moves under it.
    static constexpr int kMostListSteps = 8;
    void _sort();
    void _refreshEnded(RefreshResult result);

    SetState _onSetState;
    ChargeOverviewApi _api;
    void _followRoom();
    // The totals and the charts at hand read again (alone, without the loading overlay) once the
    // current events are handled.
    void _followTotalsSoon();
    QCoro::Task<void> _followTotals();
    // The request the totals answer: the range and the filter, as text.
    QString _statisticsQuery() const;
    // Asks the totals; takes them when no newer ask overtook this one. On a failure the totals at
    // hand stay when they answered the same request, and go otherwise. The failure, if any.
    QCoro::Task<std::optional<Failure<OverviewError>>> _askTotals();
    // The charts of the range and filter, under the loading overlay or not.
    QCoro::Task<OverviewResult<ChargeOverviewResponseCharts>> _chartsOf(qint64 familyId, StatisticsRangeType rangeType,
                                                                       bool overlay);
    // The row of the listed charge with this message number or guid.
    std::optional<std::size_t> _listedAt(std::optional<qint64> msgId, const QString& guid) const;
    // A charge as the server holds it now, changed here or elsewhere: its row takes it, or it joins
    // the rows where the list reaches its place, or leaves them, as `match` says. What changed.
    enum class Followed { nothing, changed, removed };
    Followed _follow(const ChatMessageItem& message, const ChargeFilterMatch& match);
    // Whether `a` is a later copy of a charge than `b`, by the server's update times.
    static bool _laterCopy(const ChatMessageItem& a, const ChatMessageItem& b);
    // Places the charge `guid` as its copy says (none: withdrawn): its row takes the copy, the copy
    // joins where the list reaches its place, or the row goes.
    Followed _place(const QString& guid, const std::optional<ChatMessageItem>& copy, const ChargeFilterMatch& match);
    // The charge named (by msgId or guid) went, at the server's time `at` when known: its row goes;
    // whether there was one.
    bool _followRemoval(std::optional<qint64> msgId, const std::optional<QString>& guid,
                        std::optional<QDateTime> at = std::nullopt);
    // Tells the screens what changed in place, after sorting.
    void _tellFollowed(bool changed, bool removed);
    // The network is back: the totals that failed are asked again.
    void _followNetwork();

    QList<QMetaObject::Connection> _subscriptions;
    QList<EventSubscription> _events;
    bool _totalsPending = false;
    // The latest totals asked for did not come: they are asked again when the network is back.
    bool _totalsMissed = false;
    // The request the totals at hand answered (range and filter).
    QString _statisticsAsked;
    // Closed: nothing more is read or started for the screen.
    bool _closed = false;
    // Generations of the requests in flight; an answer of an older one is dropped.
    quint64 _remoteGeneration = 0;
    quint64 _statisticsGeneration = 0;
    quint64 _chartsGeneration = 0;
    quint64 _listGeneration = 0;
    // The page block of the last list answer taken in.
    std::optional<ApiResponsePage> _lastListPage;
    // The last charge of the server's list that the list reaches (the last one of the last page
    // taken in); none before a first page.
    std::optional<ChatMessageItem> _edge;
    // The list reaches the end of the server's list.
    bool _listWhole = false;
    // The latest change of each charge the list followed, by guid, and the order they were followed
    // in. A list answer asked before a change was followed may have been made before it: the change
    // stands for that charge. A copy older than a change followed is not taken.
    QHash<QString, FollowedCharge> _followed;
    std::vector<std::pair<quint64, QString>> _followLog;
    quint64 _followSeq = 0;
    Lifetime _life;
};
