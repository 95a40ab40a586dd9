#pragma once

#include "common/utils/config/app_env.h"
#include "common/utils/runtime/service_registry.h"

// Runs one scope in the environment made from `settings` (e.g. every root pointing at the loopback
// test server) instead of the build's.
class EnvScope {
public:
    explicit EnvScope(const AppEnvSettings& settings) : _env(std::make_shared<AppEnv>(settings)) {}
    // Every environment's root is `root`; the kind is `envText` ("develop", "test", "product").
    EnvScope(const QString& envText, const QString& root)
        : EnvScope(AppEnvSettings{envText, QString(), root, root, root}) {}

    const AppEnv& env() const { return *_env.get(); }

private:
    ScopedService<AppEnv> _env;
};
