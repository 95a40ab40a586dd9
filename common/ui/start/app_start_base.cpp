/*
 * Takes the application from an empty window to its first page and receives the errors nobody else
 * caught. appStart installs the handlers, then runs _startUp guarded: claim the data folder, bind
 * the window, open logging and storage, load the language, let the shell make its settings.
 * _initThenRun follows without being waited for. The handlers are process-wide, so activeStart
 * names the instance that owns them and parentHandler keeps the Qt message handler they replaced.
 * Tasks await through _life and timers hang on _timers, so that pending work ends with the
 * instance.
 */
#include "common/ui/start/app_start_base.h"

#include "common/utils/logger/logged_failure.h"
#include "common/utils/instance/single_instance.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/config/flavor_config_util.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/locale/error_translator/error_translator.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/log_time.h"
#include "common/utils/logger/multi_logger.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/platform_import/platform_import_util.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/ui/desktop_window/platform_import_desktop.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/start/scaffold_key.h"
#include "common/ui/start/window_overlays.h"
#include "common/utils/storage/local_database.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/storage/storage_util.h"
#include "common/ui/toast/toast_utils.h"
#include "engine/hook/event_error_hook.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int splashRecheckMs = 600;
// Compared with whole seconds by "greater than", so the wait ends once 10 full seconds have
// passed.
constexpr int splashGiveUpAfterSeconds = 9;
constexpr int loginToastDelayMs = 100;
constexpr int loginToastMs = 3000;
constexpr int readOnlyToastMs = 8000;

AppStartBase* activeStart = nullptr;
QtMessageHandler parentHandler = nullptr;

// One running copy per data folder. A later copy asks the running one to come to the front and
// stops before it touches the log file or the database; false then.
QCoro::Task<bool> claimDataFolder(QWidget* window) {
    const QString folder = LocalDatabase::defaultFolder();
    const auto instance = SingleInstance::claim(folder);
    // No instance means another copy holds the folder. The object made below serves just to send
    // that copy the request.
    if (instance == nullptr) {
        SingleInstance later(folder);
        const bool raised = co_await later.askToRaise();
        const QString text = raised ? QStringLiteral("quillbook already runs on %1: its window was brought to the front")
                                    : QStringLiteral("quillbook already runs on %1 and does not answer");
        Log::w(text.arg(folder));
        std::fprintf(stderr, "%s\n", qPrintable(text.arg(folder)));
        // QCoreApplication::exit has no effect before the event loop runs, and start-up may get
        // here earlier than that. The queued call waits for the loop.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        co_return false;
    }
    if (window != nullptr) {
        // With the window as context the connection ends when the window is destroyed, so the
        // lambda cannot run on a dead pointer.
        QObject::connect(instance.get(), &SingleInstance::raiseRequested, window, [window] {
            window->show();
            // Clears just the minimized flag; a maximized or full-screen window comes back in that
            // state.
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window->raise();
            window->activateWindow();
        });
    }
    co_return true;
}

void printWithTimeStamp(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    AppStartBase::collectLog(
        [&](const QString& line) {
            // The earlier handler gets the stamped line with the original type and context, so its
            // own filtering and formatting still apply.
            if (parentHandler != nullptr) {
                parentHandler(type, context, line);
            } else {
                std::fprintf(stderr, "%s\n", qPrintable(line));
            }
        },
        message);
}

AppGlobalVarsBase& settings() {
    AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    if (vars == nullptr) {
        throw std::logic_error("the settings object is made by onAppStart; nothing may use it before");
    }
    return *vars;
}

}  // namespace

AppStartBase::AppStartBase() = default;

AppStartBase::~AppStartBase() {
    _testMessages.cancel();
    // An instance that a later one has replaced must leave the handlers alone, as they belong to
    // the later one by then.
    if (activeStart == this) {
        _uninstallHandlers();
    }
}

AppStartBase* AppStartBase::active() {
    return activeStart;
}

void AppStartBase::appStart(QWidget* mainWindow) {
    _mainWindow = mainWindow;
    catchException([this] { return _startUp(); });
}

// `body` is destroyed when this returns, while its task may still be suspended. A lambda that is
// itself a coroutine would lose its captures then, which is why appStart passes a plain lambda
// that calls a member coroutine.
void AppStartBase::catchException(std::function<QCoro::Task<void>()> body) {
    // Must come first: a QCoro task starts running as soon as it is called, so `body` can fail
    // before startGuarded even sees the task.
    _installHandlers();
    startGuarded(body(), QStringLiteral("appStart"));
}

