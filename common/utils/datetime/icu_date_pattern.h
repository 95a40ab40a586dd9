#pragma once

#include <QDateTime>
#include <QString>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

// One LDML date pattern ("HH:mm", "EEEE HH:mm", "MMMd HH:mm", ...) bound to a locale, through ICU.
// It writes the fields of the value as they read (year, month, ..., whatever the value's zone), so
// a UTC+8 wall-clock value prints its UTC+8 fields on any machine.
class IcuDatePattern {
public:
    // `localeName` such as "zh_CN" or "en_US".
    IcuDatePattern(const QString& pattern, const QString& localeName);
    ~IcuDatePattern();
    IcuDatePattern(const IcuDatePattern&) = delete;
    IcuDatePattern& operator=(const IcuDatePattern&) = delete;

    // The formatted text; "" for a null value or when ICU could not build the pattern.
    QString format(const QDateTime& value) const;
    QString pattern() const { return _pattern; }
    QString localeName() const { return _localeName; }

private:
    QString _pattern;
    QString _localeName;
    std::unique_ptr<icu::SimpleDateFormat> _format;
};
