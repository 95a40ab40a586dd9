/*
 * Builds the query of each ledger statistics call and hands it to ApiCall, which yields the task
 * the caller awaits. The three ledger calls share one path: the common parameters first, then
 * those of the call itself, then the filter's. The order of these steps is the order of the
 * parameters, because the JSON type used here keeps insertion order. The service-wide statistics
 * take no query and are refused locally for other profiles.
 */
#include "app/core/network_api/overview/charge_overview_api.h"

#include "common/utils/datetime/date_time_util.h"

using Json = nlohmann::ordered_json;

namespace {

// The parameters every ledger call begins with, `between` going after familyId.
Json rangeQuery(qint64 familyId, const Json& between, StatisticsRangeType range, const std::optional<QDateTime>& start,
                const std::optional<QDateTime>& end) {
    Json query{{"familyId", familyId}};
    // Has to run before the range is added, so that a status lands right behind familyId; an empty
    // object adds nothing.
    query.update(between);
    query["dateRangeType"] = ChargeOverviewApi::dateRangeType(range);
    query["dateRange"] = ApiCall::text(ChargeOverviewApi::dateRange(start, end));
    return query;
}

void addFilter(Json& query, const std::optional<StatisticsFilterData>& filter) {
    if (filter) {
        // Called last by every query builder. A filter key that is already in the query would
        // replace that value instead of being sent twice.
        query.update(StatisticsFilterDataExtension::toServerMap(*filter));
    }
}

}  // namespace

int ChargeOverviewApi::dateRangeType(StatisticsRangeType range) {
    // Day, week, month and year all collapse to custom, since the dates already tell the span:
    // month gives 4, all gives 0.
    return static_cast<int>(range == StatisticsRangeType::all ? StatisticsRangeType::all : StatisticsRangeType::custom);
}

QString ChargeOverviewApi::dateRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end) {
    // A missing start still takes the first place, as an invalid date, so that an end is never
    // mistaken for the start. Without an end the list holds one date.
    QList<QDateTime> dates{start.value_or(QDateTime())};
    if (end) {
        dates.append(*end);
    }
    return DateTimeUtil::formatDateRange(dates, QStringLiteral("-"), true);
}

QCoro::Task<ApiResponse<ChargeOverviewResponseStatistics>> ChargeOverviewApi::getStatistics(
    qint64 familyId, StatisticsRangeType range, std::optional<QDateTime> dateRangeStart,
    std::optional<QDateTime> dateRangeEnd, std::optional<StatisticsFilterData> filter, bool showLoading) const {
    Json query = rangeQuery(familyId, Json::object(), range, dateRangeStart, dateRangeEnd);
    addFilter(query, filter);
    return ApiCall::get<ChargeOverviewResponseStatistics>(QStringLiteral("/accounting/item/stats"), std::move(query),
                                                          XHttpOptions{showLoading});
}

QCoro::Task<ApiResponse<ChargeOverviewResponseCharts>> ChargeOverviewApi::getCharts(
    std::optional<QDateTime> start, std::optional<QDateTime> end, qint64 familyId,
    std::optional<StatisticsFilterData> filter, StatisticsRangeType range, int timeZone, bool showLoading) const {
    Json query = rangeQuery(familyId, Json::object(), range, start, end);
    query["timeZone"] = timeZone;
    addFilter(query, filter);
    return ApiCall::get<ChargeOverviewResponseCharts>(QStringLiteral("/accounting/item/chart"), std::move(query),
                                                      XHttpOptions{showLoading});
}

QCoro::Task<ApiResponse<ImmutableList<ChatResponseSend>>> ChargeOverviewApi::list(
    std::optional<QDateTime> start, std::optional<QDateTime> end, qint64 familyId,
    std::optional<StatisticsFilterData> filter, qint64 offset, StatisticsRangeType range, qint64 size,
    std::optional<qint64> status, bool showLoading) const {
    Json query = rangeQuery(familyId, status ? Json{{"status", *status}} : Json::object(), range, start, end);
    query["offset"] = offset;
    query["size"] = size;
    addFilter(query, filter);
    return ApiCall::getList<ChatResponseSend>(QStringLiteral("/accounting/item/list"), std::move(query),
                                              XHttpOptions{showLoading});
}

QCoro::Task<RawApiResponse> ChargeOverviewApi::adminStats(std::optional<qint64> profileType) const {
    // An empty optional differs from every value, so an unknown profile type is refused as well.
    if (profileType != serviceAdminType) {
        return ApiCall::ready(RawApiResponse::failed());
    }
    return ApiCall::get<Json>(QStringLiteral("/accounting/item/adminStats"), std::nullopt);
}
