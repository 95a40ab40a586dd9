#pragma once

#include <QLocale>
#include <QString>

#include <functional>

// The user's locale setting ("auto", "zh" or "en") and its resolution to a supported language.
class LocaleUtil {
public:
    // Where the operating system's language comes from, registered in the ServiceRegistry (the
    // locale model registers the platform facade's).
    struct PlatformLocaleNameSource {
        std::function<QString()> name;
    };

    // The current setting; "auto" until the locale model sets it.
    static const QString& localeConfig();
    // Stores the setting as it is; the locale model's setter does the rest of a language switch.
    static void storeLocaleConfig(const QString& setting);

    // The language of `setting`, "zh" or "en": "auto" and "" follow the operating system, and every
    // unsupported language resolves to "zh".
    static QString getLocaleName(const QString& setting);
    // Whether the current setting resolves to Chinese.
    static bool isZH();
    // The display title of `text` ("auto" is named in the language of `setting`).
    static QString getLocaleTitle(const QString& setting, const QString& text);
    // The locale of the language of `setting`.
    static QLocale getLocale(const QString& setting);

    // The registered source's language, else the system locale's name.
    static QString platformLocaleName();
};
