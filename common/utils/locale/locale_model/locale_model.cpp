/*
 * Loads, switches and saves the user's locale setting, while LocaleUtil holds the current value,
 * so the getters read it afresh at each call. The static `localeConfig` overload that takes a
 * setting stores it and starts the loader and the save without waiting; `setLocaleConfig` wraps it
 * and emits `changed`. Calling the static one directly therefore tells no view.
 */
#include "common/utils/locale/locale_model/locale_model.h"

#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/locale/localization_const.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"

namespace {

// Missing globals count as not showing, and the stage must be past `showing`, not equal to it.
bool viewsAreShowing() {
    const auto* globals = AppGlobalVarsBase::instance();
    return globals != nullptr && globals->appLifeStage() > AppLifeStage::showing;
}

}  // namespace

LocaleModel::LocaleModel() {
    ServiceRegistry::instance().put(
        std::make_shared<LocaleUtil::PlatformLocaleNameSource>(LocaleUtil::PlatformLocaleNameSource{&PlatformUtil::platformLocaleName}));
    LocaleUtil::storeLocaleConfig(SharedPreferenceUtils::getLocale());
}

std::shared_ptr<LocaleModel> LocaleModel::instance() {
    static const std::shared_ptr<LocaleModel> model = std::make_shared<LocaleModel>();
    return model;
}

QString LocaleModel::getLocaleName() {
    return LocaleUtil::getLocaleName(LocaleUtil::localeConfig());
}

bool LocaleModel::isEN() {
    return LocalizationConst::isEN(getLocaleName());
}

QString LocaleModel::localeTitle() {
    return LocaleUtil::getLocaleTitle(LocaleUtil::localeConfig(), LocaleUtil::localeConfig());
}

QLocale LocaleModel::getLocale() {
    return LocaleUtil::getLocale(LocaleUtil::localeConfig());
}

QString LocaleModel::localeConfig() {
    return LocaleUtil::localeConfig();
}

void LocaleModel::localeConfig(const QString& setting) {
    // Read before the new setting is stored, as `getLocaleName` resolves whatever is stored at
    // that moment.
    const QString oldLanguage = getLocaleName();
    LocaleUtil::storeLocaleConfig(setting);
    // The date names follow the current language at every use, so no date locale is cached to reset.
    const auto loader = ServiceRegistry::instance().findShared<ChangedLoader>();
    // The registered entry and its function are both optional; without them the setting still
    // changes and is saved.
    if (getLocaleName() != oldLanguage && loader && loader->load) {
        startGuarded(loader->load(getLocale()), QStringLiteral("localeChangedLoader"));
    }
    // Stored even when the language stays the same: an explicit "zh" on a Chinese system must not
    // come back as "auto" at the next start.
    startGuarded(SharedPreferenceUtils::saveLocale(setting), QStringLiteral("saveLocale"));
}

QCoro::Task<void> LocaleModel::setLocaleConfig(QString setting) {
    if (setting == LocaleUtil::localeConfig()) {
        co_return;
    }
    localeConfig(setting);
    if (viewsAreShowing()) {
        // Sent for any changed setting, even one resolving to the same language, and possibly
        // before the loader or the save has finished.
        Q_EMIT changed();
    }
}
