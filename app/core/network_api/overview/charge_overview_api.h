#pragma once

#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/core/network_api/common/api_call.h"
#include "common/utils/data_model/immutable_list.h"

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <optional>

// The server's statistics calls for one ledger (totals, charts and the charge list of a date range)
// and the administrators' statistics of the whole service. Holds no state; never throws.
//
// Every ledger call is a GET whose parameters go in this order: familyId, the list's status, the
// range type (0 for all time, 4 for every other range: the server always gets all time or explicit
// dates), the date range "yyyy/MM/dd-yyyy/MM/dd", the chart's time zone, the list's page and size,
// then the filter's parameters.
class ChargeOverviewApi {
public:
    // Type of the profile of a service administrator.
    static constexpr qint64 serviceAdminType = 99;

    QCoro::Task<ApiResponse<ChargeOverviewResponseStatistics>> getStatistics(
        qint64 familyId, StatisticsRangeType range, std::optional<QDateTime> dateRangeStart = std::nullopt,
        std::optional<QDateTime> dateRangeEnd = std::nullopt, std::optional<StatisticsFilterData> filter = std::nullopt,
        bool showLoading = false) const;
    // `timeZone`: whole hours east of UTC; under the loading overlay when the screen asks.
    QCoro::Task<ApiResponse<ChargeOverviewResponseCharts>> getCharts(std::optional<QDateTime> start,
                                                                     std::optional<QDateTime> end, qint64 familyId,
                                                                     std::optional<StatisticsFilterData> filter,
                                                                     StatisticsRangeType range, int timeZone,
                                                                     bool showLoading = false) const;
    // Page `offset` (from 1) of `size` charges; `status` only when given (99: deleted charges); under the
    // loading overlay when the screen asks.
    QCoro::Task<ApiResponse<ImmutableList<ChatResponseSend>>> list(std::optional<QDateTime> start,
                                                                   std::optional<QDateTime> end, qint64 familyId,
                                                                   std::optional<StatisticsFilterData> filter,
                                                                   qint64 offset, StatisticsRangeType range,
                                                                   qint64 size,
                                                                   std::optional<qint64> status = std::nullopt,
                                                                   bool showLoading = false) const;
    // Sent only for a profile of type 99; for anyone else a local failure (code "-1") without a
    // request or a toast. Only a display rule: the server decides by the token.
    QCoro::Task<RawApiResponse> adminStats(std::optional<qint64> profileType) const;

    // The range as the server receives it: "dateRangeType" and "dateRange".
    static int dateRangeType(StatisticsRangeType range);
    static QString dateRange(const std::optional<QDateTime>& start, const std::optional<QDateTime>& end);
};
