#pragma once

#include "app/core/constants/baidu_api_key.h"
#include "common/utils/config/app_env.h"

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// The network constants of the run. Its first use creates the run environment (AppEnv), so the
// start-up sequence touches `instance()` before the HTTP client reads its base address.
class NetworkConstants {
public:
    static NetworkConstants& instance();

    const AppEnv& appEnv() const;

    NetworkConstants(const NetworkConstants&) = delete;
    NetworkConstants& operator=(const NetworkConstants&) = delete;

private:
    NetworkConstants();
};

// Where the speech credentials are read from at run time: the environment variables
// QUILLBOOK_SPEECH_APP_ID and QUILLBOOK_SPEECH_API_KEY, else the file speech_credentials.json
// ({"appId": "...", "apiKey": "..."}) in the application's configuration folder.
struct SpeechCredentialSources {
    static constexpr const char* appIdVariable = "QUILLBOOK_SPEECH_APP_ID";
    static constexpr const char* apiKeyVariable = "QUILLBOOK_SPEECH_API_KEY";
    static constexpr const char* fileName = "speech_credentials.json";

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString configFolder;  // the application's configuration folder when empty
};

// The speech-recognition credentials of this user's configuration; none when they are missing or not
// in the service's form, and speech input is then unavailable. The values are never logged.
std::optional<BaiduApiKey> baiduApiKey(const SpeechCredentialSources& sources = {});
