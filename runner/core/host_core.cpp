/*
 * Builds the engine's start-up record, makes small window decisions from plain values, and drives
 * a view through its launch. The launch order matters: the view must exist before plugins are
 * registered and its window is attached, and the frame that shows the window is requested last.
 */
#include "runner/core/host_core.h"

#include <memory>
#include <utility>

namespace host {

EngineProject makeEngineProject(const std::filesystem::path& executableFolder, std::vector<std::string> arguments) {
    const std::filesystem::path data = executableFolder / dataFolder;
    EngineProject project;
    project.assetsPath = data / assetsFolder;
    project.icuDataPath = data / icuDataFile;
    project.libraryPath = data / appLibraryFile;
    project.arguments = std::move(arguments);
    return project;
}

std::vector<std::string> argumentsAfterProgram(std::span<const std::string> commandLine) {
    if (commandLine.empty()) {
        // With no program path to skip, begin() + 1 would pass the end.
        return {};
    }
    return {commandLine.begin() + 1, commandLine.end()};
}

WindowGeometry scaleToDpi(WindowGeometry logical, unsigned dpi) {
    // At 120 dpi the scale is 1.25: a width of 1280 becomes 1600, and an origin of 10 gives 12.5,
    // cut to 12.
    const double scale = dpi / 96.0;
    const auto scaled = [scale](int v) { return static_cast<int>(v * scale); };
    return {scaled(logical.x), scaled(logical.y), scaled(logical.width), scaled(logical.height)};
}

TitleBar titleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme) {
        return TitleBar::unchanged;
    }
    return *appsUseLightTheme == 0 ? TitleBar::dark : TitleBar::light;
}

bool WindowClassLifecycle::registerBeforeCreate() {
    // The exchange returns the old flag, so this is true once, then false until the class is
    // unregistered.
    return !std::exchange(_registered, true);
}

bool WindowClassLifecycle::unregisterAfterTeardown() {
    if (_liveWindows != 0 || !_registered) {
        return false;
    }
    _registered = false;
    return true;
}

void RegisterNativePlugins(EngineView& view) {
    for (const std::string_view name : nativePluginOrder) {
        view.registerPlugin(name);
    }
}

bool startEngineView(EngineView& view, int width, int height, const EngineProject& project,
                     const std::function<void(EngineView::NativeWindow)>& attach, std::function<void()> show) {
    if (!view.create(width, height, project) || view.nativeWindow() == nullptr) {
        return false;
    }
    RegisterNativePlugins(view);
    attach(view.nativeWindow());
    // Shared because std::function copies its callable, and all copies must use one latch.
    auto latch = std::make_shared<ShowOnceLatch>();
    view.setNextFrameCallback([latch, show = std::move(show)] {
        if (latch->fire()) {
            show();
        }
    });
    view.forceRedraw();
    return true;
}

}  // namespace host
