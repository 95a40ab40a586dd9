#pragma once

#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_messages.h"

#include <ostream>

// Sets the message-set language for one test and restores the previous one afterwards; the
// pattern formatters are dropped both times so each test sees its own language.
class LanguageScope {
public:
    explicit LanguageScope(const QString& code) : _previous(LocaleMessages::currentCode()) {
        LocaleMessages::setup(code);
        DateTimeUtil::resetPatternFormatters();
    }
    ~LanguageScope() {
        LocaleMessages::setup(_previous);
        DateTimeUtil::resetPatternFormatters();
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    QString _previous;
};

inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
