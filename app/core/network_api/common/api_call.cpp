/*
 * Builds the small pieces the API classes put into requests: JSON values, JSON arrays and the
 * upload field, plus the check for a signed-in user. Texts go through ApiCall::text, so a QString
 * reaches the JSON as UTF-8.
 */
#include "app/core/network_api/common/api_call.h"

#include "common/utils/logger/log.h"
#include "common/utils/user_profile/user_profile_base.h"

// No current profile, a profile that is not logged in and an id of 0 or less all count as signed
// out.
std::optional<qint64> ApiCall::signedInUserId() {
    const UserProfileBase* profile = UserProfileBase::current();
    if (profile == nullptr || !profile->getIsLogined() || profile->getUserId() <= 0) {
        return std::nullopt;
    }
    return profile->getUserId();
}

nlohmann::ordered_json ApiCall::orNull(const std::optional<QString>& value) {
    return value ? text(*value) : nlohmann::ordered_json();
}

nlohmann::ordered_json ApiCall::orNull(const std::optional<qint64>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

nlohmann::ordered_json ApiCall::orNull(const std::optional<double>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

nlohmann::ordered_json ApiCall::ids(const QList<qint64>& values) {
    // Started as an array, so an empty list gives [] and not null; texts does the same.
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (qint64 value : values) {
        out.push_back(value);
    }
    return out;
}

nlohmann::ordered_json ApiCall::texts(const QList<QString>& values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const QString& value : values) {
        out.push_back(text(value));
    }
    return out;
}

void ApiCall::noteRefused(const char* call) {
    Log::d(QStringLiteral("%1: nobody is signed in, nothing sent").arg(QLatin1String(call)));
}

QList<QPair<QString, QVariant>> ApiCall::fileField(const QString& name, const SelectedFile& file) {
    return {{name, QVariant::fromValue(file)}};
}
