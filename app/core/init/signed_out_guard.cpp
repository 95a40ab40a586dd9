#include "app/core/init/signed_out_guard.h"

#include "app/generated/l10n.h"
#include "common/ui/views/screen_once.h"
#include "common/utils/logger/log.h"
#include "common/ui/start/app_start_base.h"
#include "common/utils/storage/shared_preference_utils.h"

bool SignedOutGuard::signedIn(QObject* screen) {
    if (SharedPreferenceUtils::isLogined()) {
        return true;
    }
    ScreenOnce::run(screen, "signedOutGuard", [] {
        if (AppStartBase* start = AppStartBase::active()) {
            start->checkIfLogined();
        } else {
            Log::w(QStringLiteral("SignedOutGuard: no application shell to send the user to the sign-in page"));
        }
    });
    return false;
}

QString SignedOutGuard::notice() {
    return S::current()->signInRequired();
}
