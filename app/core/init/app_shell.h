#pragma once

#include "app/core/init/app_context.h"
#include "app/core/network_api/family/family_response_member.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// What the wiring of the services at start-up (app_services.cpp) has of the application shell: the
// controller slots it fills, the main window and the language switch. The shell (`AppStart`) is one;
// its navigation stays its own.
class AppShell {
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

    virtual ~AppShell() = default;

    Controllers& controllers() { return _controllers; }
    const Controllers& controllers() const { return _controllers; }
    // The services the screens work with; each entry of the registration table fills its slot.
    AppContext& context() { return _context; }
    const AppContext& context() const { return _context; }

    // The window the application runs in; nullptr before it is there.
    virtual QWidget* shellWindow() const = 0;
    // The language switch: `config` is "auto", "zh" or "en".
    virtual void switchLanguage(const QString& config) = 0;

private:
    Controllers _controllers;
    AppContext _context;
};
