#pragma once

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/page/chat_statistics/charts/data_bar_chart_view.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class ChargeKindSelector;
class ChartSectionFrame;

// The time section of the charts tab: the totals of each day (or month, or year, as the server
// grouped them) as grouped bars of the selected kinds, or as a table of both kinds. Without money in
// the range the bars and the table count charges instead. A tap on a table row's date calls back
// with the selected kinds and the row.
class ChatRoomChartsDay : public QWidget {
    Q_OBJECT
public:
    using RowCallback = std::function<void(const QList<ChargeKind>& kinds, int index)>;

    ChatRoomChartsDay(QString title, StatisticsRangeType rangeType, QList<ChargeOverviewResponseChartsDay> rows,
                      RowCallback onRow, QWidget* parent = nullptr);

    // Income plus expense over all rows.
    static Money totalMoney(const QList<ChargeOverviewResponseChartsDay>& rows);
    // The bars: income then expense, as selected; money, or counts when `total` is not above 0.
    // Rows without a date are left out; a later row of the same date takes the earlier one's place.
    static DataBarChartInput barInput(const QList<ChargeOverviewResponseChartsDay>& rows, const QList<ChargeKind>& kinds);

    StatisticsRangeType rangeType() const { return _rangeType; }
    const QList<ChargeKind>& kinds() const;
    ChargeKindSelector* kindSelector() const { return _selector; }
    ChartSectionFrame* frame() const { return _frame; }

private:
    QWidget* _buildChart();
    QWidget* _buildTable();

    StatisticsRangeType _rangeType;
    QList<ChargeOverviewResponseChartsDay> _rows;
    RowCallback _onRow;
    ChargeKindSelector* _selector = nullptr;
    ChartSectionFrame* _frame = nullptr;
};
