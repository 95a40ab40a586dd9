/*
 * Turns raw error texts into short messages by trying a fixed table of keyword items in order, the
 * first match winning. Building the table, at its first use, also registers the items' texts in
 * LocaleMessages, and an item later looks its message up there under its own key, so a language
 * change needs no rebuilding. `tryMatchErrorTranslator` lower-cases the text once, walks the table
 * and returns the item's message, an empty text or the input as it came. The named accessors reach
 * the same items by position.
 */
#include "common/utils/locale/error_translator/error_translator.h"

#include "build_settings.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/kit_texts.h"

namespace {

using Type = ErrorTranlationType;

// LocaleMessages stores texts under exactly these two codes and passes over any other.
const QString zh = QStringLiteral("zh");
const QString en = QStringLiteral("en");

}  // namespace

ErrorTranslatorItem::ErrorTranslatorItem(const QStringList& keywords, ErrorTranlationType type,
                                         const LocaleTexts& texts)
    : _type(type) {
    for (const QString& keyword : keywords) {
        _keywords.append(keyword.toLower());
    }
    // The key is built from the keywords, as in "__errorTranslatorItem_error|database|sql", so two
    // items with the same keywords in the same order would share one stored message.
    _key = QStringLiteral("__errorTranslatorItem_") + _keywords.join(QLatin1Char('|'));
    LocaleMessages::set(_key, texts);
}

QString ErrorTranslatorItem::message() const {
    // Without the explicit empty default, an item with no texts would show its internal key, since
    // `get` falls back to the key.
    return LocaleMessages::get(_key, QString());
}

bool ErrorTranslatorItem::matches(const QString& lowerText) const {
    // An empty keyword (an unset host setting) matches nothing rather than everything.
    return std::all_of(_keywords.cbegin(), _keywords.cend(),
                       [&](const QString& keyword) { return !keyword.isEmpty() && lowerText.contains(keyword); });
}

namespace {

// The known error texts in the order they are tried.
const std::vector<ErrorTranslatorItem>& items() {
    // Order decides when several items fit: a text with both "failed host lookup" and
    // "clientexception with socketexception" gets the host lookup message, as that item stands
    // earlier.
    static const std::vector<ErrorTranslatorItem> all = {
        // Expired signed links of the object store that serves the uploaded files answer 403, which
        // is not worth a toast. Inert while the QB_OBJECT_STORE_HOST setting is empty.
        {{QStringLiteral("HttpException"), QStringLiteral("403"), QStringLiteral(QB_OBJECT_STORE_HOST)},
         Type::service,
         {{zh, QString()}, {en, QString()}}},
        // Our own views report content that does not fit as "... overflowed by N pixels".
        {{QStringLiteral("overflowed by")}, Type::ui, {{zh, QString()}}},
        {{QStringLiteral("connection attempt cancelled")}, Type::network, {}},
        {{QStringLiteral("connection closed")}, Type::network, KitText::errorConnectionClosed.texts()},
        {{QStringLiteral("can't assign requested address")}, Type::network, {}},
        {{QStringLiteral("failed host lookup")}, Type::network, KitText::errorFailedHostLookup.texts()},
        {{QStringLiteral("no route to host")}, Type::network, KitText::errorNoRouteToHost.texts()},
        {{QStringLiteral("remote exception:")}, Type::service, KitText::errorRemoteException.texts()},
        {{QStringLiteral("clientexception with socketexception")}, Type::network, {}},
        {{QStringLiteral("connection refused")}, Type::network, KitText::errorConnectionRefused.texts()},
        {{QStringLiteral("jwt string argument cannot")}, Type::service, KitText::errorTokenExpired.texts()},
        {{QStringLiteral("error"), QStringLiteral("database"), QStringLiteral("sql")},
         Type::service,
         KitText::errorServiceSql.texts()},
    };
    return all;
}

}  // namespace

// clang-format off
const ErrorTranslatorItem& errorSSOUrlExpired() { return items()[0]; }
// The index is a position in items(), so inserting or moving an entry there means renumbering
// these accessors.
const ErrorTranslatorItem& errorLayoutOverflowed() { return items()[1]; }
const ErrorTranslatorItem& errorConnectionAttemptCancelled() { return items()[2]; }
const ErrorTranslatorItem& errorConnectionClosed() { return items()[3]; }
const ErrorTranslatorItem& errorCannotAssignRequestedAddress() { return items()[4]; }
const ErrorTranslatorItem& errorFailedHostLookup() { return items()[5]; }
const ErrorTranslatorItem& errorNoRouteToHost() { return items()[6]; }
const ErrorTranslatorItem& errorRemoteException() { return items()[7]; }
const ErrorTranslatorItem& errorClientSocketException() { return items()[8]; }
const ErrorTranslatorItem& errorConnectionRefused() { return items()[9]; }
const ErrorTranslatorItem& errorTokenException() { return items()[10]; }
const ErrorTranslatorItem& errorServiceSQLException() { return items()[11]; }
// clang-format on

const std::vector<const ErrorTranslatorItem*>& errorTranslator() {
    // The pointers stay valid because the table is a static constant that never grows.
    static const std::vector<const ErrorTranslatorItem*> ordered = [] {
        std::vector<const ErrorTranslatorItem*> pointers;
        for (const ErrorTranslatorItem& item : items()) {
            pointers.push_back(&item);
        }
        return pointers;
    }();
    return ordered;
}

QString tryMatchErrorTranslator(const QString& text) {
    const QString lower = text.toLower();
    for (const ErrorTranslatorItem* item : errorTranslator()) {
        if (item->matches(lower)) {
            // The item found first settles the result: a network item is silenced while the
            // network status is failed, and later items are not tried.
            if (item->type() == ErrorTranlationType::network && AppGlobalVarsBase::isNetworkStatusFailed()) {
                return {};
            }
            return item->message();
        }
    }
    return text;
}
