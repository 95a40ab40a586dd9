#pragma once

#include "common/utils/locale/locale_messages.h"

#include <QString>
#include <QStringList>

#include <vector>

enum class ErrorTranlationType { network, service, ui };

// One known error text: recognised when all its keywords occur in an error text (case ignored), and
// replaced by a short message in the user's language, or by the empty text, which suppresses the toast.
class ErrorTranslatorItem {
public:
    // Lower-cases the keywords and registers the texts (by language code) in the message sets.
    ErrorTranslatorItem(const QStringList& keywords, ErrorTranlationType type, const LocaleTexts& texts);

    // "__errorTranslatorItem_" followed by the keywords joined with "|".
    const QString& key() const { return _key; }
    ErrorTranlationType type() const { return _type; }
    const QStringList& keywords() const { return _keywords; }
    // The message in the current language, falling back to English, then Chinese, then "".
    QString message() const;
    // Whether every keyword occurs in `lowerText` (already lower case).
    bool matches(const QString& lowerText) const;

private:
    QString _key;
    ErrorTranlationType _type;
    QStringList _keywords;
};

// The known error texts (made together on first use).
const ErrorTranslatorItem& errorSSOUrlExpired();
const ErrorTranslatorItem& errorLayoutOverflowed();
const ErrorTranslatorItem& errorConnectionAttemptCancelled();
const ErrorTranslatorItem& errorConnectionClosed();
const ErrorTranslatorItem& errorCannotAssignRequestedAddress();
const ErrorTranslatorItem& errorFailedHostLookup();
const ErrorTranslatorItem& errorNoRouteToHost();
const ErrorTranslatorItem& errorRemoteException();
const ErrorTranslatorItem& errorClientSocketException();
const ErrorTranslatorItem& errorConnectionRefused();
const ErrorTranslatorItem& errorTokenException();
const ErrorTranslatorItem& errorServiceSQLException();

// The items in the order they are tried.
const std::vector<const ErrorTranslatorItem*>& errorTranslator();

// The text an error toast shows for `text`: the message of the first item that matches (the empty
// text for a network item while the network status is failed), or `text` unchanged.
QString tryMatchErrorTranslator(const QString& text);
