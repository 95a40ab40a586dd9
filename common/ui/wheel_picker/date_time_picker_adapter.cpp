/*
 * Translates between a date and time value and the row numbers of the wheels. `_value` holds the
 * state: getLength and itemText describe the rows of the current column from it, doShow turns it
 * into selected rows, and doSelect writes a chosen row back. After each choice the value is put
 * inside the bounds before the wheels are told to read again.
 */
#include "common/ui/wheel_picker/date_time_picker_adapter.h"

#include "common/ui/wheel_picker/wheel_picker.h"
#include "common/utils/runtime/clock.h"

#include <algorithm>

namespace {

// Pads on the left, so 7 becomes "07"; a longer number is kept whole.
QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

DateTimePickerAdapter::DateTimePickerAdapter(DateTimeType type, QDateTime value, QDateTime minimum,
                                             QDateTime maximum, DateTimeSuffixes suffixes)
    : _type(type),
      _columns(columnsOf(type)),
      _value(value.isValid() ? std::move(value) : Clock::instance().now()),
      _minimum(minimum.isValid() ? std::move(minimum) : QDateTime(QDate(1900, 1, 1), QTime(0, 0))),
      _maximum(maximum.isValid() ? std::move(maximum) : QDateTime(QDate(2100, 12, 31), QTime(23, 59, 59))),
      _suffixes(std::move(suffixes)) {
    // Bounds in the wrong order are exchanged, so the year column has at least one row. This also
    // covers a default: a minimum in 2150 without a maximum gives a range from the end of 2100 to
    // that minimum.
    if (_maximum < _minimum) {
        std::swap(_minimum, _maximum);
    }
    _clamp();
}

// The position in this list is the column number used by the other methods. The year is column 0
// in kYMD but column 2 in kMDY, so code must ask `_kindOf` rather than assume a place.
QList<DateTimeColumn> DateTimePickerAdapter::columnsOf(DateTimeType type) {
    using C = DateTimeColumn;
    switch (type) {
        case DateTimeType::kYMD:
            return {C::year, C::month, C::day};
        case DateTimeType::kYMDHM:
            return {C::year, C::month, C::day, C::hour, C::minute};
        case DateTimeType::kYM:
            return {C::year, C::month};
        case DateTimeType::kY:
            return {C::year};
        case DateTimeType::kHM:
            return {C::hour, C::minute};
        case DateTimeType::kMDY:
            return {C::month, C::day, C::year};
    }
    return {};
}

double DateTimePickerAdapter::columnWeight(int column) const {
    // The range is checked first because `_kindOf` uses QList::at, which must not get an index
    // outside the list.
    return column >= 0 && column < _columns.size() && _kindOf(column) == DateTimeColumn::year ? 3 : 2;
}

int DateTimePickerAdapter::getLength() const {
    const int column = currentColumn();
    if (column >= _columns.size()) {
        return 0;
    }
    switch (_kindOf(column)) {
        case DateTimeColumn::year:
            // Both end years count: 1900 to 2100 gives 201 rows.
            return _maximum.date().year() - _minimum.date().year() + 1;
        case DateTimeColumn::month:
            // The bounds do not shorten the month, day and time columns. A row outside them can be
            // chosen, and `_clamp` then moves the value back.
            return 12;
        case DateTimeColumn::day:
            // Depends on the value's month and year: 29 rows in February 2024, 31 in March.
            return _value.date().daysInMonth();
        case DateTimeColumn::hour:
            return 24;
        case DateTimeColumn::minute:
        case DateTimeColumn::second:
            return 60;
    }
    return 0;
}

QString DateTimePickerAdapter::itemText(int index) const {
    const int column = currentColumn();
    if (column >= _columns.size()) {
        return {};
    }
    const DateTimeColumn kind = _kindOf(column);
    QString text;
    switch (kind) {
        case DateTimeColumn::year:
            // Row 0 is the minimum's year, so with a minimum in 1900 row 124 reads 2024.
            text = QString::number(_minimum.date().year() + index);
            break;
        case DateTimeColumn::month:
        case DateTimeColumn::day:
            // Months and days start at 1, so row 0 reads "01"; hours, minutes and seconds start at
            // 0 and read "00".
            text = twoDigits(index + 1);
            break;
        case DateTimeColumn::hour:
        case DateTimeColumn::minute:
        case DateTimeColumn::second:
            text = twoDigits(index);
            break;
    }
    // A column without an entry in the hash gets no suffix.
    return text + _suffixes.value(kind);
}

// The reverse of itemText, in column order. With kYMDHM and a minimum in 1900, 5 March 2024 14:30
// gives the rows 124, 2, 4, 14, 30.
void DateTimePickerAdapter::doShow() {
    QList<int> selects;
    const QDate date = _value.date();
    const QTime time = _value.time();
    for (DateTimeColumn kind : _columns) {
        switch (kind) {
            case DateTimeColumn::year:
                selects << date.year() - _minimum.date().year();
                break;
            case DateTimeColumn::month:
                selects << date.month() - 1;
                break;
            case DateTimeColumn::day:
                selects << date.day() - 1;
                break;
            case DateTimeColumn::hour:
                selects << time.hour();
                break;
            case DateTimeColumn::minute:
                selects << time.minute();
                break;
            case DateTimeColumn::second:
                selects << time.second();
                break;
        }
    }
    setSelects(selects);
}

void DateTimePickerAdapter::doSelect(int column, int index) {
    if (column < 0 || column >= _columns.size()) {
        return;
    }
    // Starts from all fields of the present value, so those without a column survive the choice.
    const QDate date = _value.date();
    int year = date.year();
    int month = date.month();
    int day = date.day();
    QTime time = _value.time();
    switch (_kindOf(column)) {
        case DateTimeColumn::year:
            year = _minimum.date().year() + index;
            break;
        case DateTimeColumn::month:
            month = index + 1;
            break;
        case DateTimeColumn::day:
            day = index + 1;
            break;
        case DateTimeColumn::hour:
            time = QTime(index, time.minute(), time.second(), time.msec());
            break;
        case DateTimeColumn::minute:
            time = QTime(time.hour(), index, time.second(), time.msec());
            break;
        case DateTimeColumn::second:
            time = QTime(time.hour(), time.minute(), index, time.msec());
            break;
    }
    // Must come before the new date is built, since 31 February would be an invalid QDate. Going
    // from 31 January 2024 to February gives min(31, 29) = 29.
    day = std::min(day, QDate(year, month, 1).daysInMonth());
    // Same zone as before; only the fields change.
    _value.setDate(QDate(year, month, day));
    _value.setTime(time);
    _clamp();
    // The day column's length and the other selections may have changed with the value.
    notifyDataChanged();
}

// Takes over the whole bound, not just the field that passed it. With a maximum of 10 June 12:00,
// choosing December for 20 March 08:00 gives 10 June 12:00, so the day and time change too.
bool DateTimePickerAdapter::_clamp() {
    if (_value < _minimum) {
        _value = _minimum;
        return true;
    }
    if (_value > _maximum) {
        _value = _maximum;
        return true;
    }
    return false;
}
