#pragma once

#include "common/ui/start/window_overlays.h"

#include <memory>

class LoadingIndicator;
class ToastPresenter;

// The widget kit's overlays of the main window: registers a ToastOverlay on the window as the
// ToastPresenter and the loading overlay over the main page stack as the LoadingIndicator, both in
// the ServiceRegistry, replacing earlier ones; and shows each pushed message (pushMessage) as a plain
// toast while the window lives. Installed once per window.
class MainWindowOverlays : public WindowOverlays {
public:
    void install(QWidget* mainWindow) override;
};
