#include "common/utils/http/link_change_watch.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"

#include <QNetworkInterface>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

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

}  // namespace

std::unique_ptr<LinkChangeWatch> LinkChangeWatch::open() {
#ifdef Q_OS_LINUX
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        Log::w(QStringLiteral("connectivity: no netlink socket (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return nullptr;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Log::w(QStringLiteral("connectivity: the netlink socket cannot listen (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LinkChangeWatch>(new LinkChangeWatch(fd));
#else
    return nullptr;
#endif
}

LinkChangeWatch::LinkChangeWatch(int socket)
    : _socket(socket),
      _notifier(new QSocketNotifier(socket, QSocketNotifier::Read, this)),
      _settle(Clock::instance().createTimer(this)),
      _reported(currentKinds()) {
    _settle->setSingleShot(true);
    connect(_notifier, &QSocketNotifier::activated, this, [this] { _drain(); });
    connect(_settle, &ClockTimer::timeout, this, [this] { _settled(); });
}

LinkChangeWatch::~LinkChangeWatch() {
    _notifier->setEnabled(false);
#ifdef Q_OS_LINUX
    ::close(_socket);
#endif
}

void LinkChangeWatch::_drain() {
#ifdef Q_OS_LINUX
    // What changed is read anew from the interfaces once the burst is over: the messages only wake.
    char buffer[8192];
    while (::recv(_socket, buffer, sizeof buffer, 0) > 0) {
    }
#endif
    if (!_settle->isActive()) {
        _settle->start(settleMs);
    }
}

void LinkChangeWatch::_settled() {
    const QList<ConnectivityKind> kinds = currentKinds();
    if (kinds == _reported) {
        return;
    }
    _reported = kinds;
    Q_EMIT changed(kinds);
}

QList<ConnectivityKind> LinkChangeWatch::currentKinds() {
    QList<ConnectivityKind> kinds;
    bool loopbackUp = false;
    for (const QNetworkInterface& link : QNetworkInterface::allInterfaces()) {
        const auto flags = link.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)) {
            continue;
        }
        if (flags.testFlag(QNetworkInterface::IsLoopBack)) {
            loopbackUp = true;
            continue;
        }
        const ConnectivityKind kind = linkKindOf(link.type());
        if (!kinds.contains(kind)) {
            kinds << kind;
        }
    }
    if (kinds.isEmpty()) {
        kinds << (loopbackUp ? ConnectivityKind::other : ConnectivityKind::none);
    }
    return kinds;
}
