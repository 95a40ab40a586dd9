#pragma once

class QWidget;

// What start-up lays over the main window before anything may show a toast or the loading overlay:
// the on-screen toast presenter and the loading indicator. The widget kit provides it
// (MainWindowOverlays, common/ui/overlays); the application registers it in the ServiceRegistry
// before it calls appStart. Without one, toasts are only logged and no loading overlay shows.
class WindowOverlays {
public:
    virtual ~WindowOverlays() = default;
    virtual void install(QWidget* mainWindow) = 0;
};
