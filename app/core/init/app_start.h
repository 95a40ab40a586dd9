#pragma once

#include "app/core/controller/app_context.h"
#include "app/core/controller/sign_out_reason.h"
#include "app/core/init/my_app.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/runtime/lifetime.h"
#include "common/ui/start/app_start_base.h"

#include <QLocale>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class LocaleModel;

// The application's start-up: fills the skeleton's hooks with what is particular to this
// application (its texts and globals, the services in their order, the root, the data behind the
// splash, the harmless errors, the first page, what signing out clears, the language switch).
//
// The entry point makes one and calls `appStart(window)`; everything else reaches it through the
// registry (`AppStart::current()`).
class AppStart : public AppStartBase {
public:
    // What start-up, the splash wait and signing out need of the controllers. Each slot is filled by
    // the controller's entry of the registration table when it is made; an empty slot is a
    // controller that does not exist, and its step is left out.
    struct Controllers {
        std::function<QCoro::Task<void>()> loadUserData;         // ChatController::init
        std::function<void()> stopChatSession;                   // ChatController::stopSession
        std::function<QCoro::Task<void>()> userLogout;           // UserController::logout
        std::function<void()> familyLogout;                      // FamilyController::logout
        std::function<void()> chatLogout;                        // ChatController::doLogout
        std::function<QCoro::Task<void>()> disconnectEventStream;  // SSEConnectionController::disconnect
        std::function<bool()> isUserSignedIn;                    // UserController::isLogined
        std::function<qint64()> activeFamilyId;                  // ChatRoomDataManager: the ledger beside the list
        std::function<std::optional<FamilyResponseMember>(qint64 memId)> findMember;  // FamilyController::findMember
    };

    // The route table lives a layer above start-up; the entry registers how to make it, and start-up
    // makes it at its place in the wiring, handing it the services its screens work with (filled in
    // as each is made, before any screen is built).
    struct RouteTableMaker {
        std::function<void(const AppContext&)> make;
    };

    AppStart();
    ~AppStart() override;

    // The start-up registered in the ServiceRegistry (it registers itself when it starts); nullptr
    // before that.
    static AppStart* current();

    Controllers& controllers() { return _controllers; }
    const Controllers& controllers() const { return _controllers; }
    // The services the screens work with; each entry of the registration table fills its slot.
    AppContext& context() { return _context; }
    const AppContext& context() const { return _context; }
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

private:
    Controllers _controllers;
    AppContext _context;
    QPointer<MyApp> _root;
    bool _signingOut = false;
    Lifetime _life;
};
