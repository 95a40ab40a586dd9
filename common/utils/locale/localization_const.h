#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <utility>
#include <vector>

// One supported language.
struct LanguageItem {
    QString title;      // the language's own name
    QLocale locale;     // only the language set
    QString autoTitle;  // how the automatic choice is named in this language
};

// The supported languages and the tests on language names.
class LocalizationConst {
public:
    // Language code to language, Chinese first.
    static const std::vector<std::pair<QString, LanguageItem>>& localeDict();
    // The language of `code`; nullptr when it is not supported.
    static const LanguageItem* find(const QString& code);
    // Whether the lower-cased name starts with "zh" / "en".
    static bool isZH(const QString& name);
    static bool isEN(const QString& name);
    // The locales of the dictionary, in its order.
    static QList<QLocale> supportedLocales();
};
