#include "common/ui/overlays/main_window_overlays.h"

#include "common/ui/loading/loading_overlay.h"
#include "common/ui/toast/toast_overlay.h"
#include "common/utils/runtime/service_registry.h"

void MainWindowOverlays::install(QWidget* mainWindow) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    registry.put<ToastPresenter>(std::make_shared<ToastOverlay>(mainWindow));
    registry.put<LoadingIndicator>(std::make_shared<PageStackLoadingIndicator>());
}
