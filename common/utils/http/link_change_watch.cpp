/*
 * Turns kernel news about links, addresses and routes into a signal that fires when the machine's
 * network state really differs. `open` binds a netlink socket and hands it, with `currentState`,
 * to `watch`; the constructor takes a first reading as the baseline. A readable socket then leads
 * to `_drain`, which empties it and starts the settle timer, and the timer leads to `_settled`,
 * which reads the state again and compares it with `_reported`. The state comes from Qt's
 * interface list and, on Linux, from the route tables under /proc/net.
 */
#include "common/utils/http/link_change_watch.h"

#include "common/utils/config/app_env.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <algorithm>
#include <functional>

namespace {

ConnectivityKind linkKindOf(QNetworkInterface::InterfaceType type) {
    switch (type) {
    case QNetworkInterface::Ethernet:
        return ConnectivityKind::ethernet;
    case QNetworkInterface::Wifi:
        return ConnectivityKind::wifi;
    default:
        return ConnectivityKind::other;
    }
}

// An address that reaches beyond the link: not the loopback's, not link-local (169.254/16, fe80::/10).
bool reachesBeyondTheLink(const QHostAddress& address) {
    return !address.isNull() && !address.isLoopback() && !address.isLinkLocal();
}

// Whether the server the application talks to is on this machine: then the loopback carries it.
bool serverOnThisMachine() {
    const QString host = QUrl(AppEnv::instance().apiBaseUrl()).host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The links that carry the network (see currentKinds), by name, with their kinds and addresses.
struct CarryingLinks {
    QList<ConnectivityKind> kinds;
    QStringList names;
    QStringList addresses;
};

// Each kind is listed once, but names and addresses are kept for every link: two Ethernet cards
// give one `ethernet` and two names.
CarryingLinks carryingLinks() {
    CarryingLinks links;
    const bool loopbackCarries = serverOnThisMachine();
    for (const QNetworkInterface& link : QNetworkInterface::allInterfaces()) {
        const auto flags = link.flags();
        // Up alone is the administrative setting; a link whose cable is pulled can stay up without
        // running.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)) {
            continue;
        }
        const bool loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        QStringList addresses;
        for (const QNetworkAddressEntry& entry : link.addressEntries()) {
            if (loopback ? entry.ip().isLoopback() : reachesBeyondTheLink(entry.ip())) {
                addresses << link.name() + QLatin1Char(' ') + entry.ip().toString() + QLatin1Char('/') +
                                 QString::number(entry.prefixLength());
            }
        }
        if (addresses.isEmpty() || (loopback && !loopbackCarries)) {
            continue;
        }
        const ConnectivityKind kind = loopback ? ConnectivityKind::other : linkKindOf(link.type());
        if (!links.kinds.contains(kind)) {
            links.kinds << kind;
        }
        links.names << link.name();
        links.addresses << addresses;
    }
    return links;
}

// The kernel's routes over `links` on this machine.
QStringList routesOver(const QStringList& links) {
#ifdef Q_OS_LINUX
    // A table that cannot be opened, as ipv6_route on a kernel without IPv6, reads as empty and
    // adds no routes.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    return LinkChangeWatch::routesIn(read(QStringLiteral("/proc/net/route")), read(QStringLiteral("/proc/net/ipv6_route")),
                                     links);
#else
    Q_UNUSED(links);
    return {};
#endif
}

LinkChangeWatch::State currentState() {
    CarryingLinks links = carryingLinks();
    LinkChangeWatch::State state;
    state.addressesAndRoutes = links.addresses + routesOver(links.names);
    state.kinds = links.kinds.isEmpty() ? QList<ConnectivityKind>{ConnectivityKind::none} : std::move(links.kinds);
    return state;
}

}  // namespace

