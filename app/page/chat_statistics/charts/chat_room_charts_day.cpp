/*
 * Shows one range's rows as bars, a calendar or a table inside a section frame, and passes the
 * user's choice of a row to the callback. The constructor derives the first and last dates, the
 * starting day and a lookup by day from the rows, then makes the controls and last the frame. The
 * frame calls back into the two build methods whenever it needs a body, and these read the current
 * mode, kinds and selected day. Changing a kind or the drawing therefore means updating that state
 * and rebuilding the body, never altering a chart in place.
 */
#include "app/page/chat_statistics/charts/chat_room_charts_day.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/charts_day_calendar.h"
#include "app/page/chat_statistics/charts/data_table_view.h"
#include "common/ui/views/empty_view.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/runtime/clock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A missing date and one that cannot be read both come out as none, so callers have a single case
// to check.
std::optional<QDateTime> dayRowDate(const ChargeOverviewResponseChartsDay& row) {
    const QDateTime at = row.date() ? toDateTime(QVariant(*row.date())) : QDateTime();
    return at.isValid() ? std::optional(at) : std::nullopt;
}

}  // namespace

ChatRoomChartsDay::ChatRoomChartsDay(QString title, StatisticsRangeType rangeType,
                                     QList<ChargeOverviewResponseChartsDay> rows, RowCallback onRow, QWidget* parent)
    : QWidget(parent), _rangeType(rangeType), _rows(std::move(rows)), _onRow(std::move(onRow)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!_rows.isEmpty()) {
        // The ends of the range are simply the first and last row; nothing is sorted here, so the
        // rows must arrive in date order.
        _firstDay = dayRowDate(_rows.first());
        _lastDay = dayRowDate(_rows.last());
    }
    _selectedDate = initialSelectedDate(_firstDay, _lastDay, Clock::instance().now());
    for (const ChargeOverviewResponseChartsDay& row : std::as_const(_rows)) {
        const auto at = dayRowDate(row);
        // Rows without a readable date go under 0, which is no calendar day's key, so the calendar
        // does not show them. A later row of the same day replaces the earlier one.
        _byDay.insert(at ? DateTimeHelper::intDate(*at) : 0, row);
    }
    _selector = ChargeKindSelector::set({ChargeKind::expense, ChargeKind::income});
    // The controls exist before the frame builds its first chart, which reads them.
    auto* space = new QWidget;
    // The switch is created for these two ranges alone, and showsCalendar takes its absence to
    // mean that there is no calendar. Other ranges get an empty spacer in its place.
    if (_rangeType == StatisticsRangeType::month || _rangeType == StatisticsRangeType::week) {
        _modeSwitch = new IconTextSwitcher(QString(), QString(), [this] {
            setDayChartMode(_chartMode == DayChartMode::bar ? DayChartMode::calendar : DayChartMode::bar);
        });
        // The label depends on showsCalendar, which reads the switch itself and the first day, so
        // both must be set by now.
        _styleModeSwitch();
        auto* row = new QHBoxLayout(space);
        row->setContentsMargins(6, 0, 6, 0);
        row->addWidget(_modeSwitch);
    } else {
        space->setFixedWidth(24);
    }
    _frame = new ChartSectionFrame(
        std::move(title), [this] { return _buildChart(); }, [this] { return _buildTable(); }, this);
    _frame->setActions({space, _selector});
    // The table always shows both kinds; only the chart follows the selection.
    connect(_selector, &ChargeKindSelector::selectionChanged, this, [this] {
        if (_frame->mode() == StatisticsDataViewMode::chart) {
            _frame->rebuildBody();
        }
    });
    column->addWidget(_frame);
}

std::optional<QDateTime> ChatRoomChartsDay::initialSelectedDate(const std::optional<QDateTime>& first,
                                                                const std::optional<QDateTime>& last, const QDateTime& now) {
    // Both ends count as inside. With rows from 1 to 31 March at midnight, 15 March gives the
    // current time, while 31 March at 09:00 is already past the last row and gives that row's
    // date, which is the same day.
    if (first && last && DateTimeUtil::compare(*first, now) <= 0 && DateTimeUtil::compare(now, *last) <= 0) {
        return now;
    }
    return last;
}

bool ChatRoomChartsDay::showsCalendar() const {
    // Without a readable first date the bars are drawn even in calendar mode. Building the
    // calendar relies on this check, as it falls back to the first day when no day is selected.
    return _modeSwitch != nullptr && _firstDay && _chartMode == DayChartMode::calendar;
}

void ChatRoomChartsDay::setDayChartMode(DayChartMode mode) {
    _chartMode = mode;
    _styleModeSwitch();
    // While the table is showing, only the mode and the label change; the chart picks up the new
    // mode when it is next built.
    if (_frame != nullptr && _frame->mode() == StatisticsDataViewMode::chart) {
        _frame->rebuildBody();
    }
}

