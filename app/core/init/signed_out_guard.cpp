/*
 * Answers from the stored login state on each call and, when that is negative, has the user
 * controller announce it through a block keyed to the screen.
 */
#include "app/core/init/signed_out_guard.h"

#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "common/ui/views/screen_once.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"

bool SignedOutGuard::signedIn(QObject* screen) {
    if (SharedPreferenceUtils::isLogined()) {
        return true;
    }
    ScreenOnce::run(screen, "signedOutGuard", [] {
        // Looked up only when the block runs; without a controller the caller still gets false.
        if (auto* user = ServiceRegistry::instance().find<UserController>()) {
            user->requireSignIn();
        } else {
            Log::w(QStringLiteral("SignedOutGuard: no user controller to announce the missing sign-in"));
        }
    });
    return false;
}

QString SignedOutGuard::notice() {
    return S::current()->signInRequired();
}
