#pragma once

#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/page/chat_statistics/charts/data_bar_chart_view.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ChargeKindSelector;
class ChartSectionFrame;
class ChartsDayCalendar;
class IconTextSwitcher;

// How the time section draws its chart in a month or week range.
enum class DayChartMode { bar, calendar };

// The time section of the charts tab: the totals of each day (or month, or year, as the server
// grouped them) as grouped bars of the selected kinds, or as a table of both kinds; in a month or
// week range also as a calendar with each day's amounts, which it opens on. Without money in the
// range the bars and the table count charges instead. A tap on a table row's date, or a long press
// on a calendar day, calls back with the selected kinds and the row.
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
    // The calendar's day when the day lies between the first and the last row's date (to the
    // second), else the last row's date; none without a readable last date.
    static std::optional<QDateTime> initialSelectedDate(const std::optional<QDateTime>& first,
                                                        const std::optional<QDateTime>& last, const QDateTime& now);

    const QList<ChargeKind>& kinds() const;
    ChargeKindSelector* kindSelector() const { return _selector; }
    ChartSectionFrame* frame() const { return _frame; }
    // None outside month and week ranges.
    IconTextSwitcher* chartModeSwitch() const { return _modeSwitch; }
    bool showsCalendar() const;
    void setDayChartMode(DayChartMode mode);
    const std::optional<QDateTime>& selectedDate() const { return _selectedDate; }
    // The row index of the first row dated on `day`, -1 for none.
    int rowOfDay(const QDate& day) const;

private:
    QWidget* _buildChart();
    QWidget* _buildTable();
    void _styleModeSwitch();

    StatisticsRangeType _rangeType;
    QList<ChargeOverviewResponseChartsDay> _rows;
    RowCallback _onRow;
    std::optional<QDateTime> _firstDay;
    std::optional<QDateTime> _lastDay;
    std::optional<QDateTime> _selectedDate;
    QHash<int, ChargeOverviewResponseChartsDay> _byDay;
    DayChartMode _chartMode = DayChartMode::calendar;
    ChargeKindSelector* _selector = nullptr;
    IconTextSwitcher* _modeSwitch = nullptr;
    ChartSectionFrame* _frame = nullptr;
};
