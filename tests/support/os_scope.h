#pragma once

#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

// Pretends to run on another operating system ("android", "ios", "macos", "windows", "linux") for
// one scope.
class OsScope {
public:
    explicit OsScope(const QString& name)
        : _override(std::make_shared<PlatformUtil::SystemOverride>(PlatformUtil::SystemOverride{name})) {}

private:
    ScopedService<PlatformUtil::SystemOverride> _override;
};