// Both tables go through one reader, each with its own device column and kept columns. The final
// sort makes the result independent of the order in which the kernel lists its routes.
QStringList LinkChangeWatch::routesIn(const QByteArray& ipv4Table, const QByteArray& ipv6Table, const QStringList& links) {
    // Where a route leads and how: the reference and use counts change whenever a socket opens.
    // /proc/net/route: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
    static const QList<int> ipv4Kept{0, 1, 7, 2, 6, 3};
    // /proc/net/ipv6_route: destination, its prefix, source, its prefix, next hop, metric, reference
    // count, use count, flags, device.
    static const QList<int> ipv6Kept{9, 0, 1, 2, 3, 4, 5, 8};
    QStringList routes;
    const auto read = [&](const QByteArray& table, int device, const QList<int>& kept, bool ipv6) {
        for (const QByteArray& raw : table.split('\n')) {
            const QStringList columns = QString::fromLatin1(raw).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // The size is tested first because the empty piece after the last newline has no
            // device column to look at. The highest kept column is 7 for IPv4 and 9 for IPv6, so
            // rows need 8 and 10 columns. The IPv4 heading row falls out as "Iface" is not among
            // the links.
            if (columns.size() <= *std::max_element(kept.begin(), kept.end()) ||
                !links.contains(columns.at(device))) {
                continue;
            }
            const QString& destination = columns.at(ipv6 ? 0 : 1);
            // The table writes addresses as 32 hex digits without colons, so a text prefix is
            // enough. Only the destination is tested: a default route through an fe80 next hop
            // stays in.
            if (ipv6 && (destination.startsWith(QStringLiteral("fe8")) || destination.startsWith(QStringLiteral("ff")))) {
                continue;
            }
            QStringList route;
            // An IPv4 row "eth0 00000000 0101A8C0 0003 0 0 100 00000000 0 0 0" becomes "eth0
            // 00000000 00000000 0101A8C0 100 0003".
            for (int column : kept) {
                route << columns.at(column);
            }
            routes << route.join(QLatin1Char(' '));
        }
    };
    read(ipv4Table, 0, ipv4Kept, false);
    read(ipv6Table, 9, ipv6Kept, true);
    routes.sort();
    return routes;
}

std::unique_ptr<LinkChangeWatch> LinkChangeWatch::open() {
#ifdef Q_OS_LINUX
    // Non-blocking, because `_drain` reads until nothing is left and would otherwise hang its
    // thread there.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        Log::w(QStringLiteral("connectivity: no netlink socket (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return nullptr;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // The groups are the subscription: without them the bound socket would hear nothing of these
    // changes.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // No LinkChangeWatch owns the socket yet, so this path closes it itself, after errno has
        // been read for the log.
        Log::w(QStringLiteral("connectivity: the netlink socket cannot listen (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        return nullptr;
    }
    return watch(fd, currentState);
#else
    return nullptr;
#endif
}

std::unique_ptr<LinkChangeWatch> LinkChangeWatch::watch(int socket, StateReader read) {
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<LinkChangeWatch>(new LinkChangeWatch(socket, std::move(read)));
}

// `_reported(_read())` needs `_read` declared before `_reported`, since members are initialised in
// declaration order. In `open` the socket is bound before this first reading, so a change in
// between still waits in the socket and causes another look.
LinkChangeWatch::LinkChangeWatch(int socket, StateReader read)
    : _socket(socket),
      _notifier(new QSocketNotifier(socket, QSocketNotifier::Read, this)),
      _settle(Clock::instance().createTimer(this)),
      _read(std::move(read)),
      _reported(_read()) {
    _settle->setSingleShot(true);
    connect(_notifier, &QSocketNotifier::activated, this, [this] { _drain(); });
    connect(_settle, &ClockTimer::timeout, this, [this] { _settled(); });
}

LinkChangeWatch::~LinkChangeWatch() {
    // The notifier is a child object and outlives this body, so it must stop watching the
    // descriptor before that is closed.
    _notifier->setEnabled(false);
#ifdef Q_OS_LINUX
    ::close(_socket);
#endif
}

void LinkChangeWatch::_drain() {
#ifdef Q_OS_LINUX
    // What changed is read anew from the interfaces once the burst is over: the messages only wake.
    char buffer[8192];
    // Ends when the socket is empty or recv fails. Lost or cut-off messages do no harm, as their
    // content is not used.
    while (::recv(_socket, buffer, sizeof buffer, 0) > 0) {
    }
#endif
    // Every wake puts the look off until the burst has settled, but no further than the longest
    // wait from the burst's first wake.
    const qint64 now = Clock::instance().elapsedMs();
    // An idle timer means that no burst is being waited out, so this wake begins a new one.
    if (!_settle->isActive()) {
        _burstStartMs = now;
    }
    // A wake 500 ms into the burst waits the full 300 ms; one at 1900 ms waits only the remaining
    // 100 ms; past 2000 ms the wait is 0.
    _settle->start(int(std::clamp<qint64>(_burstStartMs + maxSettleMs - now, 0, settleMs)));
}

// A burst that ends where it began, such as a link that drops and returns with the same address
// and routes, emits nothing.
void LinkChangeWatch::_settled() {
    State now = _read();
    if (now == _reported) {
        return;
    }
    _reported = std::move(now);
    Q_EMIT changed(_reported.kinds);
}

// Takes a fresh reading without a watch object and leaves any watch's `_reported` alone.
QList<ConnectivityKind> LinkChangeWatch::currentKinds() {
    return currentState().kinds;
}
