#include "common/ui/overlays/main_window_overlays.h"

#include "common/ui/loading/loading_overlay.h"
#include "common/ui/toast/toast_overlay.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"

void MainWindowOverlays::install(QWidget* mainWindow) {
    ServiceRegistry& registry = ServiceRegistry::instance();
    registry.put<ToastPresenter>(std::make_shared<ToastOverlay>(mainWindow));
    registry.put<LoadingIndicator>(std::make_shared<PageStackLoadingIndicator>());
    // A pushed message reaches the user as a toast; the window ends the subscription.
    eventBus().onMessage<XEvent::pushMessage>(
        mainWindow, [](const EventMessage<QString>& message) { ToastUtils::toast(message.data); });
}
