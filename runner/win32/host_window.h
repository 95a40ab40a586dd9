#pragma once

#include "runner/win32/win32_window.h"

#include <functional>
#include <memory>

// The main window: once it exists it starts the engine's view for the project, registers the
// plugins, puts the view into its client area and shows itself at the first frame. Every message
// goes to the engine first; the engine is released when the window is destroyed.
class HostWindow : public Win32Window {
public:
    using ViewFactory = std::function<std::unique_ptr<EngineView>()>;

    HostWindow(EngineProject project, ViewFactory makeView);
    ~HostWindow() override;

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

    EngineView* view() const { return _view.get(); }

protected:
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    EngineProject _project;
    ViewFactory _makeView;
    std::unique_ptr<EngineView> _view;
};
