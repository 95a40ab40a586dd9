/*
 * Keeps the two message sets and the choice between them in one function-local static. Lookup and
 * choice are separate: `get` follows the locale setting in LocaleUtil, while `current`,
 * `isCurrentZh` and `currentCode` follow the last `setup`, so `setup` has to be given that
 * setting's language for both to agree.
 */
#include "common/utils/locale/locale_messages.h"

#include "common/utils/locale/locale_util.h"
#include "common/utils/locale/qt_translations.h"

#include <array>

namespace {

struct Sets {
    LocaleMessagesZh zh;
    LocaleMessagesEn en;
    // Points into this same object, so a copy of Sets would still refer to the original's set.
    LocaleMessagesBase* current = &zh;

    // Language code to set, in lookup order.
    std::array<std::pair<QString, LocaleMessagesBase*>, 2> list() {
        return {{{QStringLiteral("zh"), &zh}, {QStringLiteral("en"), &en}}};
    }
};

Sets& sets() {
    static Sets s;
    return s;
}

}  // namespace

LocaleMessagesZh& LocaleMessages::messagesZh() {
    return sets().zh;
}

LocaleMessagesEn& LocaleMessages::messagesEn() {
    return sets().en;
}

LocaleMessagesBase& LocaleMessages::current() {
    return *sets().current;
}

QString LocaleMessages::get(const QString& key, const std::optional<QString>& defaultValue) {
    const QString language = LocaleUtil::getLocaleName(LocaleUtil::localeConfig());
    for (const auto& [code, set] : sets().list()) {
        if (code == language) {
            // An empty stored text counts as found and ends the search, which is how a suppressed
            // message stays empty.
            if (auto text = (*set)[key]) {
                return *text;
            }
        }
    }
    // A language with its own set has been tried above, so its fallback is skipped; any other code
    // gets English, then Chinese.
    if (language != QLatin1String("en")) {
        if (auto text = sets().en[key]) {
            return *text;
        }
    }
    if (language != QLatin1String("zh")) {
        if (auto text = sets().zh[key]) {
            return *text;
        }
    }
    return defaultValue.value_or(key);
}

void LocaleMessages::set(const QString& key, const LocaleTexts& texts) {
    for (const auto& [code, set] : sets().list()) {
        const auto it = texts.find(code);
        if (it != texts.end()) {
            set->set(key, it->second.value_or(QString()));
        }
    }
}

void LocaleMessages::setAll(const std::vector<std::pair<QString, LocaleTexts>>& messages) {
    for (const auto& [key, texts] : messages) {
        set(key, texts);
    }
}

void LocaleMessages::setup(const QString& languageCode) {
    // The choice must be stored before `follow` is called, because `currentCode` reads it.
    sets().current = languageCode == QLatin1String("zh") ? static_cast<LocaleMessagesBase*>(&sets().zh)
                                                         : static_cast<LocaleMessagesBase*>(&sets().en);
    // Qt's own dialogs speak the same language as the kit.
    QtTranslations::follow(currentCode());
}

bool LocaleMessages::isCurrentZh() {
    return sets().current == &sets().zh;
}

QString LocaleMessages::currentCode() {
    return isCurrentZh() ? QStringLiteral("zh") : QStringLiteral("en");
}
