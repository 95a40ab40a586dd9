#pragma once

#include "common/utils/http/connectivity_watch.h"

#include <QStringList>

#include <functional>

#include <memory>

class ClockTimer;
class QSocketNotifier;

// Linux without a reachability backend: the kernel tells of every link going up or down and every
// address or route coming or going (a netlink socket). Once a burst of such news has settled (a link
// going down takes its addresses and routes along), the kinds of the links that carry the network are
// reported when they, the links' addresses or where the routes lead differ from the last report: a
// move to another network (a Wi-Fi roam, a new DHCP lease, a VPN) is news even with the same kinds.
class LinkChangeWatch : public ConnectivityWatch {
public:
    static constexpr int settleMs = 300;
    // A burst that goes on is looked at this long after its first wake all the same.
    static constexpr int maxSettleMs = 2000;

    // The kinds of the links that carry the network, and the addresses and routes they reach it by.
    struct State {
        QList<ConnectivityKind> kinds;
        QStringList addressesAndRoutes;
        bool operator==(const State&) const = default;
    };
    using StateReader = std::function<State()>;

    // A watch on the network of this process; none where the kernel gives no netlink socket.
    static std::unique_ptr<LinkChangeWatch> open();
    // A watch woken by whatever arrives on `socket` (which it takes over) and comparing what `read`
    // gives: the kernel's netlink socket and this machine's state in `open`.
    static std::unique_ptr<LinkChangeWatch> watch(int socket, StateReader read);
    ~LinkChangeWatch() override;

    // The kinds of the links that carry the network: up and running, not the loopback, with an
    // address beyond the link itself. The loopback counts (as `other`) only while the server is on
    // this machine. `none` when no link counts.
    static QList<ConnectivityKind> currentKinds();

    // The routes over `links` in the kernel's route tables (the text of /proc/net/route and
    // /proc/net/ipv6_route), IPv4 and IPv6 without the link-local and multicast ones, one line each,
    // sorted.
    static QStringList routesIn(const QByteArray& ipv4Table, const QByteArray& ipv6Table, const QStringList& links);

private:
    LinkChangeWatch(int socket, StateReader read);
    void _drain();
    void _settled();

    int _socket;
    QSocketNotifier* _notifier;
    ClockTimer* _settle;
    StateReader _read;
    // When the burst of wakes now settling began (Clock::elapsedMs).
    qint64 _burstStartMs = 0;
    // As last reported.
    State _reported;
};
