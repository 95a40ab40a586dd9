#pragma once

#include "common/utils/config/app_env.h"
#include "common/utils/speech/speech_service_settings.h"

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

// The speech-recognition service's credentials, which the speech input hands to its client. They are
// never part of the build: they come from the user's configuration at run time.
using BaiduApiKey = SpeechServiceSettings;

// The credentials of this user's configuration (environment, else the configuration file; see
// SpeechServiceSettingsExtension::read); none when missing or malformed, and speech input is then
// unavailable. Never logged.
std::optional<BaiduApiKey> baiduApiKey(const SpeechSettingsSources& sources = {});
