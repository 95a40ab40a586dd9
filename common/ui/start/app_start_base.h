#pragma once

#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/lifetime.h"
#include "common/ui/start/error_details.h"
#include "common/utils/storage/local_database.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

class QWidget;
class ScaffoldKey;

// The start-up skeleton. The application shell derives its one `AppStart` from it and fills the
// hooks; the entry point registers the widget kit's WindowOverlays and calls `appStart`.
//
// Start-up runs guarded: an error that nobody catches, in any task started without awaiting or in
// any event handler, is logged, offered to `handleExceptions`, and unless handled shown in an error
// toast (`userErrorText`). The application keeps running.
class AppStartBase {
public:
    AppStartBase();
    virtual ~AppStartBase();
    AppStartBase(const AppStartBase&) = delete;
    AppStartBase& operator=(const AppStartBase&) = delete;

    // The application's entry: runs the start-up steps guarded in `mainWindow` and returns at once
    // (before `onAppInit` completes).
    void appStart(QWidget* mainWindow);
    // Installs the error handlers and the console time stamps, then starts `body` guarded.
    void catchException(std::function<QCoro::Task<void>()> body);

    // Prints `line` through `parentPrint` behind the local date and time to the millisecond.
    static void collectLog(const std::function<void(const QString&)>& parentPrint, const QString& line);
    static ErrorDetails makeDetails(std::exception_ptr error, const QString& stackTrace);

    // The splash screen's wait: loads the user's data while checking, on the clock, whether to move
    // on (first after 500 ms, then every 600 ms; the first check at or after 10 s stops waiting).
    QCoro::Task<void> doSplashWaitLoading();
    // One check of the splash wait; schedules the next.
    void checkIfDataLoaded();

    // Replace the whole page stack with "/home" or "/login".
    QCoro::Task<void> gotoHomePage();
    void gotoLoginPage();
    // The stored sign-in state; when signed out, also a toast and the sign-in page 100 ms later.
    bool checkIfLogined();
    // After a successful sign-in: the user's data, then home.
    QCoro::Task<void> doAfterUserLogined();
    // Signing out: `signOutLocally`, then "/login"; true.
    virtual QCoro::Task<bool> doUserLogout();
    // What signing out does on this device, without a screen: the shell's controllers first (in its
    // override), then every box written and the main scaffold key forgotten.
    virtual QCoro::Task<void> signOutLocally();

    std::shared_ptr<ScaffoldKey> makeMainScaffoldKey();
    void clearScaffoldKey();
    std::shared_ptr<ScaffoldKey> mainScaffoldKey() const { return _mainScaffoldKey; }

    QWidget* mainWindow() const;
    // Shows `root` (the shell's root view) filling the main window.
    void runApp(QWidget* root);

    // The instance whose handlers are installed, or nullptr.
    static AppStartBase* active();

    // Hooks, in the order start-up first uses them.
    virtual QCoro::Task<void> onAppStart() = 0;
    virtual QCoro::Task<void> onAppInit() = 0;
    virtual void onAppRun() = 0;
    virtual QCoro::Task<bool> loadingUserData() = 0;
    virtual void gotoFirstPage() = 0;
    // True when the shell took care of the error; no toast then.
    virtual bool handleExceptions(std::exception_ptr error) = 0;
    // The toast of `checkIfLogined` for a signed-out user, in the current language.
    virtual QString signInRequiredText() const = 0;
    // `onAppInit` failed, so `onAppRun` never comes and the window would stay blank; the error still
    // goes to the error handlers afterwards.
    virtual void onAppInitFailed(std::exception_ptr error) { (void)error; }

    // The error toast's text for an unhandled error whose text is `raw`: "内部错误：" and the text.
    // The error toast passes it through the error translator, which gives known errors their short
    // message (or none).
    static QString userErrorText(const QString& raw);
    // What the user is told of a run that reads its data but saves nothing, in the cause's own words
    // (the data folder is called read-only only when it is).
    static QString writeRefusalText(WriteRefusal refusal);

private:
    QCoro::Task<void> _startUp();
    QCoro::Task<void> _initThenRun();
    QCoro::Task<void> _loadWhileSplashing();
    void _prepareBinding();
    void _installHandlers();
    void _uninstallHandlers();
    bool _askHandled(std::exception_ptr error);
    void _onZoneError(std::exception_ptr error, const QString& where);
    void _onViewError(std::exception_ptr error);
    static void _viewErrorHook(std::exception_ptr error);

    QPointer<QWidget> _mainWindow;
    std::shared_ptr<ScaffoldKey> _mainScaffoldKey;
    QDateTime _splashWaitStart;
    // Context of the clock timers and the test-message listener; they end with the instance.
    QObject _timers;
    EventSubscription _testMessages;
    // Tasks stop quietly after an await when the instance is gone by then.
    Lifetime _life;
};
