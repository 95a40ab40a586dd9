/*
 * Checks which layout a window gets, when a device counts as a tablet, and whether the system
 * looks light or dark. Device data reaches DeviceInfoUtil through a registered Reader, and init()
 * turns it, together with the pretended operating system, into the stored tablet flag. The utility
 * is one shared instance and the palette belongs to the whole application, so changes outlive a
 * test unless it undoes them.
 */
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/platform_import/system_brightness.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class TestGlobalVars : public AppGlobalVarsBase {};

// Parameters are taken by value because a coroutine copies them into its frame; references to a
// caller's temporaries could dangle.
QCoro::Task<DeviceInfo> deviceInfo(QString model, QSizeF screen) {
    co_return DeviceInfo{model, screen};
}

TEST(DeviceInfoUtil, DesktopLayoutFollowsTheWindowAspect) {
    OsScope os("windows");
    auto& util = DeviceInfoUtil::instance();
    runTask(util.init());
    EXPECT_TRUE(DeviceInfoUtil::isTabletDevice());
    struct Case {
        int width;
        int height;
        bool tablet;
    };
    // Width at least equal to height means the tablet layout: 800x800 passes, 800x801 does not.
    for (const Case& c : {Case{1200, 800, true}, Case{800, 800, true}, Case{400, 800, false}, Case{801, 800, true},
                          Case{800, 801, false}}) {
        QWidget view;
        view.resize(c.width, c.height);
        EXPECT_EQ(util.isLandscape(&view), c.tablet) << c.width << "x" << c.height;
        EXPECT_EQ(util.isTabletUIMode(&view), c.tablet) << c.width << "x" << c.height;
        EXPECT_EQ(util.isMobileUIMode(&view), !c.tablet) << c.width << "x" << c.height;
    }
}

TEST(DeviceInfoUtil, MobileTabletDetection) {
    auto& util = DeviceInfoUtil::instance();
    struct Case {
        const char* os;
        QString model;
        QSizeF screen;
        bool tablet;
    };
    // The Android rows pin the limit: the shorter side must exceed 600. 600x1024 is no tablet,
    // while 1280x601 is one, so the order of width and height does not matter.
    const std::vector<Case> cases{
        {"ios", "iPad", {820, 1180}, true},          {"ios", "iPhone", {390, 844}, false},
        {"android", "Pixel", {393, 851}, false},     {"android", "Tab S8", {800, 1280}, true},
        {"android", "Tab", {600, 1024}, false},      {"android", "Fold", {1280, 601}, true},
    };
    for (const auto& c : cases) {
        OsScope os(c.os);
        auto reader = ScopedService<DeviceInfoUtil::Reader>::make([c] { return deviceInfo(c.model, c.screen); });
        EXPECT_EQ(runTask(util.isMobileTabletDevice()), c.tablet) << c.os << " " << c.model.toStdString();
        // isTabletDevice() returns what the last init() worked out, so it has to run again for
        // each device.
        runTask(util.init());
        EXPECT_EQ(DeviceInfoUtil::isTabletDevice(), c.tablet);
    }
    {
        // A phone is in the mobile layout even when held sideways.
        OsScope phone("android");
        auto reader = ScopedService<DeviceInfoUtil::Reader>::make([] { return deviceInfo("Pixel", {393, 851}); });
        runTask(util.init());
        QWidget sideways;
        sideways.resize(844, 390);
        EXPECT_FALSE(util.isTabletUIMode(&sideways));
    }
    // Leaves the shared instance with a desktop result, so later tests do not inherit the phone.
    OsScope desktop("linux");
    runTask(util.init());
}

TEST(DeviceInfoUtil, DeviceInformationIsReadOnce) {
    auto& util = DeviceInfoUtil::instance();
    int reads = 0;
    {
        auto reader = ScopedService<DeviceInfoUtil::Reader>::make([&reads] {
            ++reads;
            return deviceInfo("Model", {100, 100});
        });
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(runTask(util.getDeviceInfoAsync()).model, "Model");
        }
        EXPECT_EQ(reads, 1);
        // Another reader is asked anew.
        auto other = ScopedService<DeviceInfoUtil::Reader>::make([] { return deviceInfo("Other", {100, 100}); });
        EXPECT_EQ(runTask(util.getDeviceInfoAsync()).model, "Other");
    }
    EXPECT_EQ(reads, 1);
}

TEST(DeviceInfoUtil, PreviewCheckersAnswerOnlyFromDataLoadingOn) {
    OsScope os("windows");
    auto& util = DeviceInfoUtil::instance();
    runTask(util.init());
    TestGlobalVars vars;
    // Answers portrait for a 1200x800 view, so the result tells whether the checker or the size
    // decided.
    util.isLandscapeChecker = [](const QObject*) { return std::optional<bool>(false); };
    QWidget wide;
    wide.resize(1200, 800);

    vars.changeAppLifeStage(AppLifeStage::showSplash);
    // Before dataLoading the checker is ignored and the size decides.
    EXPECT_TRUE(util.isTabletUIMode(&wide));
    vars.changeAppLifeStage(AppLifeStage::dataLoading);
    EXPECT_FALSE(util.isTabletUIMode(&wide));
    util.isLandscapeChecker = [](const QObject*) { return std::optional<bool>(); };  // no answer
    // An empty optional falls back to the size, 1200x800, hence the tablet layout.
    EXPECT_TRUE(util.isTabletUIMode(&wide));

    util.isSystemBrightnessLightChecker = [](const QObject*) { return std::optional<bool>(false); };
    EXPECT_FALSE(util.isSystemBrightnessLight(&wide));
    // The shared instance outlives this test, and a checker left behind could answer for others.
    util.isLandscapeChecker = nullptr;
    util.isSystemBrightnessLightChecker = nullptr;
}

TEST(DeviceInfoUtil, BrightnessFollowsThePaletteOnLinux) {
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x24));
    QApplication::setPalette(dark);
    EXPECT_FALSE(DeviceInfoUtil::instance().isSystemBrightnessLight());
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    QApplication::setPalette(light);
    EXPECT_TRUE(DeviceInfoUtil::instance().isSystemBrightnessLight());
    QApplication::setPalette(original);
}

TEST(DeviceInfoUtil, BrightnessKeepsReadingTheSystemPaletteAfterTheApplicationReplacesIt) {
    const QPalette original = QApplication::palette();
    QPalette system = original;
    system.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    QApplication::setPalette(system);
    // Drops any earlier remembered palette first, since a second remember call changes nothing;
    // the light one set above must be the one kept.
    SystemBrightness::forgetSystemPalette();
    SystemBrightness::rememberSystemPalette();

    // A dark application theme replaces the palette; the system is still light.
    QPalette themed = original;
    themed.setColor(QPalette::Window, QColor(0x2c, 0x2c, 0x2c));
    QApplication::setPalette(themed);
    // The current window color is dark now, so true can only come from the remembered palette.
    EXPECT_TRUE(DeviceInfoUtil::instance().isSystemBrightnessLight());
    SystemBrightness::rememberSystemPalette();  // only the first palette counts
    EXPECT_TRUE(DeviceInfoUtil::instance().isSystemBrightnessLight());

    // Without this the remembered light palette would go on deciding in later tests.
    SystemBrightness::forgetSystemPalette();
    QApplication::setPalette(original);
}

}  // namespace
