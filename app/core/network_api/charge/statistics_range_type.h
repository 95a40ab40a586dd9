#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <optional>

// The time range of the statistics. It travels to and from the server as its position; records
// hold the number and readers turn it into the constant.
enum class StatisticsRangeType { all, day, month, year, custom, week };
QB_ENUM_NAMES(StatisticsRangeType, all, day, month, year, custom, week)

class StatisticsRangeTypeExtension {
public:
    static QString toFullText(StatisticsRangeType range);
    static QString toShortText(StatisticsRangeType range);
    // Range and kind texts joined, each word capitalised ("Mo Exp"; "月支出" in Chinese).
    static QString toChargeKindText(StatisticsRangeType range, ChargeKind kind, bool fullMode = false);
};

// The short range-and-kind label followed by ": "; the kind's name when there is no range.
QString getRangeChargeKindTitle(std::optional<StatisticsRangeType> range, ChargeKind kind);
