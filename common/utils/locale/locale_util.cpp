/*
 * Keeps the one locale setting of the process and turns settings into a language of the
 * dictionary. The lookups go through getLocaleName, which asks the platform when the setting is
 * empty or "auto" and falls back to Chinese.
 */
#include "common/utils/locale/locale_util.h"

#include "common/utils/locale/localization_const.h"
#include "common/utils/runtime/service_registry.h"

namespace {

// localeConfig hands out a reference to this very string, so a caller that holds on to it sees
// later changes.
QString& configSlot() {
    static QString config = QStringLiteral("auto");
    return config;
}

}  // namespace

const QString& LocaleUtil::localeConfig() {
    return configSlot();
}

void LocaleUtil::storeLocaleConfig(const QString& setting) {
    configSlot() = setting;
}

QString LocaleUtil::getLocaleName(const QString& setting) {
    QString name = setting.isEmpty() || setting == QLatin1String("auto") ? platformLocaleName() : setting;
    name = name.toLower();
    // Cuts the region off: "en_US" is lower-cased to "en_us" and becomes "en"; "fr_FR" becomes
    // "fr", which the dictionary lacks, so the answer is "zh".
    if (name.indexOf(QLatin1Char('_'), 1) > 0) {
        name = name.left(name.indexOf(QLatin1Char('_')));
    }
    return LocalizationConst::find(name) != nullptr ? name : QStringLiteral("zh");
}

bool LocaleUtil::isZH() {
    return getLocaleName(localeConfig()).startsWith(QLatin1String("zh"));
}

QString LocaleUtil::getLocaleTitle(const QString& setting, const QString& text) {
    if (text == QLatin1String("auto")) {
        // No null check is needed, since getLocaleName returns only codes the dictionary has; its
        // "zh" entry must therefore stay.
        return LocalizationConst::find(getLocaleName(setting))->autoTitle;
    }
    const LanguageItem* item = LocalizationConst::find(getLocaleName(text));
    return item != nullptr ? item->title : text;
}

QLocale LocaleUtil::getLocale(const QString& setting) {
    const LanguageItem* item = LocalizationConst::find(getLocaleName(setting));
    return item != nullptr ? item->locale : LocalizationConst::localeDict().front().second.locale;
}

QString LocaleUtil::platformLocaleName() {
    const auto* source = ServiceRegistry::instance().find<PlatformLocaleNameSource>();
    return source != nullptr && source->name ? source->name() : QLocale::system().name();
}
