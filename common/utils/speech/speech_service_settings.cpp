/*
 * Finds the speech service's address and credentials and builds the URL to connect to. `read`
 * prefers the environment and otherwise takes a JSON file from the configuration folder; both ways
 * end in `checked`, which trims the values, fills in the default address and drops what `isUsable`
 * refuses. Settings that are absent or malformed give an empty optional and a log line.
 * `recognitionUrl` checks nothing itself, so it relies on settings that have passed `isUsable`.
 */
#include "common/utils/speech/speech_service_settings.h"

#include "common/utils/logger/log.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

QB_RECORD_IMPL(SpeechServiceSettings, SPEECH_SERVICE_SETTINGS_FIELDS)

namespace {

// Accepts the name "localhost" in any case or a literal loopback address such as 127.0.0.1. Other
// names are not resolved: they make a null QHostAddress and are refused, even if they would lead
// to this machine.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Lets an id be written as a string or a bare number: 12345678 gives "12345678". A missing member,
// a negative or fractional number and other types give an empty string, which `checked` refuses
// for the credentials and replaces by the default for the address.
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

// `source` names where the values came from, for the log, which never shows them.
std::optional<SpeechServiceSettings> checked(const QString& address, const QString& appId, const QString& appKey,
                                             const QString& source) {
    const SpeechServiceSettings settings([&](SpeechServiceSettingsBuilder& b) {
        b.address() = address.trimmed().isEmpty() ? QString::fromLatin1(SpeechSettingsSources::defaultAddress)
                                                   : address.trimmed();
        b.appId() = appId.trimmed();
        b.appKey() = appKey.trimmed();
    });
    if (!SpeechServiceSettingsExtension::isUsable(settings)) {
        Log::w(QStringLiteral("speech settings in %1 are not in the expected form; speech input is off").arg(source));
        return std::nullopt;
    }
    return settings;
}

}  // namespace

std::optional<SpeechServiceSettings> SpeechServiceSettingsExtension::read(const SpeechSettingsSources& sources) {
    const auto variable = [&](const char* name) { return sources.environment.value(QLatin1String(name)); };
    const QString appId = variable(SpeechSettingsSources::appIdVariable);
    const QString appKey = variable(SpeechSettingsSources::apiKeyVariable);
    // One variable is enough to choose the environment, and the two sources of credentials are
    // never mixed: with only the id set, the empty key fails the check and the file is not
    // consulted.
    if (!appId.isEmpty() || !appKey.isEmpty()) {
        return checked(variable(SpeechSettingsSources::addressVariable), appId, appKey,
                       QStringLiteral("the environment"));
    }

    const QString folder = sources.configFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                               : sources.configFolder;
    QFile file(QDir(folder).filePath(QLatin1String(SpeechSettingsSources::fileName)));
    if (!file.exists()) {
        Log::d(QStringLiteral("speech credentials not configured; speech input is off"));
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        Log::w(QStringLiteral("speech credentials file unreadable; speech input is off"));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // The last argument turns exceptions off; malformed text gives a discarded value, tested next.
    const auto json = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Log::w(QStringLiteral("speech credentials file is not a JSON object; speech input is off"));
        return std::nullopt;
    }
    // An address in the environment wins over the file's, even though the credentials come from
    // the file.
    const QString address = variable(SpeechSettingsSources::addressVariable);
    return checked(address.isEmpty() ? jsonText(json, "url") : address, jsonText(json, "appId"),
                   jsonText(json, "apiKey"), QStringLiteral("the configuration file"));
}

bool SpeechServiceSettingsExtension::isUsable(const SpeechServiceSettings& settings) {
    static const QRegularExpression appId(QStringLiteral("^[0-9]{8}$"));
    static const QRegularExpression appKey(QStringLiteral("^[A-Za-z0-9]{24}$"));
    if (!appId.match(settings.appId()).hasMatch() || !appKey.match(settings.appKey()).hasMatch()) {
        return false;
    }
    const QUrl root(settings.address(), QUrl::StrictMode);
    // Only a bare root passes, because `recognitionUrl` sets its own path and query and would
    // silently replace any given here: an empty path or "/" is accepted, "/v1" is not.
    if (!root.isValid() || root.host().isEmpty() || !root.userInfo().isEmpty() || root.hasQuery() ||
        root.hasFragment() || (!root.path().isEmpty() && root.path() != QLatin1String("/"))) {
        return false;
    }
    const QString scheme = root.scheme().toLower();
    // The START frame carries the key over this connection, so unencrypted ws is accepted only
    // towards this machine.
    return scheme == QLatin1String("wss") || (scheme == QLatin1String("ws") && isLoopbackHost(root.host()));
}

// Keeps scheme, host and port and replaces the rest: an `snMs` of 1500 gives the query "sn=1500".
QUrl SpeechServiceSettingsExtension::recognitionUrl(const SpeechServiceSettings& settings, qint64 snMs) {
    QUrl url(settings.address());
    url.setPath(QStringLiteral("/realtime_asr"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sn"), QString::number(snMs));
    url.setQuery(query);
    return url;
}
