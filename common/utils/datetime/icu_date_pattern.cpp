/*
 * Builds one ICU formatter in the constructor and reuses it for each value. When ICU rejects the
 * pattern, _format stays null and format() answers with an empty string. Formatter and value must
 * agree on UTC, or the printed hour would shift.
 */
#include "common/utils/datetime/icu_date_pattern.h"

#include "common/utils/logger/log.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <limits>

IcuDatePattern::IcuDatePattern(const QString& pattern, const QString& localeName)
    : _pattern(pattern), _localeName(localeName) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName.toUtf8().constData());
    auto format = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(pattern.toStdString()), locale, status);
    if (U_FAILURE(status)) {
        Log::e(QStringLiteral("date pattern %1 (%2): %3").arg(pattern, localeName, QString::fromLatin1(u_errorName(status))));
        return;
    }
    // The value's own fields are handed over as if they were UTC, so format in UTC, on the proleptic
    // Gregorian calendar (no Julian switch in 1582).
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::getGMT()->clone(), locale, status);
    if (U_SUCCESS(status)) {
        calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
        // The formatter takes ownership here, hence release().
        format->adoptCalendar(calendar.release());
    }
    // Set on the formatter as well, so GMT holds even when the calendar above could not be built.
    format->setTimeZone(*icu::TimeZone::getGMT());
    _format = std::move(format);
}

IcuDatePattern::~IcuDatePattern() = default;

QString IcuDatePattern::format(const QDateTime& value) const {
    if (!_format || !value.isValid()) {
        return {};
    }
    // Relabels the fields without converting them: 10:00 at UTC+8 becomes 10:00 UTC, which prints
    // as 10:00.
    const QDateTime fields(value.date(), value.time(), Qt::UTC);
    icu::UnicodeString out;
    _format->format(static_cast<UDate>(fields.toMSecsSinceEpoch()), out);
    std::string text;
    out.toUTF8String(text);
    return QString::fromStdString(text);
}
