#pragma once

#include "common/utils/http/connectivity_watch.h"

#include <QStringList>

#include <memory>

class ClockTimer;
class QSocketNotifier;

// Linux without a reachability backend: the kernel tells of every link going up or down and every
// address or route coming or going (a netlink socket). A burst of such news (a link going down takes
// its addresses and routes along) settles for a moment, then the kinds of the links that carry the
// network are reported when they, the links' addresses or the routes differ from the last report: a
// move to another network (a Wi-Fi roam, a new DHCP lease, a VPN) is news even with the same kinds.
class LinkChangeWatch : public ConnectivityWatch {
public:
    static constexpr int settleMs = 300;

    // A watch on the network of this process; none where the kernel gives no netlink socket.
    static std::unique_ptr<LinkChangeWatch> open();
    ~LinkChangeWatch() override;

    // The kinds of the links that carry the network: up and running, not the loopback, with an
    // address beyond the link itself. The loopback counts (as `other`) only while the server is on
    // this machine. `none` when no link counts.
    static QList<ConnectivityKind> currentKinds();

private:
    explicit LinkChangeWatch(int socket);
    void _drain();
    void _settled();

    int _socket;
    QSocketNotifier* _notifier;
    ClockTimer* _settle;
    // The kinds, and the addresses and routes they reach the network by, as last reported.
    struct State {
        QList<ConnectivityKind> kinds;
        QStringList addressesAndRoutes;
        bool operator==(const State&) const = default;
    };
    static State _currentState();

    State _reported;
};
