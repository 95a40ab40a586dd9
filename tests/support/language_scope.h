#pragma once

#include "common/utils/datetime/date_time_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"

#include <QString>

// Switches the language setting and the message set for one scope and restores both afterwards;
// the date pattern formatters are dropped both times so each test sees its own language.
class LanguageScope {
public:
    explicit LanguageScope(const QString& code)
        : _previous(LocaleMessages::currentCode()), _previousSetting(LocaleUtil::localeConfig()) {
        switchTo(code, code);
    }
    ~LanguageScope() { switchTo(_previous, _previousSetting); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    // What a language switch does: the setting, then the message set of its language. The scope
    // still restores the language it found.
    static void switchLanguage(const QString& code) {
        LocaleUtil::storeLocaleConfig(code);
        LocaleMessages::setup(code);
    }

private:
    static void switchTo(const QString& messages, const QString& setting) {
        LocaleUtil::storeLocaleConfig(setting);
        LocaleMessages::setup(messages);
        DateTimeUtil::resetPatternFormatters();
    }

    QString _previous;
    QString _previousSetting;
};
