#pragma once

#include <QString>

// Qt's own texts (the file dialog's "Look in" and buttons, the standard dialog buttons, a line
// edit's menu) in the interface language, from the catalogues Qt installs beside itself (Debian's
// qt6-translations-l10n). Qt's source texts are English, so English needs no catalogue.
class QtTranslations {
public:
    // Puts Qt's catalogue of `languageCode` ("zh" or "en") in place of the one before; every widget
    // hears of it (LanguageChange), open dialogs too. False when the catalogue is missing (logged
    // once); Qt then speaks English.
    static bool follow(const QString& languageCode);
    // The language whose catalogue is installed, the empty text when none is.
    static QString installedLanguage();
};
