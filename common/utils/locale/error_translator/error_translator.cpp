#include "common/utils/locale/error_translator/error_translator.h"

#include "build_settings.h"
#include "common/utils/config/app_global_vars_base.h"

namespace {

using Type = ErrorTranlationType;

const QString zh = QStringLiteral("zh");
const QString en = QStringLiteral("en");

}  // namespace

ErrorTranslatorItem::ErrorTranslatorItem(const QStringList& keywords, ErrorTranlationType type,
                                         const LocaleTexts& texts)
    : _type(type) {
    for (const QString& keyword : keywords) {
        _keywords.append(keyword.toLower());
    }
    _key = QStringLiteral("__errorTranslatorItem_") + _keywords.join(QLatin1Char('|'));
    LocaleMessages::set(_key, texts);
}

QString ErrorTranslatorItem::message() const {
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
    static const std::vector<ErrorTranslatorItem> all = {
        // Expired signed links of the object store that serves the uploaded files answer 403, which
        // is not worth a toast. Inert while the QB_OBJECT_STORE_HOST setting is empty.
        {{QStringLiteral("HttpException"), QStringLiteral("403"), QStringLiteral(QB_OBJECT_STORE_HOST)},
         Type::service,
         {{zh, QString()}, {en, QString()}}},
        // Our own views report content that does not fit as "... overflowed by N pixels".
        {{QStringLiteral("overflowed by")}, Type::ui, {{zh, QString()}}},
        {{QStringLiteral("connection attempt cancelled")}, Type::network, {}},
        {{QStringLiteral("connection closed")},
         Type::network,
         {{zh, QStringLiteral("网络错误：连接被关闭")}, {en, QStringLiteral("Network Error: connection closed")}}},
        {{QStringLiteral("can't assign requested address")}, Type::network, {}},
        {{QStringLiteral("failed host lookup")},
         Type::network,
         {{zh, QStringLiteral("网络错误：无法解析域名")}, {en, QStringLiteral("Network Error: failed host lookup")}}},
        {{QStringLiteral("no route to host")},
         Type::network,
         {{zh, QStringLiteral("网络错误：您似乎没有连上网络")}, {en, QStringLiteral("Network Error: No route to host")}}},
        {{QStringLiteral("remote exception:")},
         Type::service,
         {{zh, QStringLiteral("网络错误：服务内部异常")}, {en, QStringLiteral("Network Error: remote exception")}}},
        {{QStringLiteral("clientexception with socketexception")}, Type::network, {}},
        {{QStringLiteral("connection refused")},
         Type::network,
         {{zh, QStringLiteral("网络错误：服务连接暂时中断")}, {en, QStringLiteral("Network Error: connection refused")}}},
        {{QStringLiteral("jwt string argument cannot")},
         Type::service,
         {{zh, QStringLiteral("登录已过期，请重新登录。")}, {en, QStringLiteral("Token expired. Relogin please.")}}},
        {{QStringLiteral("error"), QStringLiteral("database"), QStringLiteral("sql")},
         Type::service,
         {{zh, QStringLiteral("网络错误：服务数据异常")}, {en, QStringLiteral("Network Error: remote data exception")}}},
    };
    return all;
}

}  // namespace

// clang-format off
const ErrorTranslatorItem& errorSSOUrlExpired() { return items()[0]; }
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
            if (item->type() == ErrorTranlationType::network && AppGlobalVarsBase::isNetworkStatusFailed()) {
                return {};
            }
            return item->message();
        }
    }
    return text;
}
