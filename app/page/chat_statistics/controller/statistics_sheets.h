#pragma once

#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "common/utils/operation/operation_value.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ChatRoomController;

// What the charge list sheet opens with: a ledger, its range and a filter.
struct StatisticsListSheetRequest {
    QDateTime currentDate;
    qint64 familyId = 0;
    std::optional<StatisticsFilterData> filter;
    std::shared_ptr<ChatRoomController> roomController;
    StatisticsRangeType rangeType = StatisticsRangeType::month;
    QString dateRange;
};

// The sheets the statistics controller opens: the add-charge sheet and the charge list sheet. The
// screens register theirs in the ServiceRegistry under this type; without one nothing opens (the
// add sheet then answers nothing).
class StatisticsSheets {
public:
    virtual ~StatisticsSheets() = default;

    // Adds a charge (prefilled with `charge` when given) as a new message with `guid`; submit once
    // it was sent, cancel when given up, nothing when the sheet was dismissed.
    virtual QCoro::Task<std::optional<OperationValue<bool>>> showChargeAddDialog(
        std::optional<ChatMessageChargeItem> charge, qint64 familyId, QString guid) = 0;
    virtual QCoro::Task<void> showChargeListDialog(StatisticsListSheetRequest request) = 0;

    // The registered sheets, or nullptr (logged).
    static StatisticsSheets* current();
};
