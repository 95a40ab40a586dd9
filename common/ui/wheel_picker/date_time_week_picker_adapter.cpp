/*
 * Offers a year column and a week column over one stored date. Rows are offsets: the year row
 * counts from `_firstYear`, the week row from the first week of the value's year. doSelect turns a
 * row into a date at midnight and puts it inside the bounds, and tells the wheels when rows or
 * selections may no longer match.
 */
#include "common/ui/wheel_picker/date_time_week_picker_adapter.h"

#include "common/ui/wheel_picker/wheel_picker.h"
#include "common/utils/datetime/date_time_util.h"
#include "common/utils/runtime/clock.h"

#include <algorithm>

namespace {
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;
}  // namespace

DateTimeWeekPickerAdapter::DateTimeWeekPickerAdapter(QDateTime value, QDateTime minimum, QDateTime maximum,
                                                     QString yearSuffix, QString weekSuffix)
    : _value(value.isValid() ? std::move(value) : Clock::instance().now()),
      _minimum(std::move(minimum)),
      _maximum(std::move(maximum)),
      _yearSuffix(std::move(yearSuffix)),
      _weekSuffix(std::move(weekSuffix)) {
    // A later minimum moves the first row, so one in 2020 makes row 0 read 2020; one before 1900
    // leaves the column starting at 1900.
    if (_minimum.isValid()) {
        _firstYear = std::max(kFirstYear, _minimum.date().year());
    }
    _verificationMinMaxValue();
}

int DateTimeWeekPickerAdapter::_lastYear() const {
    return _maximum.isValid() ? _maximum.date().year() : kLastYear;
}

int DateTimeWeekPickerAdapter::getLength() const {
    if (currentColumn() == year) {
        // Zero rather than a negative length when the last year lies before the first.
        return std::max(0, _lastYear() - _firstYear + 1);
    }
    if (currentColumn() == week) {
        return int(_weekLabels(_value.date().year()).size());
    }
    return 0;
}

QString DateTimeWeekPickerAdapter::itemText(int index) const {
    if (currentColumn() == year) {
        return QString::number(_firstYear + index) + _yearSuffix;
    }
    if (currentColumn() == week) {
        // A row past the end gives an empty text.
        return _weekLabels(_value.date().year()).value(index);
    }
    return {};
}

// The labels of a year are built once and kept, since itemText asks for the list again for each
// row. The reference points into the hash: use it before the next call, which may insert a year
// and move the entries.
const QStringList& DateTimeWeekPickerAdapter::_weekLabels(int y) const {
    auto found = _weekLabelCache.find(y);
    if (found == _weekLabelCache.end()) {
        found = _weekLabelCache.insert(y, DateTimeUtil::yearWeekSelectList(y, _weekSuffix));
    }
    return found.value();
}

int DateTimeWeekPickerAdapter::weekRowOf(const QDateTime& date) {
    const int index = DateTimeUtil::dateToWeekIndex(date, DateTimeUtil::yearFirstMonday(date.date().year()));
    // Week numbers count from 1 and rows from 0, so week 3 is row 2; a result below zero becomes
    // row 0.
    return std::max(0, index - 1);
}

void DateTimeWeekPickerAdapter::doShow() {
    const int y = std::min(_value.date().year(), kLastYear);
    setSelects({y - _firstYear, weekRowOf(_value)});
}

void DateTimeWeekPickerAdapter::doSelect(int column, int index) {
    const QDate date = _value.date();
    QDate chosen;
    if (column == year) {
        // A day the month lacks in that year runs on into the next month (29 February -> 1 March).
        chosen = QDate(_firstYear + index, date.month(), 1).addDays(date.day() - 1);
    } else if (column == week) {
        chosen = DateTimeUtil::yearWeekIndexMonday(date.year(), index + 1).date();
    } else {
        return;
    }
    // The time of day is dropped by a choice; a bound taken over below brings its own time along.
    _value = QDateTime(chosen, QTime(0, 0));
    // The bounds can move the value off the row just picked, for example to a minimum in the
    // middle of that week, so the wheels must then be told after a week choice too.
    const bool clamped = _verificationMinMaxValue();
    // A new year has its own number of weeks.
    if (clamped || column == year) {
        notifyDataChanged();
    }
}

// Missing bounds are filled in locally and the members stay invalid, because `_lastYear` tests the
// maximum for that. The comparison is between instants, so differing time zones do not upset it.
bool DateTimeWeekPickerAdapter::_verificationMinMaxValue() {
    const QDateTime minimum = _minimum.isValid() ? _minimum : QDateTime(QDate(kFirstYear, 1, 1), QTime(0, 0));
    const QDateTime maximum = _maximum.isValid() ? _maximum : QDateTime(QDate(kLastYear, 12, 31), QTime(23, 59, 59));
    if (_value.toMSecsSinceEpoch() < minimum.toMSecsSinceEpoch()) {
        _value = minimum;
        return true;
    }
    if (_value.toMSecsSinceEpoch() > maximum.toMSecsSinceEpoch()) {
        _value = maximum;
        return true;
    }
    return false;
}
