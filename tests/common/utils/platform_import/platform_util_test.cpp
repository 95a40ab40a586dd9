/*
 * Checks the reading of locale names, the tests for the operating system and the device
 * identifier. DeviceIdUtil keeps the identifier it found, so its tests call reset() before asking
 * under another system or reader, and again at the end so nothing carries over. On mobile it asks
 * the registered reader and, if that fails, builds the same kind of text from system and version
 * as the desktop does.
 */
#include "common/utils/platform_import/device_id_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(PlatformUtil, LanguageCodeOfALocaleName) {
    // The part before the first separator is trimmed and lower-cased, so " FR_ca" gives fr. Only
    // two letters count: fil, C and 12 all fall back to en.
    const std::vector<std::pair<QString, QString>> table{
        {"zh_CN", "zh"}, {"zh-Hans-CN", "zh"}, {"en-US", "en"}, {"de_DE.UTF-8", "de"}, {" FR_ca", "fr"},
        {"ja", "ja"},    {"fil_PH", "en"},     {"fil", "en"},   {"", "en"},           {"C", "en"},
        {"_CN", "en"},   {"12_CN", "en"},
    };
    for (const auto& [name, code] : table) {
        EXPECT_EQ(PlatformUtil::languageCodeOf(name), code) << name.toStdString();
    }
    EXPECT_EQ(PlatformUtil::platformLocaleName().size(), 2);
}

TEST(PlatformUtil, OperatingSystemTests) {
    struct Case {
        const char* os;
        bool desktop;
        bool mobile;
    };
    for (const Case& c : {Case{"windows", true, false}, Case{"linux", true, false}, Case{"macos", true, false},
                          Case{"android", false, true}, Case{"ios", false, true}}) {
        OsScope os(c.os);
        EXPECT_EQ(PlatformUtil::operatingSystem(), c.os);
        EXPECT_EQ(PlatformUtil::isDesktop(), c.desktop) << c.os;
        EXPECT_EQ(PlatformUtil::isNativeDesktop(), c.desktop) << c.os;
        EXPECT_EQ(PlatformUtil::isDesktopOrWeb(), c.desktop) << c.os;
        EXPECT_EQ(PlatformUtil::isNativeMobile(), c.mobile) << c.os;
        EXPECT_TRUE(PlatformUtil::isNative());
        EXPECT_FALSE(PlatformUtil::isWeb());
    }
    OsScope windows("windows");
    EXPECT_TRUE(PlatformUtil::isWindows());
    EXPECT_FALSE(PlatformUtil::isLinux() || PlatformUtil::isMacOS() || PlatformUtil::isAndroid() || PlatformUtil::isIOS());
}

TEST(DeviceIdUtil, DesktopIdentifierIsTheSystemAndItsVersion) {
    DeviceIdUtil::reset();
    OsScope os("windows");
    const QString id = runTask(DeviceIdUtil::getDeviceIdAsync());
    EXPECT_EQ(id, "windows " + PlatformUtil::operatingSystemVersion());
    EXPECT_EQ(runTask(DeviceIdUtil::getDeviceIdAsync()), id);
    DeviceIdUtil::reset();
}

TEST(DeviceIdUtil, MobileAsksItsServiceAndFallsBackOnError) {
    int asked = 0;
    // Shared, because two blocks below register the same reader; asked is counted by reference and
    // outlives both.
    const auto answering = std::make_shared<DeviceIdUtil::MobileIdReader>(DeviceIdUtil::MobileIdReader{[&asked]() -> QCoro::Task<QString> {
        ++asked;
        co_return QStringLiteral("A1B2-C3");
    }});
    {
        ScopedService<DeviceIdUtil::MobileIdReader> reader(answering);
        OsScope os("android");
        DeviceIdUtil::reset();
        EXPECT_EQ(runTask(DeviceIdUtil::getDeviceIdAsync()), "A1B2-C3");
        EXPECT_EQ(runTask(DeviceIdUtil::getDeviceIdAsync()), "A1B2-C3");
        // Two calls, one question: the second identifier came from the stored one.
        EXPECT_EQ(asked, 1);
    }
    {
        auto reader = ScopedService<DeviceIdUtil::MobileIdReader>::make([]() -> QCoro::Task<QString> {
            throw std::runtime_error("no identifier service");
            // Not reached, but a co_return makes the lambda a coroutine; the exception then
            // arrives through the awaited task instead of at the call.
            co_return QString();
        });
        OsScope os("ios");
        DeviceIdUtil::reset();
        EXPECT_EQ(runTask(DeviceIdUtil::getDeviceIdAsync()), "ios " + PlatformUtil::operatingSystemVersion());
    }
    {
        // The desktop never asks the mobile service.
        DeviceIdUtil::reset();
        // Forgets the earlier count of 1, so 0 below means this block alone asked nothing.
        asked = 0;
        ScopedService<DeviceIdUtil::MobileIdReader> reader(answering);
        OsScope os("linux");
        EXPECT_EQ(runTask(DeviceIdUtil::getDeviceIdAsync()), "linux " + PlatformUtil::operatingSystemVersion());
        EXPECT_EQ(asked, 0);
    }
    DeviceIdUtil::reset();
}

}  // namespace
