#pragma once

#include "app/core/network_api/charge/statistics_range_type.h"
#include "common/utils/data_model/record.h"

// A ledger's totals over a date range as the server reports them. The balance is the server's; it is
// never derived from the other fields here. `dateRangeType` is a StatisticsRangeType index.
#define CHARGE_OVERVIEW_RESPONSE_STATISTICS_FIELDS(F) \
    F(qint64, familyId, optional)                     \
    F(Money, inTotalMoney, optional)                  \
    F(qint64, inRowCount, optional)                   \
    F(qint64, outRowCount, optional)                  \
    F(Money, outTotalMoney, optional)                 \
    F(Money, balanceTotalMoney, optional)             \
    F(qint64, dateRangeType, optional)                \
    F(QString, itemDateRangeStart, optional)          \
    F(QString, itemDateRangeEnd, optional)
QB_RECORD(ChargeOverviewResponseStatistics, CHARGE_OVERVIEW_RESPONSE_STATISTICS_FIELDS)

// Statistics by range: keyed by a StatisticsRangeType index as decimal text ("1" the day, "2" the
// month); a value may be null.
using ChargeOverviewStatisticsMap = ImmutableMap<std::optional<ChargeOverviewResponseStatistics>>;

class ChargeOverviewResponseStatisticsExtension {
public:
    // The range of `dateRangeType`; month when it is absent or no range's index.
    static StatisticsRangeType rangeType(const ChargeOverviewResponseStatistics& statistics);
    // The full label of the range and `kind`, titling a ledger's totals.
    static QString toChargeKindText(const ChargeOverviewResponseStatistics& statistics, ChargeKind kind);

    // The map as it was written in this run: the same instance.
    static std::optional<ChargeOverviewStatisticsMap> fromCacheMap(const ChargeOverviewStatisticsMap& map) {
        return map;
    }
    // The stored JSON form: an object whose values are records as JSON objects or JSON texts. Null
    // values and keys that are not integers are skipped, keys are normalised to decimal text ("01"
    // becomes "1"), and a value that does not read becomes a null entry. Anything but an object
    // gives null. Never raises.
    static std::optional<ChargeOverviewStatisticsMap> fromCacheMap(const nlohmann::ordered_json& value);
    // A key-value box's value: the map itself when it was written in this run, else its JSON form.
    template <class StoredValue>
        requires requires(const StoredValue& v) {
            v.template object<ChargeOverviewStatisticsMap>();
            v.json();
        }
    static std::optional<ChargeOverviewStatisticsMap> fromCacheMap(const StoredValue& value) {
        if (const auto* written = value.template object<ChargeOverviewStatisticsMap>()) {
            return *written;
        }
        return value.isNull() ? std::nullopt : fromCacheMap(value.json());
    }
};
