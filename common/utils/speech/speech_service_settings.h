#pragma once

#include "common/utils/data_model/record.h"

#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <optional>

// Where the speech-recognition service answers and the credentials it wants: the service root
// (scheme, host and optional port; the client adds the path), an application id of 8 decimal digits
// and an application key of 24 letters and digits. The credentials are masked in the text form and
// never logged.
#define SPEECH_SERVICE_SETTINGS_FIELDS(F) \
    F(QString, address, required)         \
    F(QString, appId, required, secret)   \
    F(QString, appKey, required, secret)
QB_RECORD(SpeechServiceSettings, SPEECH_SERVICE_SETTINGS_FIELDS)

// Where the settings are read from at run time; nothing of them is part of the build. The
// environment variables come first; else the file speech_credentials.json
// ({"appId": "12345678", "apiKey": "...", "url": "wss://..."}) in the application's configuration
// folder. Without an address the service's public one is used.
struct SpeechSettingsSources {
    static constexpr const char* appIdVariable = "QUILLBOOK_SPEECH_APP_ID";
    static constexpr const char* apiKeyVariable = "QUILLBOOK_SPEECH_API_KEY";
    static constexpr const char* addressVariable = "QUILLBOOK_SPEECH_URL";
    static constexpr const char* fileName = "speech_credentials.json";
    static constexpr const char* defaultAddress = "wss://vop.baidu.com";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString configFolder;  // the application's configuration folder when empty
};

class SpeechServiceSettingsExtension {
public:
    // The settings of this user's configuration; none when they are missing or not in the service's
    // form (speech input is then unavailable). Logs where they were looked for, never the values.
    static std::optional<SpeechServiceSettings> read(const SpeechSettingsSources& sources = {});

    // Whether the credentials have the service's form and the address may carry them: `wss` to any
    // host, plain `ws` only to this machine (the start frame holds the key).
    static bool isUsable(const SpeechServiceSettings& settings);

    // The address of one recognition: the root, the path /realtime_asr and `sn` = `snMs`.
    static QUrl recognitionUrl(const SpeechServiceSettings& settings, qint64 snMs);
};
