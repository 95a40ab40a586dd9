#include "app/entry/app_entry.h"

#include "app/generated/l10n.h"

#include "common/ui/overlays/main_window_overlays.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/flavor_config_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/router/page_stack.h"
#include "common/utils/router/page_stack_navigator_observer.h"
#include "common/utils/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/start/app_start_base.h"
#include "common/utils/start/state_store.h"
#include "common/utils/storage/shared_preference_utils.h"

#include <QWidget>

#include <memory>

namespace {

// Until the application shell arrives, the entry point brings the least that lets start-up run in
// the window: a settings object with the title, a route table with the first route, and hooks that
// do only what start-up needs of them. The shell replaces all of this.
class EntrySettings : public AppGlobalVarsBase {
public:
    EntrySettings() {
        LocaleMessages::set(QStringLiteral("APP_TITLE"),
                            {{QStringLiteral("zh"), QStringLiteral("quillbook")}, {QStringLiteral("en"), QStringLiteral("quillbook")}});
    }
};

class EntryRouteMap : public RouteMapBase {
public:
    EntryRouteMap()
        : RouteMapBase({{QStringLiteral("/splash"), [] { return emptyPage(QStringLiteral("splashPage")); }}},
                       RouteNames{QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login"),
                                  QStringLiteral("/web"), QStringLiteral("/setting/local_test_page")}) {
        registerInstance(this);
    }

private:
    static QWidget* emptyPage(const QString& name) {
        auto* page = new QWidget;
        page->setObjectName(name);
        return page;
    }
};

class EntryAppStart : public AppStartBase {
public:
    QCoro::Task<void> onAppStart() override {
        _settings = std::make_unique<EntrySettings>();
        co_return;
    }

    QCoro::Task<void> onAppInit() override {
        _routes = std::make_unique<EntryRouteMap>();
        co_return;
    }

    void onAppRun() override {
        _settings->changeAppLifeStage(AppLifeStage::showing);
        // The newest page stack is the main one.
        auto* stack = new PageStack;
        // The root's catalogue, loaded before the first page builds.
        S::provide(stack, AppLocalizationDelegate().load(LocaleModel::getLocale()));
        stack->addObserver(std::make_shared<PageStackNavigatorObserver>());
        runApp(StateStore::init(FlavorConfigUtil::getFlavorBanner(stack), {}));
        _routes->offAllNamed(QStringLiteral("/splash"));
    }

    QCoro::Task<bool> loadingUserData() override { co_return true; }

    void gotoFirstPage() override {
        if (SharedPreferenceUtils::isLogined()) {
            startGuarded(gotoHomePage(), QStringLiteral("gotoHomePage"));
        } else {
            gotoLoginPage();
        }
    }

    bool handleExceptions(std::exception_ptr) override { return false; }

private:
    std::unique_ptr<EntrySettings> _settings;
    std::unique_ptr<EntryRouteMap> _routes;
};

}  // namespace

int quillbook_app_main(QWidget* window, int argc, const char* const* argv) {
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (window == nullptr) {
        return 1;
    }
    // Toasts and the loading overlay come from the widget kit.
    ServiceRegistry::instance().put<WindowOverlays>(std::make_shared<MainWindowOverlays>());
    // Lives for the whole run, like the window it fills.
    static EntryAppStart start;
    start.appStart(window);
    return 0;
}
