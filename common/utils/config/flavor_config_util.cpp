#include "common/utils/config/flavor_config_util.h"

#include "common/utils/config/app_env.h"
#include "common/utils/logger/filtered_logger.h"

namespace {
QString& flavorSlot() {
    static QString name;
    return name;
}
}  // namespace

void FlavorConfigUtil::config() {
    flavorSlot() = AppEnv::instance().appEnv();
    // Develop builds log every level to the console and the file; the others errors only.
    Filter::setPassAllLevels(AppEnv::instance().isDevelop());
}

QString FlavorConfigUtil::flavorName() {
    return flavorSlot();
}

bool FlavorConfigUtil::showsBanner() {
    const AppEnv& env = AppEnv::instance();
    return !env.hideDebugConfig() && env.appEnvKind() != AppEnvKind::product;
}
