#include "common/utils/http/network_connectivity.h"

#include <QNetworkInformation>

namespace {

std::shared_ptr<NetworkConnectivity>& installed() {
    static std::shared_ptr<NetworkConnectivity> connectivity;
    return connectivity;
}

QNetworkInformation* information() {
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

NetworkConnectivity& NetworkConnectivity::instance() {
    static QtNetworkConnectivity platform;
    auto& current = installed();
    return current ? *current : static_cast<NetworkConnectivity&>(platform);
}

void NetworkConnectivity::setInstance(std::shared_ptr<NetworkConnectivity> connectivity) {
    installed() = std::move(connectivity);
}

QCoro::Task<QList<ConnectivityKind>> QtNetworkConnectivity::checkConnectivity() {
    QNetworkInformation* info = information();
    if (info == nullptr || !info->supports(QNetworkInformation::Feature::Reachability)) {
        co_return QList<ConnectivityKind>{ConnectivityKind::other};
    }
    switch (info->reachability()) {
    case QNetworkInformation::Reachability::Disconnected:
        co_return QList<ConnectivityKind>{ConnectivityKind::none};
    case QNetworkInformation::Reachability::Unknown:
        co_return QList<ConnectivityKind>{ConnectivityKind::other};
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
    case QNetworkInformation::Reachability::Online:
        break;
    }
    const bool transportKnown = info->supports(QNetworkInformation::Feature::TransportMedium);
    co_return QList<ConnectivityKind>{transportKnown ? kindOf(info->transportMedium()) : ConnectivityKind::other};
}
