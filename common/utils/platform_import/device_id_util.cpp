/*
 * Supplies one device identifier and keeps it for the life of the process. The first call fills
 * the cache from the mobile reader or, failing that, from the operating system's name and version;
 * later calls return the cached text until reset.
 */
#include "common/utils/platform_import/device_id_util.h"

#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

#include <exception>

namespace {
QString& cachedId() {
    static QString id;
    return id;
}

}  // namespace

QCoro::Task<QString> DeviceIdUtil::getDeviceIdAsync() {
    // co_return of a non-const lvalue moves from it in QCoro 0.8: hand out copies of the cache.
    if (!cachedId().isEmpty()) {
        co_return QString(cachedId());
    }
    const auto reader = ServiceRegistry::instance().findShared<MobileIdReader>();
    if (PlatformUtil::isNativeMobile() && reader && reader->read) {
        try {
            const QString id = co_await reader->read();
            cachedId() = id;
        } catch (const std::exception& error) {
            Log::e(QStringLiteral("getDeviceIdAsync: ") + QString::fromUtf8(error.what()));
        }
    }
    // Reached without a mobile reader, and also after a failed read or an empty answer. The
    // substitute is cached too, so the reader is not tried again before a reset.
    if (cachedId().isEmpty()) {
        cachedId() = PlatformUtil::operatingSystem() + QStringLiteral(" ") + PlatformUtil::operatingSystemVersion();
    }
    co_return QString(cachedId());
}

void DeviceIdUtil::reset() {
    cachedId().clear();
}
