#include "app/core/constants/network_constants.h"

#include "common/utils/logger/log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

namespace {

// The key when both values have the service's form. `source` names where they came from, for the
// log, which never shows the values.
std::optional<BaiduApiKey> checked(const QString& appId, const QString& apiKey, const QString& source) {
    BaiduApiKey key([&](BaiduApiKeyBuilder& b) {
        b.appId() = appId.trimmed();
        b.apiKey() = apiKey.trimmed();
    });
    if (!BaiduApiKeyExtension::isWellFormed(key)) {
        Log::w(QStringLiteral("speech credentials in %1 are not in the expected form; speech input is off").arg(source));
        return std::nullopt;
    }
    return key;
}

QString jsonText(const nlohmann::ordered_json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end()) {
        return {};
    }
    if (it->is_string()) {
        return QString::fromStdString(it->get<std::string>());
    }
    if (it->is_number_unsigned()) {
        return QString::number(it->get<quint64>());
    }
    return {};
}

}  // namespace

NetworkConstants::NetworkConstants() {
    const AppEnv& env = AppEnv::instance();
    Log::d(QStringLiteral("NetworkConstants: run environment ") + env.appEnv());
}

NetworkConstants& NetworkConstants::instance() {
    static NetworkConstants constants;
    return constants;
}

const AppEnv& NetworkConstants::appEnv() const {
    return AppEnv::instance();
}

std::optional<BaiduApiKey> baiduApiKey(const SpeechCredentialSources& sources) {
    const QString appId = sources.environment.value(QLatin1String(SpeechCredentialSources::appIdVariable));
    const QString apiKey = sources.environment.value(QLatin1String(SpeechCredentialSources::apiKeyVariable));
    if (!appId.isEmpty() || !apiKey.isEmpty()) {
        return checked(appId, apiKey, QStringLiteral("the environment"));
    }

    const QString folder = sources.configFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                               : sources.configFolder;
    QFile file(QDir(folder).filePath(QLatin1String(SpeechCredentialSources::fileName)));
    if (!file.exists()) {
        Log::d(QStringLiteral("speech credentials not configured; speech input is off"));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Log::w(QStringLiteral("speech credentials file unreadable; speech input is off"));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const auto json = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::w(QStringLiteral("speech credentials file is not a JSON object; speech input is off"));
        return std::nullopt;
    }
    return checked(jsonText(json, "appId"), jsonText(json, "apiKey"), QStringLiteral("the configuration file"));
}
