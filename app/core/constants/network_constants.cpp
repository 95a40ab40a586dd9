/*
 * Hands out the run environment and the speech credentials, storing neither here. Building the
 * singleton calls AppEnv::instance(), so the environment exists from then on.
 */
#include "app/core/constants/network_constants.h"

#include "common/utils/logger/log.h"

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

std::optional<BaiduApiKey> baiduApiKey(const SpeechSettingsSources& sources) {
    return SpeechServiceSettingsExtension::read(sources);
}
