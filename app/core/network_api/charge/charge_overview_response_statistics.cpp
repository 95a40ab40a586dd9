/*
 * Works out which date range a totals record covers, labels it together with a charge kind, and
 * rebuilds the range-keyed map of such records from stored JSON. The label goes through rangeType,
 * so an unset or unknown range is titled as month. The JSON reader converts one entry at a time,
 * but an exception at any of them is logged and gives up the whole map.
 */
#include "app/core/network_api/charge/charge_overview_response_statistics.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"

QB_RECORD_IMPL(ChargeOverviewResponseStatistics, CHARGE_OVERVIEW_RESPONSE_STATISTICS_FIELDS)

StatisticsRangeType ChargeOverviewResponseStatisticsExtension::rangeType(
    const ChargeOverviewResponseStatistics& statistics) {
    if (!statistics.dateRangeType()) {
        return StatisticsRangeType::month;
    }
    return enumParse<StatisticsRangeType>(QVariant(*statistics.dateRangeType())).value_or(StatisticsRangeType::month);
}

QString ChargeOverviewResponseStatisticsExtension::toChargeKindText(const ChargeOverviewResponseStatistics& statistics,
                                                                   ChargeKind kind) {
    return StatisticsRangeTypeExtension::toChargeKindText(rangeType(statistics), kind, true);
}

std::optional<ChargeOverviewStatisticsMap> ChargeOverviewResponseStatisticsExtension::fromCacheMap(
    const nlohmann::ordered_json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    try {
        MapBuilder<std::optional<ChargeOverviewResponseStatistics>> map;
        for (const auto& [key, entry] : value.items()) {
            if (entry.is_null()) {
                continue;
            }
            const auto index = toInt(QVariant(QString::fromStdString(key)));
            if (!index) {
                continue;
            }
            // Keys "01" and "1" both arrive here as "1", so they write to the same key.
            map.set(QString::number(*index), ChargeOverviewResponseStatistics::fromCache(entry));
        }
        return map.build();
    } catch (const std::exception& error) {
        Log::e(QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}
