#include "app/core/init/app_start.h"

#include "app/core/controller/user_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/init/app_services.h"
#include "app/core/init/my_app.h"
#include "app/core/init/startup_error_view.h"
#include "app/core/init/startup_trace.h"
#include "app/core/provider/app_main_tab_status.h"
#include "app/generated/l10n.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/file_logger.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/start/state_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"
#include "common/utils/theme/app_theme.h"

#include <memory>

namespace {

const QString eventStreamPath = QStringLiteral("/sse/client/connect");

// Runs as the application object goes, after the host's window and every view in it: the storage
// and preference registries commit and let go of their databases here, while everything they use
// still lives, rather than in whatever order the exit handlers destroy statics.
void releaseStorageAtExit() {
    StorageUtil::shutdown();
    SharedPreferenceUtils::close();
}

QCoro::Task<void> openRoute(RouteMapBase* routes, QString name, ToNamedOptions options) {
    co_await routes->toNamed(std::move(name), std::move(options));
}

}  // namespace

AppStart::AppStart() {
    // The screens' way back to the shell (signing out and in again, the privacy lock).
    context().shell = this;
}

AppStart::~AppStart() {
    if (ServiceRegistry::instance().find<AppStart>() == this) {
        ServiceRegistry::instance().remove<AppStart>(true);
    }
    if (ServiceRegistry::instance().find<AppStartBase>() == this) {
        ServiceRegistry::instance().remove<AppStartBase>(true);
    }
}

AppStart* AppStart::current() {
    return ServiceRegistry::instance().find<AppStart>();
}

// ---- start-up

QCoro::Task<void> AppStart::onAppStart() {
    // The settings object first: it puts the application's title and texts into the message sets.
    AppGlobalVars::instance();
    ServiceRegistry::instance().put<AppStart>(unowned(this), true);
    // The controllers below the shell sign out and go home through the skeleton's type.
    ServiceRegistry::instance().put<AppStartBase>(unowned<AppStartBase>(this), true);
    // A new language reloads the catalogue before the views hear of it.
    ServiceRegistry::instance().put(std::make_shared<LocaleModel::ChangedLoader>(
                                        LocaleModel::ChangedLoader{&AppStart::loadCatalogue}),
                                    true);
    static const bool storageReleasedAtExit = (qAddPostRoutine(releaseStorageAtExit), true);
    Q_UNUSED(storageReleasedAtExit);
    // Phones lock the screen to portrait; a desktop window turns freely.
    if (!DeviceInfoUtil::isTabletDevice()) {
        Log::d(QStringLiteral("onAppStart: no orientation lock on this platform"));
    }
    co_return;
}

QCoro::Task<void> AppStart::loadCatalogue(QLocale locale) {
    const std::shared_ptr<const S> catalogue = S::load(locale);
    if (MyApp* root = MyApp::current()) {
        S::provide(root, catalogue);
    }
    co_return;
}

QCoro::Task<void> AppStart::onAppInit() {
    for (const ServiceEntry& entry : appServiceEntries()) {
        Log::d(QStringLiteral("onAppInit: ") + QString::fromLatin1(entry.name));
        StartupTrace::stage(entry.name);
        co_await _life.guard(entry.make(*this));
        // The shell, owner of the page stack, follows the sign-outs the user controller announces
        // from the moment the wiring made it.
        UserController* user = ServiceRegistry::instance().find<UserController>();
        if (user != nullptr && user != _signOutsOf) {
            QObject::disconnect(_followingSignOuts);
            _followingSignOuts = QObject::connect(user, &UserController::signedOut, user,
                                                  _life.bind([this](SignOutReason why) { followSignOut(why); }));
            _signOutsOf = user;
        }
    }
    StartupTrace::stage("services made");
}

void AppStart::onAppRun() {
    AppGlobalVars::instance().changeAppLifeStage(AppLifeStage::showing);
    // The change notifiers the views observe, in this order.
    QList<QObject*> providers;
    if (AppTheme* theme = AppTheme::instance()) {
        providers << theme;
    }
    providers << LocaleModel::instance().get();
    if (auto* status = ServiceRegistry::instance().find<AppMainTabStatus>()) {
        providers << status;
    }
    _root = new MyApp;
    // A develop run on the desktop shows the root inside the device preview (its screenshots go to
    // the screenshot folder); every other run shows the root itself.
    runApp(StateStore::init(DevicePreviewUtil::wrapDevicePreview(_root), providers));
    _root->showInitialRoute();
    StartupTrace::stage("root shown");
}

void AppStart::onAppInitFailed(std::exception_ptr error) {
    Q_UNUSED(error);
    // The root never comes; say so in the window instead of leaving it blank, in the language the
    // root would have loaded.
    S::load(LocaleModel::getLocale());
    runApp(new StartupErrorView(FileLogger::defaultFilePath()));
}

QString AppStart::signInRequiredText() const {
    return S::current()->signInRequired();
}

// ---- the splash wait and the first page

QCoro::Task<bool> AppStart::loadingUserData() {
    // Nothing to load until the chat controller exists: the load is complete at once.
    if (controllers().loadUserData) {
        co_await _life.guard(controllers().loadUserData());
    }
    co_return true;
}