void AppStartBase::collectLog(const std::function<void(const QString&)>& parentPrint, const QString& line) {
    parentPrint(LogTime::dateTimeText(Clock::instance().now()) + QChar(' ') + line);
}

ErrorDetails AppStartBase::makeDetails(std::exception_ptr error, const QString& stackTrace) {
    return ErrorDetails{error, stackTrace, QStringLiteral("quillbook")};
}

// ---- the guarded zone

QString AppStartBase::userErrorText(const QString& raw) {
    return KitText::internalError.text().arg(raw);
}

QString AppStartBase::writeRefusalText(WriteRefusal refusal) {
    switch (refusal) {
    case WriteRefusal::diskFull:
        return KitText::dataDiskFull.text();
    case WriteRefusal::ioError:
        return KitText::dataDiskError.text();
    case WriteRefusal::other:
        return KitText::dataNotWritten.text();
    case WriteRefusal::readOnly:
    case WriteRefusal::none:
        break;
    }
    return KitText::dataFolderReadOnly.text();
}

void AppStartBase::_installHandlers() {
    // The former owner steps down first. That puts the original Qt handler back, so the
    // installation below finds that one as its predecessor.
    if (activeStart != nullptr && activeStart != this) {
        activeStart->_uninstallHandlers();
    }
    activeStart = this;
    ServiceRegistry::instance().put(std::make_shared<GuardedZone::Handler>(GuardedZone::Handler{
        [this](std::exception_ptr error, const QString& where) { _onZoneError(error, where); }}));
    // The host's application object hands exceptions escaping event handlers to this hook.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // A plain function address fits the property because the hook is static; it looks up
        // activeStart when called.
        app->setProperty(eventErrorHookProperty,
                         QVariant::fromValue(reinterpret_cast<quintptr>(&AppStartBase::_viewErrorHook)));
    }
    QtMessageHandler previous = qInstallMessageHandler(printWithTimeStamp);
    // When the same instance installs twice, the previous handler is printWithTimeStamp itself.
    // Keeping that as parentHandler would make it call itself without end.
    if (previous != printWithTimeStamp) {
        parentHandler = previous;
    }
}

void AppStartBase::_uninstallHandlers() {
    ServiceRegistry::instance().remove<GuardedZone::Handler>(true);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->setProperty(eventErrorHookProperty, QVariant());
    }
    // A null parentHandler makes Qt use its default handler. The pointer is cleared after this
    // call, since it is what gets restored.
    qInstallMessageHandler(parentHandler);
    parentHandler = nullptr;
    activeStart = nullptr;
}

bool AppStartBase::_askHandled(std::exception_ptr error) {
    try {
        // A hook that throws counts as not having handled the error: the user still gets the
        // toast, and the second error ends here in the log.
        return handleExceptions(error);
    } catch (...) {
        Log::e(QStringLiteral("handleExceptions failed: ") + GuardedZone::describe(std::current_exception()));
        return false;
    }
}

// `where` is the name the task was given at startGuarded, such as "onAppInit"; it stands in for a
// stack trace. The shell's answer decides about the toast alone, and logging happens either way.
void AppStartBase::_onZoneError(std::exception_ptr error, const QString& where) {
    const QString text = GuardedZone::describe(error);
    Log::e(text);
    Log::e(QStringLiteral("stack: ") + (where.isEmpty() ? QStringLiteral("(unnamed task)") : where));
    if (!_askHandled(error)) {
        ToastUtils::error(userErrorText(text));
    }
    if (ErrorDetails::isException(error)) {
        Log::e(makeDetails(error, where).toString());
    }
}

void AppStartBase::_onViewError(std::exception_ptr error) {
    // Errors from event handlers carry no task name, so a fixed text takes its place.
    const ErrorDetails details = makeDetails(error, QStringLiteral("event handler"));
    Log::e(details.exceptionText());
    if (!_askHandled(error)) {
        ToastUtils::error(userErrorText(details.exceptionText()));
    }
    Log::e(details.toString());
}

void AppStartBase::_viewErrorHook(std::exception_ptr error) {
    if (activeStart != nullptr) {
        activeStart->_onViewError(error);
    } else {
        Log::e(QStringLiteral("error in an event handler: ") + GuardedZone::describe(error));
    }
}

// ---- start-up

