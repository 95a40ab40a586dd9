#pragma once

#include "common/utils/platform_import/platform_util.h"

// Pretends to run on another operating system for one test.
class OsScope {
public:
    explicit OsScope(const QString& name) { PlatformUtil::overrideOperatingSystem(name); }
    ~OsScope() { PlatformUtil::overrideOperatingSystem({}); }
    OsScope(const OsScope&) = delete;
    OsScope& operator=(const OsScope&) = delete;
};
