/*
 * Drives the desktop window functions through PlatformImportUtil while the test keeps the
 * implementation itself, so that it decides when a window arrives. A title set before that must be
 * kept and applied by setMainWindow.
 */
#include "common/ui/desktop_window/platform_import_desktop.h"

#include "common/utils/platform_import/platform_import_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/os_scope.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

TEST(PlatformImportDesktop, WindowTitleAndAlwaysOnTop) {
    OsScope os("windows");
    // A desktop implementation of its own, that has seen no window yet.
    auto implementation = std::make_shared<PlatformImportDesktop>();
    ScopedService<PlatformImportBase> desktop(implementation);
    PlatformImportUtil::setWindowTitle("quillbook");  // before the window exists
    QWidget window;
    implementation->setMainWindow(&window);
    EXPECT_EQ(window.windowTitle(), "quillbook");
    PlatformImportUtil::setWindowTitle("quillbook develop");
    EXPECT_EQ(window.windowTitle(), "quillbook develop");

    EXPECT_TRUE(runTask(PlatformImportUtil::initWindowManager()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(runTask(PlatformImportUtil::setAlwaysOnTop(true)));
    // Qt hides a widget when setWindowFlags changes its flags, so visibility is checked again
    // after the switch.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(runTask(PlatformImportUtil::isAlwaysOnTop()));
    // The result is the new state, not success: true for on above, false for off here.
    EXPECT_FALSE(runTask(PlatformImportUtil::setAlwaysOnTop(false)));
}
