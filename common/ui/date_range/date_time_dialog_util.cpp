/*
 * Opens the date dialog in a sheet and hands its answer back to an awaiting caller. The
 * specialised pickers fill in a DateRangePickerOptions and await dateRangePicker, which translates
 * it for the dialog, waits for the sheet to close and unpacks the answer from a QVariant. The
 * calls can nest: the dialog gets pickMonth, which opens a second sheet through
 * datePickerScrollBottom.
 */
#include "common/ui/date_range/date_time_dialog_util.h"

#include "common/ui/date_range/date_time_range_dialog.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"

#include <fmt/printf.h>

namespace {

using Result = OperationValue<DataSelectResult>;

// The month picker of the calendar tab: the month tab alone, bounded by the calendar's limits.
QCoro::Task<std::optional<QDateTime>> pickMonth(QDateTime focused, DateTimeSelectRange limits) {
    // The sheet offers no clear action here, so an empty answer means the month choice was left
    // without confirming.
    return DateTimeDialogUtil::datePickerScrollBottom(
        std::move(focused), false,
        DatePickerScrollOptions{.maxEndDate = limits.end, .minStartDate = limits.begin, .tab = DateSelectTab::monthPicker});
}

// The date dialog in a bottom sheet `options.height` high (a centred dialog in the tablet layout);
// completes with what the dialog closed with, null when the sheet was dismissed.
QCoro::Task<QVariant> showDateSheet(DateRangeOptions options) {
    BottomDialogOptions sheet;
    sheet.initialSize = options.height;
    sheet.name = QString::fromLatin1(DateTimeDialogUtil::kRouteName);
    // The options are captured by copy and the closer is copied out of the context, because the
    // dialog calls it long after this builder has returned.
    DialogContentBuilder builder = [options](const DialogContext& context) -> QWidget* {
        const DialogCloser closer = context.closer;
        // The type wrapped in the QVariant must stay the one operationValueOf reads in
        // dateRangePicker, or a submitted range would be taken for a cancel.
        return new DateTimeRangeDialog(
            options, [closer](const Result& result) { closer.close(QVariant::fromValue(result)); }, &pickMonth);
    };
    co_return co_await showBottomDialog(std::move(builder), std::move(sheet));
}

}  // namespace

QCoro::Task<OperationValue<DataSelectResult>> DateTimeDialogUtil::dateRangePicker(QDateTime initStart,
                                                                                    DateRangePickerOptions options) {
    DateRangeOptions dialog;
    // For a single choice the end starts out equal to the start, and initEnd is ignored.
    dialog.range = DateTimeSelectRange(initStart, options.rangeMode ? options.initEnd : initStart);
    dialog.maxMinRange = options.maxMinRange;
    dialog.title = options.title;
    dialog.showClear = options.showClear;
    dialog.showToday = options.showToday;
    dialog.showTime = options.showTime;
    dialog.tabs = options.tabs;
    dialog.rangeMode = options.rangeMode;
    dialog.height = options.height;
    dialog.maxDays = options.maxDays;

    const QVariant closed = co_await showDateSheet(std::move(dialog));
    // The close cross answers cancel; a tap outside the sheet answers nothing, which is cancel too.
    const std::optional<Result> result = operationValueOf<DataSelectResult>(closed);
    co_return result ? *result : Result{OperationEnum::cancel, std::nullopt};
}

namespace {

// The options are made outside the coroutines: GCC 12 mishandles braced lists in a coroutine's frame.
DateRangePickerOptions weekPickerOptions() {
    DateRangePickerOptions options;
    options.height = 400;
    options.maxMinRange = DateTimeSelectRange();
    options.rangeMode = false;
    options.showClear = true;
    options.showTime = false;
    options.showToday = true;
    // With one tab the dialog shows no tab bar and opens directly on the week wheels.
    options.tabs = {DateSelectTab::weekPicker};
    return options;
}

DateRangePickerOptions scrollPickerOptions(bool showClear, const DatePickerScrollOptions& scroll) {
    DateRangePickerOptions options;
    options.height = 400;
    // Bounds the caller left out are null dates, the same value DateRangeRules::limits uses when
    // there is no maxMinRange at all.
    options.maxMinRange = DateTimeSelectRange(scroll.minStartDate, scroll.maxEndDate);
    options.rangeMode = false;
    options.showClear = showClear;
    options.showTime = scroll.showTime;
    options.showToday = true;
    options.tabs = {scroll.tab};
    return options;
}

DateRangePickerOptions noAlertOptions(const QString& endText) {
    DateRangePickerOptions options;
    options.initEnd = DateTimeUtil::parseTime(endText);
    options.rangeMode = true;
    options.showClear = false;
    options.showTime = true;
    options.showToday = false;
    options.tabs = {DateSelectTab::timePicker};
    // selectTitle is a printf format that takes the name of the period as its argument. The
    // conversions to and from std::string are UTF-8, so Chinese text survives them.
    const std::string title =
        fmt::sprintf(KitText::selectTitle.text().toStdString(), KitText::noAlertTime.text().toStdString());
    options.title = QString::fromStdString(title);
    return options;
}

// hours:minutes of a chosen time; "" for none.
QString minutesText(const std::optional<QDateTime>& value) {
    return value ? DateTimeUtil::formatTimeString(*value, false) : QString();
}

std::optional<QDateTime> startOf(const OperationValue<DataSelectResult>& result) {
    // A cancel has no value, and a clear has a value without a start. Both end up as nullopt, so
    // callers of the single pickers cannot tell them apart.
    if (result.value && result.value->start()) {
        return *result.value->start();
    }
    return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<QDateTime>> DateTimeDialogUtil::weekPickerBottom(QDateTime initial) {
    // Confirming turns the start into the Monday of its week, so the answer is a Monday even when
    // the wheel was never moved.
    const Result result = co_await dateRangePicker(std::move(initial), weekPickerOptions());
    co_return startOf(result);
}

QCoro::Task<std::optional<QDateTime>> DateTimeDialogUtil::datePickerScrollBottom(QDateTime initial, bool showClear,
                                                                                 DatePickerScrollOptions options) {
    const Result result = co_await dateRangePicker(std::move(initial), scrollPickerOptions(showClear, options));
    co_return startOf(result);
}

QCoro::Task<QStringList> DateTimeDialogUtil::noAlertTimePicker(QString endText, QString startText) {
    const Result result = co_await dateRangePicker(DateTimeUtil::parseTime(startText), noAlertOptions(endText));
    // An empty result stands in for a cancel, so the list has two entries in either case. The
    // start comes first in it, although the parameters take the end first.
    const DataSelectResult chosen = result.value.value_or(DataSelectResult());
    co_return QStringList{minutesText(chosen.start()), minutesText(chosen.end())};
}
