/*
 * Checks the host's platform-independent decisions as plain calls on values: which arguments reach
 * the application, where bundle files are found, how the window scales, the title bar and the life
 * of the window class. The start sequence runs against a recording view that logs its start-up
 * requests as text in one list. The attach callback writes to the same list, so a single
 * comparison proves the order across view and host. No engine runs here, so the tests draw frames
 * by hand to trigger the callback that shows the window.
 */
#include "runner/core/host_core.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace {

// Empty arguments are kept wherever they stand, so count and positions survive. A command line
// without even a program path gives an empty list.
TEST(HostCore, ArgumentsAreThoseAfterTheProgramPath) {
    struct Case {
        std::vector<std::string> commandLine;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {{"quillbook", "a", "b c"}, {"a", "b c"}},
        {{"quillbook"}, {}},
        {{"quillbook", ""}, {""}},
        {{"quillbook", "", "x", ""}, {"", "x", ""}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::argumentsAfterProgram(c.commandLine), c.expected);
    }
}

TEST(HostCore, BundlePathsComeFromTheExecutableFolderWhateverTheWorkingDirectory) {
    QTemporaryDir bundle;
    QTemporaryDir elsewhere;
    const std::filesystem::path folder = bundle.path().toStdString();
    std::filesystem::create_directories(folder / "data" / "app_assets");
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // lookup.
    std::ofstream(folder / "data" / host::appLibraryFile) << "library";

    const std::filesystem::path before = std::filesystem::current_path();
    // From an unrelated folder, a path that depended on the working directory would miss the
    // bundle. Both lookups run before the old folder is restored, and the results are checked
    // afterwards, so a failed check cannot leave later tests in the wrong folder.
    std::filesystem::current_path(elsewhere.path().toStdString());
    const EngineProject project = host::makeEngineProject(folder, {"a"});
    const bool libraryFound = std::filesystem::exists(project.libraryPath);
    const bool assetsFound = std::filesystem::is_directory(project.assetsPath);
    std::filesystem::current_path(before);

    EXPECT_TRUE(libraryFound);
    EXPECT_TRUE(assetsFound);
    EXPECT_EQ(project.icuDataPath, folder / "data" / "icudtl.dat");
    EXPECT_TRUE(project.entryPoint.empty());
    EXPECT_EQ(project.arguments, std::vector<std::string>{"a"});
}

TEST(HostCore, MainWindowScalesWithTheMonitorDpiTruncated) {
    struct Case {
        unsigned dpi;
        host::WindowGeometry expected;
    };
    // Each number is multiplied by dpi / 96 and cut, not rounded: at 120 dpi 10 becomes 12.5 and
    // then 12, at 168 dpi 17.5 gives 17, and at 72 dpi 7.5 gives 7.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}},
        {72, {7, 7, 960, 540}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::scaleToDpi(host::mainWindowGeometry, c.dpi), c.expected) << c.dpi;
    }
}

TEST(HostCore, TitleBarFollowsAppsUseLightTheme) {
    // Zero means dark and a nonzero number light; with no value the title bar is left as it is.
    EXPECT_EQ(host::titleBarFor(0u), host::TitleBar::dark);
    EXPECT_EQ(host::titleBarFor(1u), host::TitleBar::light);
    EXPECT_EQ(host::titleBarFor(2u), host::TitleBar::light);
    EXPECT_EQ(host::titleBarFor(std::nullopt), host::TitleBar::unchanged);
}

TEST(HostCore, WindowClassStaysRegisteredWhileAnyWindowObjectLives) {
    host::WindowClassLifecycle lifecycle;
    lifecycle.windowConstructed();
    lifecycle.windowConstructed();
    // Two objects live, but the class needs registering once: the first request answers true, the
    // second false.
    EXPECT_TRUE(lifecycle.registerBeforeCreate());
    EXPECT_FALSE(lifecycle.registerBeforeCreate());

    // One window torn down while the other object lives: the class stays.
    lifecycle.windowDestructed();
    EXPECT_FALSE(lifecycle.unregisterAfterTeardown());
    EXPECT_TRUE(lifecycle.registered());

    lifecycle.windowDestructed();
    // The count has reached zero, so the class may go. The repeated request answers false because
    // nothing is registered any more.
    EXPECT_TRUE(lifecycle.unregisterAfterTeardown());
    EXPECT_FALSE(lifecycle.unregisterAfterTeardown());

    // A later creation registers it again.
    lifecycle.windowConstructed();
    EXPECT_TRUE(lifecycle.registerBeforeCreate());
}

