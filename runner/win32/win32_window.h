#pragma once

#include "runner/core/host_core.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

// The host's top-level window: registers the window class while any window object lives, creates the
// window scaled to its monitor's DPI, keeps one child over the client area and focused, follows DPI
// changes and the system's light or dark title bar. Main thread only.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    static constexpr wchar_t className[] = L"APP_RUNNER_WIN32_WINDOW";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the hidden window; origin and size in 96-dpi units. True when it exists and
    // AfterCreate() succeeded.
    bool CreateTopLevel(const std::wstring& title, Point origin, Size size);
    // Shows the window normally; whether it was visible before.
    bool ShowNormal();
    // Makes `child` fill the client area and gives it the focus.
    void AttachChild(HWND child);
    RECT ClientArea() const;
    void SetQuitWhenClosed(bool quitWhenClosed) { _quitWhenClosed = quitWhenClosed; }

    HWND handle() const { return _window; }
    HWND child() const { return _child; }

    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // The process's window class bookkeeping.
    static const host::WindowClassLifecycle& classLifecycle();

protected:
    virtual bool AfterCreate() { return true; }
    virtual void BeforeDestroy() {}
    void Teardown();

private:
    static LRESULT CALLBACK StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    bool _quitWhenClosed = false;
    HWND _window = nullptr;
    HWND _child = nullptr;
};

// The DPI of `monitor` (96 where the system cannot tell).
unsigned MonitorDpi(HMONITOR monitor);

// "AppsUseLightTheme" of the current user, when it can be read as a DWORD.
std::optional<std::uint32_t> ReadAppsUseLightTheme();

// Dark title bar when the system's apps use the dark theme, light when they use the light one;
// nothing when the value cannot be read.
void ApplySystemTheme(HWND window);
