/*
 * Holds the fixed table of supported languages, built on first use, with the exact lookup and the
 * looser prefix tests on names.
 */
#include "common/utils/locale/localization_const.h"

const std::vector<std::pair<QString, LanguageItem>>& LocalizationConst::localeDict() {
    static const std::vector<std::pair<QString, LanguageItem>> dict = {
        {QStringLiteral("zh"),
         {QStringLiteral("简体中文"), QLocale(QLocale::Chinese), QStringLiteral("跟随系统")}},
        {QStringLiteral("en"), {QStringLiteral("English"), QLocale(QLocale::English), QStringLiteral("System")}},
    };
    return dict;
}

// Compares exactly, so "ZH" or "zh_cn" is not found and callers normalise first. The pointer leads
// into the static table, which is never changed, so callers may keep it but must not delete it.
const LanguageItem* LocalizationConst::find(const QString& code) {
    for (const auto& [key, item] : localeDict()) {
        if (key == code) {
            return &item;
        }
    }
    return nullptr;
}

bool LocalizationConst::isZH(const QString& name) {
    return name.toLower().startsWith(QLatin1String("zh"));
}

bool LocalizationConst::isEN(const QString& name) {
    return name.toLower().startsWith(QLatin1String("en"));
}

QList<QLocale> LocalizationConst::supportedLocales() {
    QList<QLocale> locales;
    for (const auto& entry : localeDict()) {
        locales.append(entry.second.locale);
    }
    return locales;
}
