#pragma once

#include "engine/view/engine_view.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

inline constexpr char windowTitle[] = "quillbook";

// The bundle's layout beside the executable.
inline constexpr char dataFolder[] = "data";
inline constexpr char assetsFolder[] = "app_assets";
inline constexpr char icuDataFile[] = "icudtl.dat";
#ifdef _WIN32
// The engine loads the application library by this name on Windows too (a DLL under another extension).
inline constexpr char appLibraryFile[] = "app.so";
#else
inline constexpr char appLibraryFile[] = "libapp.so";
#endif

// The start-up record with its three paths under `executableFolder`/data. The paths are absolute as
// long as the folder is: a start from a shortcut or another working directory finds the bundle.
EngineProject makeEngineProject(const std::filesystem::path& executableFolder, std::vector<std::string> arguments);

// The arguments the application receives: everything after the program path.
std::vector<std::string> argumentsAfterProgram(std::span<const std::string> commandLine);

// A window's origin and size.
struct WindowGeometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowGeometry&) const = default;
};

// The main window in 96-dpi units.
inline constexpr WindowGeometry mainWindowGeometry{10, 10, 1280, 720};

// `logical` (96-dpi units) on a monitor of `dpi`: each value times dpi / 96, truncated toward zero.
WindowGeometry scaleToDpi(WindowGeometry logical, unsigned dpi);

// The title bar for the system's "apps use light theme" value; an unreadable value leaves it alone.
enum class TitleBar { unchanged, dark, light };
TitleBar titleBarFor(std::optional<std::uint32_t> appsUseLightTheme);

// The window class is registered by the first window created and unregistered once no window object
// is alive any more; a later creation registers it again. One per process, main thread only.
class WindowClassLifecycle {
public:
    void windowConstructed() { ++_liveWindows; }
    void windowDestructed() { --_liveWindows; }
    // Whether creating a window must register the class first; marks it registered.
    bool registerBeforeCreate();
    // Whether a torn-down window must unregister the class; marks it unregistered.
    bool unregisterAfterTeardown();

    int liveWindows() const { return _liveWindows; }
    bool registered() const { return _registered; }

private:
    int _liveWindows = 0;
    bool _registered = false;
};

// The native plugins in the order the engine gets them.
inline constexpr std::array<std::string_view, 11> nativePluginOrder{
    "network_connectivity", "emoji_picker",       "file_selector", "system_time_zone",
    "full_screen_window",   "local_authentication", "runtime_permissions", "screen_information",
    "url_launcher",         "video_player",       "window_manager"};

// Hands the engine every native plugin of nativePluginOrder, in that order.
void RegisterNativePlugins(EngineView& view);

// True the first time only: the window is shown once however many frames follow.
class ShowOnceLatch {
public:
    bool fire() { return !std::exchange(_fired, true); }
    bool fired() const { return _fired; }

private:
    bool _fired = false;
};

// What both hosts do once their top-level window exists: start the engine's view for the client size,
// register the plugins in order, hand the view to `attach`, and call `show` once after the first frame.
// A redraw is forced so that frame comes even when the engine drew before the callback was set.
// False when the engine or its view cannot be made (nothing registered, attached or shown then).
bool startEngineView(EngineView& view, int width, int height, const EngineProject& project,
                     const std::function<void(EngineView::NativeWindow)>& attach, std::function<void()> show);

}  // namespace host
