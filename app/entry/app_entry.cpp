#include "app/entry/app_entry.h"

#include "app/core/init/after_first_frame.h"
#include "app/core/init/app_start.h"
#include "app/core/init/startup_trace.h"
#include "app/router/route_map.h"
#include "common/ui/overlays/main_window_overlays.h"
#include "common/ui/picker_file/desktop_file_dialogs.h"
#include "common/utils/runtime/service_registry.h"

#include <QWidget>

#include <memory>

int quillbook_app_main(QWidget* window, int argc, const char* const* argv) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (window == nullptr) {
        return 1;
    }
    StartupTrace::stage("entry");
    // Before the trace's watcher: the filter installed last sees a paint first, so the trace writes
    // the first frame before the work that waited for it runs.
    AfterFirstFrame::watch(window);
    StartupTrace::watchFrames(window);
    ServiceRegistry& registry = ServiceRegistry::instance();
    // Toasts and the loading overlay come from the widget kit; until the kit's overlay dialog lands,
    // its main-window overlays are the overlay host.
    registry.put<WindowOverlays>(std::make_shared<MainWindowOverlays>());
    registry.put<FileDialogs>(std::make_shared<DesktopFileDialogs>());
    // The route table lives above start-up; start-up makes it at its place in the wiring.
    registry.put(std::make_shared<AppStart::RouteTableMaker>(AppStart::RouteTableMaker{[](const AppContext& context) { RouteMap::make(context); }}),
                 true);
    // The process's one start-up; it registers itself when it starts (AppStart::current()).
    static AppStart start;
    start.appStart(window);
    return 0;
}
