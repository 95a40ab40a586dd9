#include "common/utils/http/connectivity_watch.h"

#include "common/utils/http/link_change_watch.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QPointer>

#include <memory>

namespace {

// Qt's reachability, as connection kinds.
class ReachabilityWatch : public ConnectivityWatch {
public:
    explicit ReachabilityWatch(QNetworkInformation* information) {
        connect(information, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    const bool online = reachability != QNetworkInformation::Reachability::Disconnected;
                    Q_EMIT changed({online ? ConnectivityKind::other : ConnectivityKind::none});
                });
    }
};

ConnectivityWatch* makePlatformWatch() {
    // Only the platform's default backend: Qt 6.4's GLib one, over GLib's netlink monitor, never
    // reports a change (it follows a property that monitor does not announce) and calls a machine
    // without a default route disconnected, even for a server on this machine.
    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance() != nullptr) {
        Log::d(QStringLiteral("connectivity: changes from Qt's %1 backend")
                   .arg(QNetworkInformation::instance()->backendName()));
        return new ReachabilityWatch(QNetworkInformation::instance());
    }
    if (std::unique_ptr<LinkChangeWatch> links = LinkChangeWatch::open()) {
        Log::d(QStringLiteral("connectivity: no reachability backend; changes from the kernel's link news"));
        return links.release();
    }
    Log::d(QStringLiteral("connectivity: the platform reports no connectivity changes"));
    return nullptr;
}

}  // namespace

ConnectivityWatch* ConnectivityWatch::instance() {
    if (auto* registered = ServiceRegistry::instance().find<ConnectivityWatch>()) {
        return registered;
    }
    static bool made = false;
    static QPointer<ConnectivityWatch> platform;
    if (!made && QCoreApplication::instance() != nullptr) {
        made = true;
        platform = makePlatformWatch();
        if (platform) {
            platform->setParent(QCoreApplication::instance());
        }
    }
    return platform.data();
}
