#pragma once

#include <QList>

#include <qcoro/qcorotask.h>

#include <memory>

// A kind of connection the platform reports.
enum class ConnectivityKind { none, ethernet, wifi, mobile, bluetooth, other };

// The platform's network connectivity service, as the error interceptor asks it. The one registered
// in the ServiceRegistry under NetworkConnectivity answers; without one, Qt's QNetworkInformation.
class NetworkConnectivity {
public:
    virtual ~NetworkConnectivity() = default;
    // The current connection kinds; `none` alone when the platform reports no connection.
    virtual QCoro::Task<QList<ConnectivityKind>> checkConnectivity() = 0;

    // The registered service, else the platform's.
    static std::shared_ptr<NetworkConnectivity> instance();
};

// QNetworkInformation where a backend loads. Without one, Linux counts as offline when no link carries
// the network (LinkChangeWatch::currentKinds: the loopback only for a server on this machine); another
// platform counts as connected, so that a missing backend never makes every failure look like "offline".
class QtNetworkConnectivity : public NetworkConnectivity {
public:
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override;
};
