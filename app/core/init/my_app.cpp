#include "app/core/init/my_app.h"

#include "app/core/init/app_global_vars.h"
#include "app/core/init/privacy_gate.h"
#include "app/generated/l10n.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/flavor_ribbon/debug_banner.h"
#include "common/ui/flavor_ribbon/flavor_ribbon.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"

#include <QVBoxLayout>

namespace {
const QString initialRoute = QStringLiteral("/splash");
}  // namespace

MyApp::MyApp(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("myApp"));
    ServiceRegistry::instance().put<MyApp>(unowned(this));

    // The catalogue of the model's language, there before the first page builds.
    S::provide(this, AppLocalizationDelegate().load(LocaleModel::getLocale()));

    _navigator = new PageStack;
    // The application's observer first. The stack mirror serves the device preview's page list
    // (and "back home", which pops to the first page while it mirrors the stack); without the preview
    // nothing mirrors the stack, and "back home" opens the home page in place of every page.
    _navigator->addObserver(std::shared_ptr<NavigatorObserver>(std::shared_ptr<NavigatorObserver>(),
                                                                &AppGlobalVars::routeObserver()));
    if (DevicePreviewUtil::isVisible()) {
        _navigator->addObserver(std::make_shared<PageStackNavigatorObserver>());
    }

    _privacyGate = new PrivacyGate(_navigator);

    // Text sizes in pixels from here down: the platform's font size setting leaves them alone.
    QFont font = this->font();
    font.setPixelSize(fixedTextPixelSize);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FlavorRibbon::banner(_privacyGate));
    // Builds with assertions say so in the top-end corner.
    DebugBanner::addTo(this);
    setWindowTitle(title());

    if (AppTheme* theme = AppTheme::instance()) {
        _themeListener = theme->addListener([this] { _scheduleRebuild(); });
    }
    connect(LocaleModel::instance().get(), &LocaleModel::changed, this, &MyApp::_scheduleRebuild);
}

MyApp::~MyApp() {
    if (AppTheme* theme = AppTheme::instance(); theme != nullptr && _themeListener != 0) {
        theme->removeListener(_themeListener);
    }
    if (current() == this) {
        ServiceRegistry::instance().remove<MyApp>(true);
    }
}

MyApp* MyApp::current() {
    return ServiceRegistry::instance().find<MyApp>();
}

QString MyApp::title() const {
    return LocaleMessages::get(LocaleKey::appTitle());
}

void MyApp::showInitialRoute() {
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        routes->offAllNamed(initialRoute);
    } else {
        Log::e(QStringLiteral("MyApp: there is no route table"));
    }
}

void MyApp::onRebuild(QWidget* view, std::function<void()> refresh) {
    if (MyApp* root = current(); root != nullptr && view != nullptr) {
        connect(root, &MyApp::rebuilt, view, std::move(refresh));
    }
}

void MyApp::_scheduleRebuild() {
    // After the change has run its course (a language switch also selects the kit's message set
    // after notifying); changes arriving together rebuild once.
    if (_pending) {
        return;
    }
    _pending = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void MyApp::rebuild() {
    _pending = false;
    ++_builds;
    if (S::maybeOf(this) != S::current()) {
        S::provide(this, S::current());
    }
    // The application's title follows the language; the window's caption keeps the one it was given
    // at start-up.
    setWindowTitle(title());
    Q_EMIT rebuilt();
}
