#include "app/page/chat_statistics/charts/chat_room_charts_day.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/data_table_view.h"
#include "common/ui/views/empty_view.h"

#include <QVBoxLayout>

ChatRoomChartsDay::ChatRoomChartsDay(QString title, StatisticsRangeType rangeType,
                                     QList<ChargeOverviewResponseChartsDay> rows, RowCallback onRow, QWidget* parent)
    : QWidget(parent), _rangeType(rangeType), _rows(std::move(rows)), _onRow(std::move(onRow)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _selector = ChargeKindSelector::set({ChargeKind::expense, ChargeKind::income});
    _frame = new ChartSectionFrame(
        std::move(title), [this] { return _buildChart(); }, [this] { return _buildTable(); }, this);
    auto* space = new QWidget;
    space->setFixedWidth(24);
    _frame->setActions({space, _selector});
    // The table always shows both kinds; only the chart follows the selection.
    connect(_selector, &ChargeKindSelector::selectionChanged, this, [this] {
        if (_frame->mode() == StatisticsDataViewMode::chart) {
            _frame->rebuildBody();
        }
    });
    column->addWidget(_frame);
}

const QList<ChargeKind>& ChatRoomChartsDay::kinds() const {
    return _selector->selected();
}

Money ChatRoomChartsDay::totalMoney(const QList<ChargeOverviewResponseChartsDay>& rows) {
    Money total;
    for (const ChargeOverviewResponseChartsDay& row : rows) {
        total += row.inTotalMoney().value_or(Money()) + row.outTotalMoney().value_or(Money());
    }
    return total;
}

DataBarChartInput ChatRoomChartsDay::barInput(const QList<ChargeOverviewResponseChartsDay>& rows,
                                              const QList<ChargeKind>& kinds) {
    const bool counting = !(totalMoney(rows) > Money());
    const bool income = kinds.contains(ChargeKind::income);
    const bool expense = kinds.contains(ChargeKind::expense);
    const auto value = [counting](const std::optional<Money>& money, const std::optional<qint64>& count) {
        return counting ? static_cast<double>(count.value_or(0)) : money.value_or(Money()).toDouble();
    };
    DataBarChartInput input;
    QHash<QString, std::size_t> places;
    for (const ChargeOverviewResponseChartsDay& row : rows) {
        if (!row.date()) {
            continue;
        }
        std::vector<std::optional<double>> values;
        if (income) {
            values.emplace_back(value(row.inTotalMoney(), row.inRowCount()));
        }
        if (expense) {
            values.emplace_back(value(row.outTotalMoney(), row.outRowCount()));
        }
        if (const auto seen = places.constFind(*row.date()); seen != places.constEnd()) {
            input.groups[*seen].second = std::move(values);
        } else {
            places.insert(*row.date(), input.groups.size());
            input.groups.emplace_back(*row.date(), std::move(values));
        }
    }
    const auto texts = S::current();
    const AppThemeExtension& ext = getAppThemeExt();
    if (income) {
        input.seriesNames << texts->income();
        input.colors << ext.incomeYellow;
    }
    if (expense) {
        input.seriesNames << texts->expense();
        input.colors << ext.expenseGreen;
    }
    input.xTitle = texts->chartsColumnDate();
    input.seriesCount = static_cast<int>(input.seriesNames.size());
    return input;
}

QWidget* ChatRoomChartsDay::_buildChart() {
    if (_rows.isEmpty()) {
        return EmptyView::empty();
    }
    return buildDataBarChart(barInput(_rows, kinds()));
}

QWidget* ChatRoomChartsDay::_buildTable() {
    std::vector<ChartRowMap> maps;
    maps.reserve(static_cast<std::size_t>(_rows.size()));
    for (const ChargeOverviewResponseChartsDay& row : std::as_const(_rows)) {
        maps.push_back(row.toMap());
    }
    const double total = totalMoney(_rows).toDouble();
    std::function<void(int)> tap;
    if (_onRow) {
        tap = [this](int index) { _onRow(kinds(), index); };
    }
    return buildDataTableView({chargeOverviewChartsDayNames(), chargeOverviewChartsDayFields(),
                               {Qt::AlignHCenter, Qt::AlignRight, Qt::AlignRight}, {2, 1, 1}},
                              maps,
                              [total](const ChartRowMap& row, const QString& field, const ChartRowMap& value) {
                                  return std::optional(chargeOverviewChartsDayFieldFormatter(row, field, value, total));
                              },
                              std::move(tap));
}
