/*
 * Hands the count to the badge service, looked up anew on each call, and remembers the last count
 * that got through.
 */
#include "app/page/home/app_badger.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <exception>

AppBadger& AppBadger::instance() {
    static AppBadger badger;
    return badger;
}

void AppBadger::updateAppBadgerCount(int count) {
    AppBadgeService* service = ServiceRegistry::instance().find<AppBadgeService>();
    try {
        // Returning here leaves _last alone, so a service registered later still gets the same
        // count.
        if (service == nullptr || !service->isSupported() || count == _last) {
            return;
        }
        if (count > 0) {
            service->updateBadgeCount(count);
        } else {
            service->removeBadge();
        }
        _last = count;
    } catch (const std::exception& error) {
        Log::e(QStringLiteral("updateAppBadgerCount: %1").arg(QString::fromUtf8(error.what())));
    }
}