void ChatRoomChartsDay::_styleModeSwitch() {
    if (_modeSwitch == nullptr) {
        return;
    }
    // The switch offers the other drawing.
    const auto texts = S::current();
    if (showsCalendar()) {
        _modeSwitch->setContent(QStringLiteral("bar_chart"), texts->chartsShowBars());
    } else {
        _modeSwitch->setContent(QStringLiteral("calendar_month"), texts->chartsShowCalendar());
    }
    // The two labels differ in length, so the width is set again from the new content.
    _modeSwitch->setFixedWidth(_modeSwitch->sizeHint().width());
}

int ChatRoomChartsDay::rowOfDay(const QDate& day) const {
    // The comparison is by day number, so the time of day in a row's date plays no part.
    const int wanted = DateTimeHelper::intDate(day);
    for (int i = 0; i < _rows.size(); ++i) {
        const auto at = dayRowDate(_rows[i]);
        if (at && DateTimeHelper::intDate(*at) == wanted) {
            return i;
        }
    }
    return -1;
}

const QList<ChargeKind>& ChatRoomChartsDay::kinds() const {
    return _selector->selected();
}

Money ChatRoomChartsDay::totalMoney(const QList<ChargeOverviewResponseChartsDay>& rows) {
    Money total;
    for (const ChargeOverviewResponseChartsDay& row : rows) {
        // A missing amount counts as zero.
        total += row.inTotalMoney().value_or(Money()) + row.outTotalMoney().value_or(Money());
    }
    return total;
}

DataBarChartInput ChatRoomChartsDay::barInput(const QList<ChargeOverviewResponseChartsDay>& rows,
                                              const QList<ChargeKind>& kinds) {
    // The unit is chosen from all rows and both kinds, whatever is selected, so switching kinds
    // never changes it. With 300 spent and nothing earned, the income bars show 0 money rather
    // than a count; only when the whole total is not above 0 does a row with 2 income charges draw
    // a bar of 2.
    const bool counting = !(totalMoney(rows) > Money());
    const bool income = kinds.contains(ChargeKind::income);
    const bool expense = kinds.contains(ChargeKind::expense);
    const auto value = [counting](const std::optional<Money>& money, const std::optional<qint64>& count) {
        return counting ? static_cast<double>(count.value_or(0)) : money.value_or(Money()).toDouble();
    };
    DataBarChartInput input;
    // Maps each date text to the index of its group, so a repeated date overwrites the values
    // there and the group keeps its first position.
    QHash<QString, std::size_t> places;
    for (const ChargeOverviewResponseChartsDay& row : rows) {
        if (!row.date()) {
            continue;
        }
        std::vector<std::optional<double>> values;
        // Values go in as income, then expense. The names and colours below must follow the same
        // order and conditions, or bars would be labelled with the wrong kind.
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
    // Counted from the names, so it equals the number of values in each group: 2 with both kinds
    // selected, 1 with one.
    input.seriesCount = static_cast<int>(input.seriesNames.size());
    return input;
}

QWidget* ChatRoomChartsDay::_buildChart() {
    if (_rows.isEmpty()) {
        return EmptyView::empty();
    }
    if (showsCalendar()) {
        // The remembered day comes first, so a rebuild after a change of kind or drawing opens on
        // the day the user had chosen.
        const QDate focused = (_selectedDate ? *_selectedDate : *_firstDay).date();
        auto* calendar = new ChartsDayCalendar(focused, _rangeType == StatisticsRangeType::week, _byDay, kinds(),
                                               [this](const QDate& day) {
                                                   if (_onRow) {
                                                       // A day without a row is reported too, with index
                                                       // -1, so the callback must be ready for that.
                                                       _onRow(kinds(), rowOfDay(day));
                                                   }
                                               });
        // The calendar is replaced on each rebuild, so its selection is kept here. On a long press
        // this runs before the row callback, since the calendar selects the day first.
        connect(calendar, &ChartsDayCalendar::selectedChanged, this,
                [this](const QDate& day) { _selectedDate = QDateTime(day, QTime(0, 0)); });
        return calendar;
    }
    return buildDataBarChart(barInput(_rows, kinds()));
}

QWidget* ChatRoomChartsDay::_buildTable() {
    std::vector<ChartRowMap> maps;
    // One map for each row, in the same order, so that a tapped table index can be used as an
    // index into the rows.
    maps.reserve(static_cast<std::size_t>(_rows.size()));
    for (const ChargeOverviewResponseChartsDay& row : std::as_const(_rows)) {
        maps.push_back(row.toMap());
    }
    const double total = totalMoney(_rows).toDouble();
    // Stays empty without a row callback, so the table is handed no tap action. The kinds are read
    // at the time of the tap and are those of the selector, although the table shows both.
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
