#pragma once

#include "common/ui/date_range/data_select_result.h"
#include "common/ui/date_range/date_select_tab.h"
#include "common/utils/datetime/date_time_select_range.h"
#include "common/utils/operation/operation_value.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// The named options of DateTimeDialogUtil::dateRangePicker.
struct DateRangePickerOptions {
    double height = 570;
    // Used in range mode only.
    QDateTime initEnd = {};
    // In range mode, the most days from the start's date to the end's date.
    std::optional<int> maxDays = std::nullopt;
    // Dates the wheels must reach beyond 1930 to 2030.
    std::optional<DateTimeSelectRange> maxMinRange = std::nullopt;
    bool rangeMode = true;
    bool showClear = true;
    bool showTime = false;
    bool showToday = true;
    // Empty: the default tabs of the mode.
    QList<DateSelectTab> tabs = {};
    // Empty: the default title of the mode.
    QString title = {};
};

// The named options of DateTimeDialogUtil::datePickerScrollBottom.
struct DatePickerScrollOptions {
    QDateTime maxEndDate = {};
    QDateTime minStartDate = {};
    bool showTime = false;
    DateSelectTab tab = DateSelectTab::dayPicker;
};

// Every choice of a date, a range, a week, a month, a year or a time-of-day range: the date dialog in
// a sheet of the page stack, awaited.
class DateTimeDialogUtil {
public:
    // The route name of the sheet.
    static constexpr const char* kRouteName = "dateDialogBottom";

    // The dialog with a start (and in range mode an end): `submit` with the chosen range, `clear`'s
    // empty range as `submit` too; else the action the sheet closed with, `cancel` when it closed
    // without one.
    static QCoro::Task<OperationValue<DataSelectResult>> dateRangePicker(QDateTime initStart,
                                                                         DateRangePickerOptions options = {});
    // The Monday of the chosen week; none when closed or cleared.
    static QCoro::Task<std::optional<QDateTime>> weekPickerBottom(QDateTime initial);
    // The chosen date (on the month tab the month's first day, on the year tab 1 January); none when
    // closed or cleared.
    static QCoro::Task<std::optional<QDateTime>> datePickerScrollBottom(QDateTime initial, bool showClear,
                                                                        DatePickerScrollOptions options = {});
    // The do-not-disturb period from its current end and start texts ("22:00", "7.30"): the chosen
    // start and end as "HH:mm"; two empty texts when the sheet is closed without confirming.
    static QCoro::Task<QStringList> noAlertTimePicker(QString endText, QString startText);
};
