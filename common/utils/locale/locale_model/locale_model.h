#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// Holds the user's locale setting for the run: loads it from the preferences, switches it, stores it,
// runs the shell's catalogue loader for a new language and tells the views (`changed`).
class LocaleModel : public QObject {
    Q_OBJECT
public:
    // The shell's loader of its message catalogue for a locale, registered in the ServiceRegistry.
    struct ChangedLoader {
        std::function<QCoro::Task<void>(QLocale)> load;
    };

    // Takes the stored setting (the preferences must be loaded) and registers the platform facade as
    // the source of the operating system's language.
    LocaleModel();

    // The one model of the process, made on first use.
    static std::shared_ptr<LocaleModel> instance();

    static QString getLocaleName();
    static bool isEN();
    // The display title of the current setting.
    static QString localeTitle();
    static QLocale getLocale();

    static QString localeConfig();
    // Changes the setting and stores it. When it resolves to another language, the registered
    // ChangedLoader runs (without being awaited) for the new locale.
    static void localeConfig(const QString& setting);

    // The language switch: applies a changed setting and, from the splash screen on, notifies the views.
    QCoro::Task<void> setLocaleConfig(QString setting);

Q_SIGNALS:
    void changed();
};
