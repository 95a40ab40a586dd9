/*
 * Answers which kinds of connection the machine has. `instance` prefers the service in the
 * registry and falls back on one shared QtNetworkConnectivity. That one asks QNetworkInformation
 * for reachability first and the transport medium second; without reachability support it goes by
 * the interfaces on Linux and answers `other` elsewhere.
 */
#include "common/utils/http/network_connectivity.h"

#include "common/utils/http/link_change_watch.h"
#include "common/utils/runtime/service_registry.h"

#include <QNetworkInformation>

namespace {

QNetworkInformation* information() {
    // The static keeps the outcome of the first call, so a failed load is not tried again.
    static const bool loaded = QNetworkInformation::loadDefaultBackend();
    return loaded ? QNetworkInformation::instance() : nullptr;
}

ConnectivityKind kindOf(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return ConnectivityKind::ethernet;
    case QNetworkInformation::TransportMedium::WiFi:
        return ConnectivityKind::wifi;
    case QNetworkInformation::TransportMedium::Cellular:
        return ConnectivityKind::mobile;
    case QNetworkInformation::TransportMedium::Bluetooth:
        return ConnectivityKind::bluetooth;
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return ConnectivityKind::other;
}

}  // namespace

std::shared_ptr<NetworkConnectivity> NetworkConnectivity::instance() {
    static const auto platform = std::make_shared<QtNetworkConnectivity>();
    // Looked up at every call, so a service registered later takes over from then on.
    auto registered = ServiceRegistry::instance().findShared<NetworkConnectivity>();
    return registered ? registered : platform;
}

QCoro::Task<QList<ConnectivityKind>> QtNetworkConnectivity::checkConnectivity() {
    QNetworkInformation* info = information();
    if (info == nullptr || !info->supports(QNetworkInformation::Feature::Reachability)) {
#ifdef Q_OS_LINUX
        // The interfaces tell it as the link news do.
        co_return LinkChangeWatch::currentKinds();
#else
        co_return QList<ConnectivityKind>{ConnectivityKind::other};
#endif
    }
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        co_return QList<ConnectivityKind>{ConnectivityKind::none};
    case QNetworkInformation::Reachability::Unknown:
        co_return QList<ConnectivityKind>{ConnectivityKind::other};
    // Reaching only the local network counts as connected too, not as `none`.
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    // Reachability and medium are separate features; a backend with only the first still reports a
    // connection, as `other`.
    const bool transportKnown = info->supports(QNetworkInformation::Feature::TransportMedium);
    co_return QList<ConnectivityKind>{transportKnown ? kindOf(info->transportMedium()) : ConnectivityKind::other};
}
