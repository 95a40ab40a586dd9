#pragma once

#include "app/generated/catalogue_keys.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

class QObject;

// A locale as the catalogue reads it: a language code with optional script and region codes. A
// region that is present but empty counts as no region.
struct CatalogueLocale {
    QString languageCode;
    std::optional<QString> scriptCode;
    std::optional<QString> countryCode;

    // Language and, unless Qt's likely region for the language, script and region ("zh", "en_GB").
    static CatalogueLocale fromQLocale(const QLocale& locale);
    // The name the catalogue loads it by: the language alone when the region is present and empty,
    // else the codes joined by "_" ("zh", "zh_CN", "zh_Hant_TW").
    QString localeName() const;
};

// The application's message catalogue. The texts are declared once, with their key, Chinese and
// English text, in app/generated/messages.json; the accessors and both tables are generated from it
// at build time (cmake/GenerateCatalogue.cmake).
//
//   S::current()->chargeTime()        anywhere: screens, controllers, text functions of records
//   S::of(widget)->chargeTime()       in a widget below the application root
//
// Every accessor gives the text of its key in the language of the last load, its English text when
// that locale has no table. Texts come back unchanged: "%s" and "%d" are for the caller's formatter.
// Everything runs on the UI thread.
class S {
    struct Token {};

public:
    explicit S(Token) {}
    S(const S&) = delete;
    S& operator=(const S&) = delete;

    // Registers the table for `locale`, makes its name (canonical form) the default locale name and
    // a new instance current. Synchronous: when it returns, `current()` answers in the new language.
    static std::shared_ptr<const S> load(const CatalogueLocale& locale);
    static std::shared_ptr<const S> load(const QLocale& locale);

    // The instance of the last load. Read before any load is a programming fault: it is logged and
    // the answer is an instance that gives the English texts.
    static std::shared_ptr<const S> current();

    // The desktop form of the localization layer. There is no context tree of widgets to carry the
    // catalogue down, so the application root holds the instance it loaded (`provide`) and `of`
    // finds the one held nearest above `context` along its parent chain (the context itself first).
    static void provide(QObject* layer, std::shared_ptr<const S> catalogue);
    // Nothing when no object at or above `context` holds a catalogue.
    static std::shared_ptr<const S> maybeOf(const QObject* context);
    // As `maybeOf`; with no layer above it that is a programming fault: logged, and `current()` given.
    static std::shared_ptr<const S> of(const QObject* context);

#define QB_S_ACCESSOR(key, english) QString key() const;
    QB_CATALOGUE_ACCESSORS(QB_S_ACCESSOR)
#undef QB_S_ACCESSOR

    // One accessor as a value, for tables of texts: {Kind::a, &S::income}, read with text().
    using Text = QString (S::*)() const;
    QString text(Text accessor) const { return (this->*accessor)(); }
};

// Tells the application root which locales the catalogue serves and loads it for them.
class AppLocalizationDelegate {
public:
    // English, then Chinese, by language code alone.
    static const QList<CatalogueLocale>& supportedLocales();
    // True for the language codes "en" and "zh"; script and region do not matter.
    bool isSupported(const CatalogueLocale& locale) const;
    bool isSupported(const QLocale& locale) const;
    std::shared_ptr<const S> load(const CatalogueLocale& locale) const { return S::load(locale); }
    std::shared_ptr<const S> load(const QLocale& locale) const { return S::load(locale); }
    // A rebuilt root never needs the catalogue loaded again for the same locale.
    bool shouldReload(const AppLocalizationDelegate&) const { return false; }
};
