/*
 * Period checks and text for the date dialogs, resting on DateTimeUtil for second-level comparison
 * and day counting.
 */
#include "common/utils/datetime/date_time_select_range.h"

#include "common/utils/datetime/date_time_util.h"

namespace {
QString valueText(const QDateTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("null");
}
}  // namespace

// With begin at 10:00:00.000, a time of 09:59:59.500 still passes, because the half second
// truncates to zero in compare.
bool DateTimeSelectRange::inRange(const QDateTime& time) const {
    return !(DateTimeUtil::compare(begin, time) > 0 || DateTimeUtil::compare(time, end) > 0);
}

void DateTimeSelectRange::clear() {
    begin = QDateTime();
    end = QDateTime();
}

void DateTimeSelectRange::setOneDay(const QDateTime& time) {
    begin = time;
    end = time;
}

// After setOneDay both ends share a date, so this gives 1.0.
std::optional<double> DateTimeSelectRange::totalDays() const {
    if (!begin.isValid() || !end.isValid()) {
        return std::nullopt;
    }
    return DateTimeUtil::durationDays(begin, end);
}

QString DateTimeSelectRange::toString() const {
    return valueText(begin) + QStringLiteral(" - ") + valueText(end);
}