// Records what the host asks of the engine, in order.
class RecordingEngineView : public EngineView {
public:
    bool createSucceeds = true;
    bool hasView = true;
    bool frameBeforeCallback = false;
    std::vector<std::string> calls;
    std::function<void()> nextFrame;
    // Its address serves as the native window handle, so the attach callback can recognise it; the
    // number itself is not used.
    int dummy = 0;

    bool create(int width, int height, const EngineProject& project) override {
        calls.push_back("create " + std::to_string(width) + "x" + std::to_string(height) + " " +
                        std::to_string(project.arguments.size()));
        return createSucceeds;
    }
    NativeWindow nativeWindow() const override { return hasView ? const_cast<int*>(&dummy) : nullptr; }
    bool registerPlugin(std::string_view name) override {
        calls.push_back("plugin " + std::string(name));
        return true;
    }
    void setNextFrameCallback(std::function<void()> callback) override {
        calls.push_back("callback");
        nextFrame = std::move(callback);
    }
    void forceRedraw() override { calls.push_back("redraw"); }
    std::optional<std::intptr_t> handleWindowMessage(NativeWindow, unsigned, std::uintptr_t, std::intptr_t) override {
        return std::nullopt;
    }
    void reloadSystemFonts() override {}
    // The engine calls the callback after every frame it draws.
    void drawFrame() {
        // The callback stays empty when start-up stops early, and calling an empty std::function
        // throws.
        if (nextFrame) {
            nextFrame();
        }
    }
};

TEST(HostCore, StartingTheViewRegistersThePluginsInOrderBeforeAttachingIt) {
    RecordingEngineView view;
    int shown = 0;
    const bool started = host::startEngineView(
        view, 1600, 900, host::makeEngineProject("/b", {"a", "b c"}),
        [&view](EngineView::NativeWindow w) { view.calls.push_back(w == &view.dummy ? "attach view" : "attach ?"); },
        [&shown] { ++shown; });
    ASSERT_TRUE(started);

    std::vector<std::string> expected{"create 1600x900 2"};
    for (const std::string_view name : host::nativePluginOrder) {
        expected.push_back("plugin " + std::string(name));
    }
    // The callback has to be set before the redraw is requested, or the frame that follows could
    // pass unnoticed and leave the window hidden.
    expected.insert(expected.end(), {"attach view", "callback", "redraw"});
    EXPECT_EQ(view.calls, expected);
    EXPECT_EQ(host::nativePluginOrder.front(), "network_connectivity");
    EXPECT_EQ(host::nativePluginOrder.back(), "window_manager");

    // Hidden until the first frame, then shown exactly once however many frames follow.
    EXPECT_EQ(shown, 0);
    view.drawFrame();
    view.drawFrame();
    view.drawFrame();
    EXPECT_EQ(shown, 1);
}

TEST(HostCore, NoEngineOrNoViewRegistersAttachesAndShowsNothing) {
    // In the first round create fails; in the second it succeeds but the native window is null.
    // Both must stop after the create call.
    for (const bool createFails : {true, false}) {
        RecordingEngineView view;
        view.createSucceeds = !createFails;
        view.hasView = false;
        bool attached = false;
        bool shown = false;
        EXPECT_FALSE(host::startEngineView(
            view, 10, 10, EngineProject{}, [&attached](EngineView::NativeWindow) { attached = true; },
            [&shown] { shown = true; }));
        EXPECT_EQ(view.calls.size(), 1u);
        EXPECT_FALSE(attached);
        view.drawFrame();
        EXPECT_FALSE(shown);
    }
}

}  // namespace
