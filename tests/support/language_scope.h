#pragma once

#include "app/generated/l10n.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_util.h"

#include <QString>

// Switches the language setting, the message set and the application's catalogue for one scope and
// restores them afterwards.
class LanguageScope {
public:
    explicit LanguageScope(const QString& code)
        : _previous(LocaleMessages::currentCode()), _previousSetting(LocaleUtil::localeConfig()) {
        switchTo(code, code);
    }
    ~LanguageScope() { switchTo(_previous, _previousSetting); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    // What a language switch does: the setting, then the message set and the catalogue of its
    // language. The scope still restores the language it found.
    static void switchLanguage(const QString& code) {
        LocaleUtil::storeLocaleConfig(code);
        LocaleMessages::setup(code);
        S::load(QLocale(LocaleMessages::currentCode()));
    }

private:
    static void switchTo(const QString& messages, const QString& setting) {
        LocaleUtil::storeLocaleConfig(setting);
        LocaleMessages::setup(messages);
        S::load(QLocale(LocaleMessages::currentCode()));
    }

    QString _previous;
    QString _previousSetting;
};

// Test data in both languages: the Chinese text while the Chinese message set is current.
inline QString zhEn(const QString& zh, const QString& en) {
    return LocaleMessages::isCurrentZh() ? zh : en;
}
