#pragma once

#include "app/core/init/app_context.h"
#include "app/core/controller/sign_out_reason.h"
#include "app/core/init/app_shell.h"
#include "app/core/init/my_app.h"
#include "common/utils/runtime/lifetime.h"
#include "common/ui/start/app_start_base.h"

#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LocaleModel;
class UserController;

// The application's start-up: fills the skeleton's hooks with what is particular to this
// application (its texts and globals, the services in their order, the root, the data behind the
// splash, the harmless errors, the first page, what signing out clears, the language switch).
//
// The entry point makes one and calls `appStart(window)`; everything else reaches it through the
// registry (`AppStart::current()`).
class AppStart : public AppStartBase, public AppShell {
public:
    AppStart();
    ~AppStart() override;

    // The start-up registered in the ServiceRegistry (it registers itself when it starts); nullptr
    // before that.
    static AppStart* current();

    // The application root, once `onAppRun` made it.
    MyApp* root() const { return _root; }

    QCoro::Task<void> onAppStart() override;
    QCoro::Task<void> onAppInit() override;
    void onAppRun() override;
    QCoro::Task<bool> loadingUserData() override;
    void gotoFirstPage() override;
    bool handleExceptions(std::exception_ptr error) override;
    void onAppInitFailed(std::exception_ptr error) override;
    QString signInRequiredText() const override;
    QCoro::Task<void> signOutLocally() override;
    // The user, the ledgers and the chats signed out, awaited; the boxes, the scaffold key and "/login"
    // follow without being waited for. True.
    QCoro::Task<bool> doUserLogout() override;

    // Follows a sign-out the core announces (UserController::signedOut): an expired sign-in tidies the
    // rest of the session and opens the sign-in page; a screen that needs a signed-in user has the
    // sign-in notice shown and the sign-in page opened. The shell's own sign-out goes on by itself.
    void followSignOut(SignOutReason why);

    // Whether `text` (an error's text) is a dropped connection of the event stream, which its
    // supervisor reconnects on its own schedule.
    static bool isEventStreamDrop(const QString& text);

    // Reopens the ledger that was open last, on phones only (the desktop shows it beside the list);
    // true when it opened one.
    bool tryGotoLastRoom();

    // The language switch: `config` is "auto", "zh" or "en". The model stores it and, for a new
    // language, reloads the catalogue and tells the views; the kit's message set follows.
    void setLocale(QWidget* context, LocaleModel& model, const QString& config);

    // The locale-change hook start-up installs: loads the catalogue for `locale` and hands it to
    // the root.
    static QCoro::Task<void> loadCatalogue(QLocale locale);

    QWidget* shellWindow() const override { return mainWindow(); }
    void switchLanguage(const QString& config) override;

private:
    // The application's part of a sign-out; false when another sign-out runs already.
    QCoro::Task<bool> _signOutSession();

    QPointer<MyApp> _root;
    bool _signingOut = false;
    // The user controller whose sign-outs the shell follows, and that link.
    QPointer<UserController> _signOutsOf;
    QMetaObject::Connection _followingSignOuts;
    Lifetime _life;
};
