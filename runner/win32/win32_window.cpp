/*
 * Runs one native top-level window per object, with a single window class shared by them all.
 * CreateTopLevel hands `this` to CreateWindowExW, StaticWindowProc stores it in the window's user
 * data at WM_NCCREATE, and later messages reach the virtual HandleMessage through it. A window
 * ends either from the object's side or by the system's WM_DESTROY; both ways meet in Teardown,
 * where a null _window means there is nothing left to destroy. The shared windowClass decides when
 * the class is registered and unregistered.
 */
#include "runner/win32/win32_window.h"

#include <dwmapi.h>

#include <cstdio>

namespace {

host::WindowClassLifecycle windowClass;

// Newer than the SDK headers of older systems: the immersive dark-mode attribute by number.
constexpr DWORD immersiveDarkModeAttribute = 20;

// Looked up at run time because older Windows versions lack the function; there the call is simply
// left out. It has to be made while WM_NCCREATE is handled, which is why StaticWindowProc calls it
// there.
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (user32 == nullptr) {
        return;
    }
    using EnableScaling = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableScaling>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")))) {
        enable(window);
    }
    FreeLibrary(user32);
}

}  // namespace

Win32Window::Win32Window() {
    windowClass.windowConstructed();
}

Win32Window::~Win32Window() {
    // Reported before Teardown, so that the unregister check at Teardown's end already takes this
    // object's end into account.
    windowClass.windowDestructed();
    Teardown();
}

const host::WindowClassLifecycle& Win32Window::classLifecycle() {
    return windowClass;
}

bool Win32Window::CreateTopLevel(const std::wstring& title, Point origin, Size size) {
    // A repeated call replaces the earlier window instead of leaving it behind without an owner.
    Teardown();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (windowClass.registerBeforeCreate()) {
        WNDCLASSW windowClassInfo{};
        windowClassInfo.style = CS_HREDRAW | CS_VREDRAW;
        windowClassInfo.lpfnWndProc = StaticWindowProc;
        windowClassInfo.hInstance = instance;
        windowClassInfo.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
        windowClassInfo.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClassInfo.lpszClassName = className;
        RegisterClassW(&windowClassInfo);
    }
    // The lookup uses the unscaled origin, since the scale is not known until the monitor is. An
    // origin outside every screen gets the nearest monitor, not null.
    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const unsigned dpi = MonitorDpi(monitor);
    const host::WindowGeometry geometry = host::scaleToDpi({origin.x, origin.y, size.width, size.height}, dpi);
    HWND window = CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, geometry.x, geometry.y,
                                  geometry.width, geometry.height, nullptr, nullptr, instance, this);
    if (window == nullptr) {
        return false;
    }
    std::fprintf(stderr, "quillbook: window at (%d, %d) %d x %d for %u dpi\n", geometry.x, geometry.y,
                 geometry.width, geometry.height, dpi);
    ApplySystemTheme(window);
    // _window was already set during WM_NCCREATE, so AfterCreate can use it. If it returns false
    // the window stays until the next Teardown, from the destructor or another CreateTopLevel.
    return AfterCreate();
}

bool Win32Window::ShowNormal() {
    return ShowWindow(_window, SW_SHOWNORMAL) != 0;
}

void Win32Window::AttachChild(HWND child) {
    _child = child;
    // Reparented before the move, because MoveWindow takes a child's position relative to its
    // parent's client area.
    SetParent(child, _window);
    const RECT area = ClientArea();
    MoveWindow(child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
    SetFocus(child);
}

// Without a window GetClientRect fails and the zeroed rectangle is returned, so callers see a size
// of 0 x 0.
RECT Win32Window::ClientArea() const {
    RECT area{};
    GetClientRect(_window, &area);
    return area;
}

void Win32Window::Teardown() {
    // Runs first, so an override can release what lives inside the window while the window still
    // exists. It is also called when there is no window, so overrides must bear repeated calls.
    BeforeDestroy();
    if (_window != nullptr) {
        HWND window = _window;
        _window = nullptr;
        // Departure: the window's user data cleared before DestroyWindow, not left set: its WM_DESTROY would run
        // this object's teardown a second time.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    // Comes after DestroyWindow: Windows refuses to unregister a class while a window of it
    // exists.
    if (windowClass.unregisterAfterTeardown()) {
        UnregisterClassW(className, nullptr);
    }
}

LRESULT CALLBACK Win32Window::StaticWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        // Set here and not after CreateWindowExW returns, because that call sends further messages
        // whose handlers may already need the handle.
        self->_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleMessage(window, message, wparam, lparam);
    }
    // Reached by messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, and by those
    // sent after Teardown has cleared the user data.
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so the teardown does not destroy the window a second time.
        _window = nullptr;
        Teardown();
        if (_quitWhenClosed) {
            PostQuitMessage(0);
        }
        return 0;
    case WM_DPICHANGED: {
        // Windows passes the rectangle that suits the new DPI. Taking it over changes the window's
        // size, and the WM_SIZE that follows fits the child.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (_child != nullptr) {
            const RECT area = ClientArea();
            MoveWindow(_child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (_child != nullptr) {
            SetFocus(_child);
        }
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplySystemTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Tries the monitor's own effective DPI first, then the DPI of the screen as a whole, then 96. A
// missing library, a missing function, a failed call and a reported 0 all lead to the next step.
unsigned MonitorDpi(HMONITOR monitor) {
    // Shcore exists from Windows 8.1 on: looked up at run time.
    if (HMODULE shcore = LoadLibraryA("Shcore.dll")) {
        using GetDpi = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
        auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0;
        UINT y = 0;
        const bool read = getDpi != nullptr && SUCCEEDED(getDpi(monitor, 0 /* effective DPI */, &x, &y)) && x > 0;
        // Freed only after the call, since getDpi points into the library.
        FreeLibrary(shcore);
        if (read) {
            return x;
        }
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

// Returns the raw number and leaves its meaning to titleBarFor. A missing value and one of another
// registry type both give nullopt, as the flag admits only a DWORD.
std::optional<std::uint32_t> ReadAppsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

void ApplySystemTheme(HWND window) {
    const host::TitleBar titleBar = host::titleBarFor(ReadAppsUseLightTheme());
    if (titleBar == host::TitleBar::unchanged) {
        return;
    }
    // A BOOL, not a bool: the attribute is read as a four-byte value, and its size is passed
    // along.
    const BOOL dark = titleBar == host::TitleBar::dark;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &dark, sizeof(dark));
    std::fprintf(stderr, "quillbook: %s title bar\n", dark ? "dark" : "light");
}
