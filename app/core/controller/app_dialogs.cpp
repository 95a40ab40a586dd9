/*
 * Looks the dialogs up in the service registry on each call; callers must handle nullptr until
 * something is registered.
 */
#include "app/core/controller/app_dialogs.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

AppDialogs* AppDialogs::current() {
    AppDialogs* dialogs = ServiceRegistry::instance().find<AppDialogs>();
    if (dialogs == nullptr) {
        Log::w(QStringLiteral("AppDialogs: none registered; the dialog is not shown"));
    }
    return dialogs;
}
