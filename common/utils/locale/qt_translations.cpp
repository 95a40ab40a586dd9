/*
 * Keeps at most one Qt translator installed and swaps it when the interface language changes. A
 * switch first takes out the old translator, then loads and installs the Chinese one if that is
 * wanted; the shared record is filled only after success, so it describes what is really
 * installed.
 */
#include "common/utils/locale/qt_translations.h"

#include "common/utils/logger/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace {

struct QtCatalogue {
    // Owned by the application object, so it goes with it.
    QPointer<QTranslator> translator;
    QString language;
    // Never reset, so repeated language switches give one warning per run.
    bool missingLogged = false;
};

QtCatalogue& qtCatalogue() {
    static QtCatalogue catalogue;
    return catalogue;
}

void removeQtCatalogue(QtCatalogue& catalogue) {
    if (catalogue.translator != nullptr) {
        QCoreApplication::removeTranslator(catalogue.translator);
        // Deleting the translator also clears the QPointer, so the record needs no reset of its
        // own.
        delete catalogue.translator;
    }
    catalogue.language.clear();
}

}  // namespace

bool QtTranslations::follow(const QString& languageCode) {
    QtCatalogue& catalogue = qtCatalogue();
    // The translator needs the application object as its parent, so without one nothing is changed
    // and the call fails.
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    if (catalogue.translator != nullptr && catalogue.language == languageCode) {
        return true;
    }
    removeQtCatalogue(catalogue);
    // Any code but "zh" ends here, with the old catalogue gone and Qt's English source texts
    // showing. installedLanguage() is then empty, not "en".
    if (languageCode != QLatin1String("zh")) {
        return true;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_zh_CN" names the catalogues of every Qt module and loads them with it.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        // Not installed yet, so it can simply be deleted; otherwise each failed try would leave
        // one more child on the application.
        delete translator;
        if (!catalogue.missingLogged) {
            catalogue.missingLogged = true;
            Log::w(QStringLiteral("QtTranslations: no Chinese catalogue of Qt in ") + folder);
        }
        return false;
    }
    QCoreApplication::installTranslator(translator);
    catalogue.translator = translator;
    catalogue.language = languageCode;
    return true;
}

QString QtTranslations::installedLanguage() {
    const QtCatalogue& catalogue = qtCatalogue();
    return catalogue.translator != nullptr ? catalogue.language : QString();
}
