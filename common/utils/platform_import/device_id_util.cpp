#include "common/utils/platform_import/device_id_util.h"

#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"

#include <exception>

namespace {
QString& cachedId() {
    static QString id;
    return id;
}

DeviceIdUtil::MobileIdReader& mobileReader() {
    static DeviceIdUtil::MobileIdReader reader;
    return reader;
}
}  // namespace

QCoro::Task<QString> DeviceIdUtil::getDeviceIdAsync() {
    // co_return of a non-const lvalue moves from it in QCoro 0.8: hand out copies of the cache.
    if (!cachedId().isEmpty()) {
        co_return QString(cachedId());
    }
    if (PlatformUtil::isNativeMobile() && mobileReader()) {
        try {
            const QString id = co_await mobileReader()();
            cachedId() = id;
        } catch (const std::exception& error) {
            Log::e(QStringLiteral("getDeviceIdAsync: ") + QString::fromUtf8(error.what()));
        }
    }
    if (cachedId().isEmpty()) {
        cachedId() = PlatformUtil::operatingSystem() + QStringLiteral(" ") + PlatformUtil::operatingSystemVersion();
    }
    co_return QString(cachedId());
}

void DeviceIdUtil::setMobileIdReader(MobileIdReader reader) {
    mobileReader() = std::move(reader);
}

void DeviceIdUtil::reset() {
    cachedId().clear();
}