void AppStart::gotoFirstPage() {
    // Departure: home for a profile the user controller finds whole (token, user, sign-in time), not by the stored
    // flag alone: a flag whose token the credential store lost would open home with every call refused.
    const bool signedIn =
        controllers().isUserSignedIn ? controllers().isUserSignedIn() : SharedPreferenceUtils::isLogined();
    if (signedIn) {
        startGuarded(gotoHomePage(), QStringLiteral("gotoHomePage"));
    } else {
        gotoLoginPage();
    }
}

// ---- errors

bool AppStart::isEventStreamDrop(const QString& text) {
    const QString lower = text.toLower();
    return lower.contains(eventStreamPath) && (lower.contains(QStringLiteral("connection attempt cancelled")) ||
                                               lower.contains(QStringLiteral("connection closed")));
}

bool AppStart::handleExceptions(std::exception_ptr error) {
    if (!isEventStreamDrop(GuardedZone::describe(error))) {
        return false;
    }
    // Expected when a connection drops: the stream is cut, and its supervisor reconnects.
    if (controllers().disconnectEventStream) {
        startGuarded(controllers().disconnectEventStream(), QStringLiteral("SSEConnectionController.disconnect"));
    }
    return true;
}

// ---- signing out

QCoro::Task<void> AppStart::signOutLocally() {
    if (!co_await _life.guard(_signOutSession())) {
        co_return;
    }
    // The boxes and the scaffold key; "/login" follows in `doUserLogout`.
    co_await _life.guard(AppStartBase::signOutLocally());
}

QCoro::Task<bool> AppStart::doUserLogout() {
    if (!co_await _life.guard(_signOutSession())) {
        gotoLoginPage();
        co_return true;
    }
    startGuarded(
        [](AppStart* self, LifeToken life) -> QCoro::Task<void> {
            co_await life.guard(self->AppStartBase::signOutLocally());
            self->gotoLoginPage();
        }(this, _life.token()),
        QStringLiteral("AppStart.doUserLogout: the boxes"));
    co_return true;
}

QCoro::Task<bool> AppStart::_signOutSession() {
    // Expired sessions are reported by every call that fails meanwhile: one sign-out serves them all.
    if (_signingOut) {
        co_return false;
    }
    // Nothing that calls the server outlives the token: the chat's timer, loads, sends and receipts, the event
    // stream and its pings stop while the token is still there (the offline ping goes with it).
    _signingOut = true;
    // Departure: the chat stops before `userLogout`, not after it: its loads and pings would go out without a token.
    if (controllers().stopChatSession) {
        controllers().stopChatSession();
    }
    if (controllers().disconnectEventStream) {
        co_await _life.guard(controllers().disconnectEventStream());
    }
    // Signed out already when the server ended the sign-in.
    const bool userSignedIn = !controllers().isUserSignedIn || controllers().isUserSignedIn();
    if (controllers().userLogout && userSignedIn) {
        auto userLogout = controllers().userLogout();
        co_await _life.guard(std::move(userLogout));
    }
    // The user first, then the ledgers and the chats, in this order.
    if (controllers().familyLogout) {
        controllers().familyLogout();
    }
    if (controllers().chatLogout) {
        controllers().chatLogout();
    }
    _signingOut = false;
    co_return true;
}

void AppStart::followSignOut(SignOutReason why) {
    Log::d(QStringLiteral("signed out: ") + enumText(why));
    switch (why) {
    case SignOutReason::userAsked:
        // Announced while the shell signs out (its own `doUserLogout`, or a screen's `signOutLocally`):
        // whoever started it goes on to the sign-in page.
        if (_signingOut) {
            return;
        }
        break;
    case SignOutReason::sessionExpired:
        break;
    case SignOutReason::signInRequired:
        checkIfLogined();
        return;
    }
    startGuarded(doUserLogout(), QStringLiteral("AppStart.doUserLogout"));
}

// ---- the language and the last ledger

void AppStart::setLocale(QWidget* context, LocaleModel& model, const QString& config) {
    // The preview's own locale follows the choice.
    if (DevicePreviewUtil::isVisible() && DevicePreviewUtil::host() != nullptr) {
        DevicePreviewStore& store = DevicePreviewUtil::getStore(context);
        DevicePreviewData data = store.data();
        data.locale = config;
        store.setData(data);
    }
    startGuarded(model.setLocaleConfig(config), QStringLiteral("setLocaleConfig"));
    LocaleMessages::setup(LocaleModel::getLocaleName());
}

void AppStart::switchLanguage(const QString& config) {
    setLocale(root(), *LocaleModel::instance(), config);
}

bool AppStart::tryGotoLastRoom() {
    // The desktop's two panes show the last ledger beside the list; only phones (and the device
    // preview's phone) reopen it.
    if (!PlatformUtil::isNativeMobile() && !DevicePreviewUtil::isEnabled(mainWindow())) {
        return false;
    }
    if (!DeviceInfoUtil::instance().isMobileUIMode(mainWindow())) {
        return false;
    }
    if (!controllers().isUserSignedIn || !controllers().isUserSignedIn()) {
        return false;
    }
    const qint64 familyId = controllers().activeFamilyId ? controllers().activeFamilyId() : -1;
    RouteMapBase* routes = RouteMapBase::instance();
    if (familyId < 0 || routes == nullptr) {
        return false;
    }
    ToNamedOptions options;
    options.parameters.append({QStringLiteral("familyId"), QVariant(familyId)});
    startGuarded(openRoute(routes, QStringLiteral("/chatroom"), std::move(options)), QStringLiteral("tryGotoLastRoom"));
    return true;
}
