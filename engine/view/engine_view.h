#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the engine needs to start the application library: built once by the host's entry.
struct EngineProject {
    std::filesystem::path assetsPath;
    std::filesystem::path icuDataPath;
    std::filesystem::path libraryPath;
    // Empty: the library's default entry point.
    std::string entryPoint;
    // The command-line arguments after the program path, as UTF-8.
    std::vector<std::string> arguments;
};

// The engine's view as a host drives it. Free of Qt and of any window system, so the Linux host and
// the Windows host share the code that drives it (runner/core).
class EngineView {
public:
    // An opaque native window handle (a QWidget* under Qt, an HWND on Windows).
    using NativeWindow = void*;

    virtual ~EngineView() = default;

    // Starts the engine on the project's library and makes its view of `width` x `height` physical
    // pixels. False when the engine or the view cannot be made.
    virtual bool create(int width, int height, const EngineProject& project) = 0;
    // The window that draws the application; null before create().
    virtual NativeWindow nativeWindow() const = 0;
    // Registers the native plugin `name` with the running engine; false when the engine has no
    // registrar for it.
    virtual bool registerPlugin(std::string_view name) = 0;
    // Runs `callback` once, on the main thread, after the next frame has been drawn.
    virtual void setNextFrameCallback(std::function<void()> callback) = 0;
    // Schedules a frame even when nothing changed.
    virtual void forceRedraw() = 0;
    // Offers a top-level window message to the engine and its plugins: the result to return when
    // they handled it, nothing otherwise.
    virtual std::optional<std::intptr_t> handleWindowMessage(NativeWindow window, unsigned message,
                                                             std::uintptr_t wparam, std::intptr_t lparam) = 0;
    // The installed fonts changed.
    virtual void reloadSystemFonts() = 0;
};
