/*
 * Tests QtEngineView, which loads an application library into a HostWindow, using a fixture
 * library whose path is set at build time. The first tests cover create() and plugin registration,
 * both when the library starts and when it does not. The others cover the next-frame callback,
 * which host::startEngineView relies on to show a window that starts hidden. They use real windows
 * and wait on the event loop, so they need a QApplication.
 */
#include "engine/host_window.h"
#include "engine/qt_engine_view.h"
#include "runner/core/host_core.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

EngineProject fixtureProject(std::vector<std::string> arguments) {
    EngineProject project;
    project.libraryPath = QB_FIXTURE_APP;
    project.arguments = std::move(arguments);
    return project;
}

TEST(EngineView, StartsTheLibraryWithItsArgumentsAndRegistersPluginsOnlyWhileRunning) {
    HostWindow window;
    QtEngineView view(&window);
    EXPECT_FALSE(view.registerPlugin("url_launcher"));
    EXPECT_EQ(view.nativeWindow(), nullptr);

    ASSERT_TRUE(view.create(800, 600, fixtureProject({"a", "b c"})));
    EXPECT_EQ(view.nativeWindow(), &window);
    EXPECT_EQ(window.size(), QSize(800, 600));
    const auto* label = window.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // The argument arrives whole, with its space, and is not split in two.
    EXPECT_EQ(label->text(), QStringLiteral("b c"));

    EXPECT_TRUE(view.registerPlugin("url_launcher"));
    EXPECT_TRUE(view.registerPlugin("window_manager"));
    EXPECT_EQ(view.registeredPlugins(), (std::vector<std::string>{"url_launcher", "window_manager"}));
}

// A missing file and a library that declines to start must leave the view in the same state: no
// native window and no plugins accepted.
TEST(EngineView, NoEngineWhenTheLibraryIsMissingOrRefuses) {
    HostWindow window;
    QtEngineView missing(&window);
    EngineProject project = fixtureProject({});
    project.libraryPath += ".missing";
    EXPECT_FALSE(missing.create(800, 600, project));
    EXPECT_EQ(missing.nativeWindow(), nullptr);

    QtEngineView refused(&window);
    EXPECT_FALSE(refused.create(800, 600, fixtureProject({"refuse"})));
    EXPECT_EQ(refused.nativeWindow(), nullptr);
    EXPECT_FALSE(refused.registerPlugin("url_launcher"));
}

TEST(EngineView, HiddenWindowIsShownOnceAfterTheForcedFrame) {
    HostWindow window;
    QtEngineView view(&window);
    int shown = 0;
    bool visibleWhenShown = true;
    ASSERT_TRUE(host::startEngineView(view, 640, 480, fixtureProject({}), [](EngineView::NativeWindow) {},
                                      [&] {
                                          // Visibility has to be read before show(), or the later
                                          // check that the window was still hidden would prove
                                          // nothing.
                                          visibleWhenShown = window.isVisible();
                                          ++shown;
                                          window.show();
                                      }));
    // Starting returns with the window still hidden but with all native plugins registered;
    // showing waits for the event loop.
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(view.registeredPlugins().size(), host::nativePluginOrder.size());

    EXPECT_TRUE(QTest::qWaitFor([&] { return shown > 0; }, 2000));
    EXPECT_FALSE(visibleWhenShown);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Frames that follow do not show it again.
    window.repaint();
    view.forceRedraw();
    // Gives pending events time to run, so that a second call would be counted before the check.
    QTest::qWait(50);
    EXPECT_EQ(shown, 1);
}

TEST(EngineView, VisibleWindowCallsBackAfterItsNextPaint) {
    HostWindow window;
    QtEngineView view(&window);
    ASSERT_TRUE(view.create(640, 480, fixtureProject({})));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets paints left over from showing the window finish before the callback is set, so the
    // frame counted is the one asked for below.
    QTest::qWait(20);

    int frames = 0;
    view.setNextFrameCallback([&frames] { ++frames; });
    view.forceRedraw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, 2000));
    // The callback is used up by one frame, so this further paint must not raise the count.
    window.repaint();
    QTest::qWait(20);
    EXPECT_EQ(frames, 1);
}

}  // namespace
