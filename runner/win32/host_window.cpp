/*
 * Ties the life of the engine's view to that of the native window. The base class calls
 * AfterCreate once the window exists and BeforeDestroy at the start of Teardown; in between, _view
 * sees messages ahead of the base class. While _view is null, during creation and after the
 * release, messages go straight to Win32Window.
 */
#include "runner/win32/host_window.h"

#include <utility>

HostWindow::HostWindow(EngineProject project, ViewFactory makeView)
    : _project(std::move(project)), _makeView(std::move(makeView)) {}

HostWindow::~HostWindow() {
    // The base destructor's Teardown can no longer reach this class's BeforeDestroy, so the view
    // is released here, while the native window still exists.
    _view.reset();
}

bool HostWindow::AfterCreate() {
    if (!Win32Window::AfterCreate()) {
        return false;
    }
    const RECT area = ClientArea();
    _view.reset();
    _view = _makeView();
    if (_view == nullptr) {
        return false;
    }
    const bool started = host::startEngineView(
        *_view, area.right - area.left, area.bottom - area.top, _project,
        [this](EngineView::NativeWindow child) { AttachChild(static_cast<HWND>(child)); }, [this] { ShowNormal(); });
    if (!started) {
        _view.reset();
    }
    return started;
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (_view != nullptr) {
        if (const auto result = _view->handleWindowMessage(window, message, wparam, lparam)) {
            return *result;
        }
        if (message == WM_FONTCHANGE) {
            _view->reloadSystemFonts();
        }
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::BeforeDestroy() {
    // Cleared before the release: messages sent while the engine shuts down find no view.
    std::unique_ptr<EngineView> view = std::move(_view);
    view.reset();
}
