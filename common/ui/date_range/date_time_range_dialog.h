#pragma once

#include "common/ui/calendar/date_calendar_view.h"
#include "common/ui/date_range/data_select_result.h"
#include "common/ui/date_range/date_select_tab.h"
#include "common/ui/date_range/time_ranges_row.h"
#include "common/ui/wheel_picker/wrapped_picker.h"
#include "common/utils/datetime/date_time_select_range.h"
#include "common/utils/datetime/duration_range.h"
#include "common/utils/locale/kit_text.h"
#include "common/utils/operation/operation_value.h"
#include "common/utils/runtime/rx.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DateTabBar;
class QLabel;
class QVBoxLayout;

// What the date dialog is opened with.
struct DateRangeOptions {
    // The initial start and end (the end only counts in range mode).
    DateTimeSelectRange range = {};
    // Dates the wheels must reach beyond 1930 to 2030.
    std::optional<DateTimeSelectRange> maxMinRange = std::nullopt;
    // Empty: "选择日期范围" / "Select date range" in range mode, else "选择日期" / "Select a date".
    QString title = {};
    bool showClear = true;
    bool showToday = true;
    bool showTime = false;
    // Empty: the default tabs of the mode.
    QList<DateSelectTab> tabs = {};
    bool rangeMode = true;
    // Height of the sheet in logical pixels.
    double height = 570;
    // In range mode, the most calendar days from the start's date to the end's date.
    std::optional<int> maxDays = std::nullopt;
    // What the screen hides at the bottom (nothing on a desktop window).
    double bottomInset = 0;
};

// The content of the date and time sheet: a header with the close cross, the title and the actions
// Today / reset / clear; a row of tabs when there are several; the selected tab's wheels, calendar or
// time presets; the confirm button. Every tab edits one shared range; confirming applies the selected
// tab's rule, checks the range and closes with the result.
class DateTimeRangeDialog : public QWidget {
    Q_OBJECT
public:
    using Result = OperationValue<DataSelectResult>;
    // Closes the sheet with the result: cancel without a value, or submit with the chosen range.
    using Closer = std::function<void(const Result&)>;

    DateTimeRangeDialog(DateRangeOptions options, Closer closer, DateCalendarView::MonthPicker monthPicker = {},
                        QWidget* parent = nullptr);

    const DateRangeOptions& options() const { return _options; }
    const DateTimeSelectRange& range() const { return _range; }
    const DateTimeSelectRange& limits() const { return _limits; }
    const QList<DateSelectTab>& tabs() const { return _tabs; }
    DateSelectTab checkedTab() const { return _checkedTab.value(); }
    QString title() const;
    const Rx<QDateTime>& focusedDay() const { return _focusedDay; }
    const Rx<std::optional<DurationRange>>& selectedTimeRange() const { return _selectedTimeRange; }
    double contentHeight() const;
    double wheelHeight() const;

    // The parts on show (null when the selected tab has none).
    DateTabBar* tabBar() const { return _tabBar; }
    const QList<QPointer<WrappedPicker>>& wheels() const { return _wheels; }
    DateCalendarView* calendar() const { return _calendar; }
    TimeRangesRow* timeRanges() const { return _timeRanges; }
    // The tap area of "today", "reset", "clear", "close" or "confirm"; null when not shown.
    QWidget* button(const QString& name) const;

    void selectTab(int index);
    // The header's actions and the confirm button.
    void today();
    void reset();
    void clear();
    void close();
    void confirm();
    // The tab rule on `t` (missing: the range's start) for the shared range.
    void updateWeekMonthYearDate(DateSelectTab tab, const QDateTime& t);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The keys start on the tab's own controls (the calendar's day, the wheel), as a dialog's start on
    // what it asks for.
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildHeader();
    void _rebuild();
    // The start's wheel, and in range mode the end's, each under its caption: dates (with times when
    // shown) or times of day.
    void _addRangeWheels(QVBoxLayout* column, bool timeOfDay);
    QWidget* _buildDayTab();
    QWidget* _buildTimeTab();
    QWidget* _buildWheelTab(DateSelectTab tab);
    QLabel* _caption(const KitTextPair& text) const;
    WrappedPicker* _wheel(std::shared_ptr<WheelPickerAdapter> adapter, double height, bool looping,
                          std::function<void()> onChange);
    void _onPreset(const DurationRange& preset);

    DateRangeOptions _options;
    Closer _closer;
    DateCalendarView::MonthPicker _monthPicker;
    DateTimeSelectRange _range;
    DateTimeSelectRange _limits;
    QList<DateSelectTab> _tabs;
    Rx<DateSelectTab> _checkedTab;
    QDateTime _initStartValue;
    QDateTime _initEndValue;
    Rx<QDateTime> _focusedDay;
    Rx<std::optional<DurationRange>> _selectedTimeRange;
    // The confirm button always looks active.
    Rx<bool> _confirmActive{true};

    QVBoxLayout* _contentLayout = nullptr;
    QPointer<QWidget> _content;
    QWidget* _confirmButton = nullptr;
    DateTabBar* _tabBar = nullptr;
    QList<QPointer<WrappedPicker>> _wheels;
    QPointer<DateCalendarView> _calendar;
    QPointer<TimeRangesRow> _timeRanges;
};