void AppStartBase::_prepareBinding() {
    // Test messages (the developer test page fires them) show as plain toasts.
    _testMessages.cancel();
    _testMessages = eventBus().onMessage<XEvent::testMessage>(
        &_timers, [](const DynamicEventMessage& message) { ToastUtils::toast(message.toString()); });
    if (_mainWindow == nullptr) {
        Log::w(QStringLiteral("appStart: no main window"));
        // Start-up goes on without a window: the test-message listener is already set, but no
        // window manager or overlays are bound.
        return;
    }
    // On desktop systems the window manager is the main window, unless one is registered already.
    if (ServiceRegistry::instance().find<PlatformImportBase>() == nullptr && PlatformUtil::isNativeDesktop()) {
        ServiceRegistry::instance().put<PlatformImportBase>(std::make_shared<PlatformImportDesktop>());
    }
    // The window manager of a desktop system is the main window.
    if (auto* desktop = dynamic_cast<PlatformImportDesktop*>(&PlatformImportUtil::implementation())) {
        // The cast gives null for any other implementation, which is then left as it was
        // registered.
        desktop->setMainWindow(_mainWindow);
    }
    if (auto* overlays = ServiceRegistry::instance().find<WindowOverlays>()) {
        overlays->install(_mainWindow);
    } else {
        Log::w(QStringLiteral("appStart: no window overlays are registered; toasts and the loading overlay stay hidden"));
    }
}

QCoro::Task<void> AppStartBase::_startUp() {
    // Comes before every other step, so a later copy returns before the logger or storage is
    // opened. Awaiting through _life also keeps the lines after an await from running on a
    // destroyed instance.
    if (!co_await _life.guard(claimDataFolder(_mainWindow))) {
        co_return;
    }
    // 1-2: the window, toasts and the loading overlay; the build flavour.
    _prepareBinding();
    FlavorConfigUtil::config();
    // 3-4: device information and the platform facade.
    co_await _life.guard(DeviceInfoUtil::instance().init());
    co_await _life.guard(PlatformImportUtil::init());
    // 5: from here on log lines reach the console and the log file, not only the ring.
    initLogger();
    // 6-7: preferences and key-value storage.
    co_await _life.guard(SharedPreferenceUtils::init());
    co_await _life.guard(StorageUtil::initAsync());
    // 8-9: the locale model (it takes the stored setting) for the whole run, and the message set of
    // its language.
    ServiceRegistry::instance().put<LocaleModel>(LocaleModel::instance(), true);
    LocaleMessages::setup(LocaleModel::getLocaleName());
    // A data folder that can only be read: what it holds shows, and the user hears once, in their
    // language, that this run saves nothing (each refused save after is only logged).
    if (const auto database = StorageUtil::database(); database && database->isReadOnly()) {
        // The text comes from the message set loaded just above and the refusal from the opened
        // database, so this cannot move further up.
        ToastUtils::toast(writeRefusalText(database->writeRefusal()), readOnlyToastMs);
    }
    // 10: the shell makes its settings object here; nothing above may use it.
    co_await _life.guard(onAppStart());
    // 11
    AppGlobalVarsBase& vars = settings();
    PlatformImportUtil::setWindowTitle(vars.appTitle());
    // Has to precede _initThenRun. If onAppInit finishes without suspending, that call runs right
    // through onAppRun, and setting the stage afterwards would overwrite `initialized`.
    vars.changeAppLifeStage(AppLifeStage::initializing);
    // 12: onAppRun follows onAppInit's completion; start-up does not wait for it.
    startGuarded(_initThenRun(), QStringLiteral("onAppInit"));
}

QCoro::Task<void> AppStartBase::_initThenRun() {
    std::exception_ptr failure;
    try {
        co_await _life.guard(onAppInit());
    } catch (const LifetimeEnded&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The shell hears of the failure first, then the rethrown error reaches _onZoneError
        // through the guarded task. The stage stays `initializing`.
        onAppInitFailed(failure);
        std::rethrow_exception(failure);
    }
    Log::d(QStringLiteral("onAppRun: start"));
    // Set before onAppRun, so that the hook sees the finished stage and a stage it sets itself is
    // not overwritten.
    settings().changeAppLifeStage(AppLifeStage::initialized);
    onAppRun();
    Log::d(QStringLiteral("onAppRun: finished"));
}

QWidget* AppStartBase::mainWindow() const {
    return _mainWindow;
}

