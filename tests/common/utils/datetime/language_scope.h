#pragma once

#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"

#include <ostream>

// Switches the language setting and the message set for one test and restores both afterwards; the
// pattern formatters are dropped both times so each test sees its own language.
class LanguageScope {
public:
    explicit LanguageScope(const QString& code)
        : _previous(LocaleMessages::currentCode()), _previousSetting(LocaleUtil::localeConfig()) {
        switchTo(code, code);
    }
    ~LanguageScope() { switchTo(_previous, _previousSetting); }

    // What a language switch does: the setting, then the message set of its language.
    static void switchLanguage(const QString& code) {
        LocaleUtil::storeLocaleConfig(code);
        LocaleMessages::setup(code);
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    static void switchTo(const QString& messages, const QString& setting) {
        LocaleUtil::storeLocaleConfig(setting);
        LocaleMessages::setup(messages);
        DateTimeUtil::resetPatternFormatters();
    }

    QString _previous;
    QString _previousSetting;
};

inline QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
