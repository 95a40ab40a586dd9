#include "app/generated/l10n.h"

#include "app/generated/messages_all.h"
#include "common/utils/logger/log.h"

#include <QObject>
#include <QVariant>

Q_DECLARE_METATYPE(std::shared_ptr<const S>)

namespace {

constexpr const char* kLayerProperty = "_qb_catalogue";

std::shared_ptr<const S>& currentSlot() {
    static std::shared_ptr<const S> current;
    return current;
}

bool isSupportedLanguage(const QString& languageCode) {
    return languageCode == QLatin1String("en") || languageCode == QLatin1String("zh");
}

}  // namespace

CatalogueLocale CatalogueLocale::fromQLocale(const QLocale& locale) {
    // A Qt locale always has a region, and "zh" and "zh_CN" are the same locale to Qt: bcp47Name leaves out the
    // script and region Qt would assume anyway, so the root's "zh" and "en" load by their language alone.
    const QStringList parts = locale.bcp47Name().split(QLatin1Char('-'));
    CatalogueLocale result;
    result.languageCode = parts.value(0);
    if (parts.size() == 3) {
        result.scriptCode = parts.at(1);
        result.countryCode = parts.at(2);
    } else if (parts.size() == 2) {
        // A script subtag has four letters; anything else is a region.
        if (parts.at(1).size() == 4) {
            result.scriptCode = parts.at(1);
        } else {
            result.countryCode = parts.at(1);
        }
    }
    return result;
}

QString CatalogueLocale::localeName() const {
    if (countryCode && countryCode->isEmpty()) {
        return languageCode;
    }
    QStringList parts{languageCode};
    if (scriptCode && !scriptCode->isEmpty()) {
        parts << *scriptCode;
    }
    if (countryCode) {
        parts << *countryCode;
    }
    return parts.join(QLatin1Char('_'));
}

std::shared_ptr<const S> S::load(const CatalogueLocale& locale) {
    const QString name = intl::canonicalizedLocale(locale.localeName());
    // A locale without a table still becomes the default: every accessor then answers in English.
    intl::initializeMessages(name);
    intl::setDefaultLocale(name);
    currentSlot() = std::make_shared<const S>(Token{});
    return currentSlot();
}

std::shared_ptr<const S> S::load(const QLocale& locale) {
    return load(CatalogueLocale::fromQLocale(locale));
}

std::shared_ptr<const S> S::current() {
    if (const auto& current = currentSlot()) {
        return current;
    }
    // Departure: the English texts (logged once), not a null-value failure: failing would end the program at any
    // text read before the root's first build.
    static bool reported = false;
    if (!reported) {
        reported = true;
        Log::e(QStringLiteral("message catalogue read before it was loaded; answering in English"));
    }
    static const auto unloaded = std::make_shared<const S>(Token{});
    return unloaded;
}

void S::provide(QObject* layer, std::shared_ptr<const S> catalogue) {
    if (layer) {
        layer->setProperty(kLayerProperty, QVariant::fromValue(std::move(catalogue)));
    }
}

std::shared_ptr<const S> S::maybeOf(const QObject* context) {
    for (const QObject* object = context; object; object = object->parent()) {
        const QVariant held = object->property(kLayerProperty);
        if (held.isValid()) {
            if (auto catalogue = held.value<std::shared_ptr<const S>>()) {
                return catalogue;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<const S> S::of(const QObject* context) {
    if (auto catalogue = maybeOf(context)) {
        return catalogue;
    }
    // Departure: the current catalogue (logged), not a null-value failure: a widget built outside the root's layer
    // (a window of its own) would end the program at its first text.
    Log::e(QStringLiteral("no localization layer above %1; using the current catalogue")
               .arg(context ? QString::fromLatin1(context->metaObject()->className()) : QStringLiteral("null")));
    return current();
}

#define QB_S_DEFINE(key, english) \
    QString S::key() const { return intl::lookupMessage(QStringLiteral(english), u"" #key); }
QB_CATALOGUE_ACCESSORS(QB_S_DEFINE)
#undef QB_S_DEFINE

const QList<CatalogueLocale>& AppLocalizationDelegate::supportedLocales() {
    static const QList<CatalogueLocale> locales{{QStringLiteral("en"), std::nullopt, std::nullopt},
                                                {QStringLiteral("zh"), std::nullopt, std::nullopt}};
    return locales;
}

bool AppLocalizationDelegate::isSupported(const CatalogueLocale& locale) const {
    return isSupportedLanguage(locale.languageCode);
}

bool AppLocalizationDelegate::isSupported(const QLocale& locale) const {
    return isSupported(CatalogueLocale::fromQLocale(locale));
}