void AppStartBase::runApp(QWidget* root) {
    if (_mainWindow == nullptr || root == nullptr) {
        return;
    }
    // An existing layout is reused and earlier widgets stay in it. Adding `root` makes it a child
    // of the main window, which then owns it.
    auto* layout = _mainWindow->layout();
    if (layout == nullptr) {
        layout = new QVBoxLayout(_mainWindow);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(root);
    root->show();
}

// ---- splash wait

QCoro::Task<void> AppStartBase::doSplashWaitLoading() {
    _splashWaitStart = Clock::instance().now();
    Clock::singleShot(settings().splashFirstCheckMs, &_timers, [this] { checkIfDataLoaded(); });
    // The stage is set before the load starts, because a load that completes at once sets
    // `dataLoaded` within the startGuarded line. The method itself returns without waiting for the
    // load; the timer chain notices the result.
    settings().changeAppLifeStage(AppLifeStage::dataLoading);
    Log::d(QStringLiteral("start loadingUserData while Splashing"));
    startGuarded(_loadWhileSplashing(), QStringLiteral("loadingUserData"));
    co_return;
}

QCoro::Task<void> AppStartBase::_loadWhileSplashing() {
    // The returned bool is not read, so false also leads to `dataLoaded`. An exception skips the
    // next line, and the splash wait then runs until its time limit.
    co_await _life.guard(loadingUserData());
    settings().changeAppLifeStage(AppLifeStage::dataLoaded);
}

void AppStartBase::checkIfDataLoaded() {
    const AppLifeStage stage = settings().appLifeStage();
    Log::d(QStringLiteral("准备跳转页面 ") + enumText(stage));
    const qint64 seconds = _splashWaitStart.secsTo(Clock::instance().now());
    // With a first check at 500 ms and 600 ms steps, the check at 9.5 s counts 9 seconds and goes
    // on; the one at 10.1 s counts 10 and leaves, loaded or not. Leaving schedules no further
    // check.
    if (seconds > splashGiveUpAfterSeconds) {
        Log::d(QStringLiteral("等待初使化超时"));
        gotoFirstPage();
    } else if (stage == AppLifeStage::dataLoaded) {
        gotoFirstPage();
    } else {
        Log::d(QStringLiteral("再等上一会。。。还未初使完成"));
        Clock::singleShot(splashRecheckMs, &_timers, [this] { checkIfDataLoaded(); });
    }
}

// ---- navigation and signing in and out

QCoro::Task<void> AppStartBase::gotoHomePage() {
    // The stage changes even when there is no route table. Nothing is awaited here, so the work is
    // done by the time the call returns.
    settings().changeAppLifeStage(AppLifeStage::gotoHome);
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        routes->offAllNamed(QStringLiteral("/home"));
    } else {
        Log::e(QStringLiteral("gotoHomePage: there is no route table"));
    }
    co_return;
}

void AppStartBase::gotoLoginPage() {
    settings().changeAppLifeStage(AppLifeStage::gotoLogin);
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        routes->offAllNamed(QStringLiteral("/login"));
    } else {
        Log::e(QStringLiteral("gotoLoginPage: there is no route table"));
    }
}

bool AppStartBase::checkIfLogined() {
    const bool logined = SharedPreferenceUtils::isLogined();
    if (!logined) {
        // The caller gets its answer before the page changes. The text is fetched when the timer
        // fires, in the language set by then.
        Clock::singleShot(loginToastDelayMs, &_timers, [this] {
            ToastUtils::toast(signInRequiredText(), loginToastMs);
            gotoLoginPage();
        });
    }
    return logined;
}

QCoro::Task<void> AppStartBase::doAfterUserLogined() {
    // If loading throws, the home page is not opened and the error goes to the caller.
    co_await _life.guard(loadingUserData());
    co_await gotoHomePage();
}

QCoro::Task<bool> AppStartBase::doUserLogout() {
    // A virtual call, so the shell's override runs here. The sign-in page opens after it
    // completes, and an exception leaves the current page in place.
    co_await _life.guard(signOutLocally());
    gotoLoginPage();
    co_return true;
}

QCoro::Task<void> AppStartBase::signOutLocally() {
    // The result of the flush goes to logFailure and does not decide whether the key below is
    // dropped.
    logFailure(co_await _life.guard(StorageUtil::flushAll()), QStringLiteral("signOutLocally.flushAll"));
    clearScaffoldKey();
}

std::shared_ptr<ScaffoldKey> AppStartBase::makeMainScaffoldKey() {
    // Each call makes a new key and replaces the stored one; holders of the former key keep it
    // alive through their own pointer.
    _mainScaffoldKey = std::make_shared<ScaffoldKey>(QStringLiteral("mainScaffoldKey"));
    return _mainScaffoldKey;
}

void AppStartBase::clearScaffoldKey() {
    _mainScaffoldKey.reset();
}
