/*
 * Tests the form of a credential pair by two patterns, compiled once on first use; both must
 * match, and no service is asked.
 */
#include "app/core/constants/baidu_api_key.h"

#include <QRegularExpression>

QB_RECORD_IMPL(BaiduApiKey, BAIDU_API_KEY_FIELDS)

bool BaiduApiKeyExtension::isWellFormed(const BaiduApiKey& key) {
    static const QRegularExpression appId(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression apiKey(QStringLiteral("^[A-Za-z0-9]{24}$"));
    return appId.match(key.appId()).hasMatch() && apiKey.match(key.apiKey()).hasMatch();
}
