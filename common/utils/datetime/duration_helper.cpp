/*
 * Converts durations to and from field lists, day fractions, calendar times and text. Duration
 * counts microseconds; the day fraction and the calendar time drop anything below a millisecond,
 * while the text keeps all six decimals.
 */
#include "common/utils/datetime/duration_helper.h"

#include "common/utils/runtime/clock.h"

namespace {
constexpr qint64 msPerDay = 86400LL * 1000;

// Modulo that stays in [0, divisor).
qint64 positiveMod(qint64 value, qint64 divisor) {
    // The remainder in C++ takes the sign of the dividend: -1 % 24 is -1, which becomes 23.
    const qint64 r = value % divisor;
    return r < 0 ? r + divisor : r;
}

// Rounds down where plain division rounds toward zero: -1 by 24 gives -1 instead of 0, while the
// exact -48 by 24 stays -2.
qint64 floorDiv(qint64 value, qint64 divisor) {
    qint64 q = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) {
        --q;
    }
    return q;
}
}  // namespace

QList<qint64> DurationHelper::toList(Duration duration) {
    using namespace std::chrono;
    const qint64 us = duration.count();
    // Each entry starts from the total in its own unit and is then reduced: 90 minutes is 1 total
    // hour and 90 total minutes, giving 1 and 30.
    const qint64 days = us / duration_cast<microseconds>(hours(24)).count();
    const qint64 totalHours = duration_cast<hours>(duration).count();
    const qint64 totalMinutes = duration_cast<minutes>(duration).count();
    const qint64 totalSeconds = duration_cast<seconds>(duration).count();
    const qint64 totalMs = duration_cast<milliseconds>(duration).count();
    return {days, positiveMod(totalHours, 24), positiveMod(totalMinutes, 60), positiveMod(totalSeconds, 60),
            positiveMod(totalMs, 1000)};
}

Duration DurationHelper::fromList(const QList<qint64>& list) {
    using namespace std::chrono;
    // Short lists are allowed, with absent entries read as 0: [1, 2, 30] is 26 hours 30 minutes.
    const auto at = [&list](int i) { return i < list.size() ? list.at(i) : 0; };
    return duration_cast<Duration>(hours(24 * at(0)) + hours(at(1)) + minutes(at(2)) + seconds(at(3)) +
                                   milliseconds(at(4)));
}

double DurationHelper::toDays(Duration duration) {
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return static_cast<double>(ms) / 86400.0 / 1000.0;
}

QDateTime DurationHelper::toTime(Duration duration, std::optional<QDate> day) {
    const QDate base = day.value_or(Clock::instance().now().date());
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    // Rounding down keeps rest between 0 and one day, as the time of day requires. 25 hours gives
    // day 1 and 01:00; minus one hour gives day -1 and 23:00.
    const qint64 days = floorDiv(ms, msPerDay);
    const qint64 rest = ms - days * msPerDay;
    return QDateTime(base.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest)), Qt::LocalTime);
}

QString DurationHelper::toText(Duration duration) {
    const qint64 us = duration.count();
    const bool negative = us < 0;
    // Magnitude in unsigned arithmetic so the most negative value does not overflow.
    const quint64 abs = negative ? 0 - static_cast<quint64>(us) : static_cast<quint64>(us);
    // Hours are not reduced to days, so 26 and a half hours reads "26:30:00.000000".
    const quint64 hours = abs / 3600000000ULL;
    const quint64 minutes = (abs / 60000000ULL) % 60;
    const quint64 seconds = (abs / 1000000ULL) % 60;
    const quint64 micros = abs % 1000000ULL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}
