// The kernel's news of links, where no reachability backend loads: a network of its own (a child
// process in a user and network namespace of its own, so no privilege is needed), with its loopback
// and a pair of virtual Ethernet links.

#include "common/utils/http/link_change_watch.h"
#include "tests/support/env_scope.h"
#include "tests/support/fake_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/route.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kLinkWatchChild = "QB_LINK_WATCH_CHILD";
// The child's exit code when the machine gives it no namespaces of its own.
constexpr int kNoNamespace = 77;

// One ioctl on the interface `name` of this process's network; whether it worked.
bool onLink(const char* name, unsigned long request, const std::function<void(ifreq&)>& fill) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq change{};
    std::strncpy(change.ifr_name, name, IFNAMSIZ - 1);
    bool done = fd >= 0;
    if (done && request == SIOCSIFFLAGS) {
        done = ::ioctl(fd, SIOCGIFFLAGS, &change) == 0;
    }
    if (done) {
        fill(change);
        done = ::ioctl(fd, request, &change) == 0;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

bool setLink(const char* name, bool up) {
    return onLink(name, SIOCSIFFLAGS, [up](ifreq& r) {
        r.ifr_flags = static_cast<short>(up ? (r.ifr_flags | IFF_UP) : (r.ifr_flags & ~IFF_UP));
    });
}

sockaddr ipv4(const char* text) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, text, &address.sin_addr);
    sockaddr out{};
    std::memcpy(&out, &address, sizeof address);
    return out;
}

bool setAddress(const char* name, const char* address, const char* mask) {
    return onLink(name, SIOCSIFADDR, [&](ifreq& r) { r.ifr_addr = ipv4(address); }) &&
           onLink(name, SIOCSIFNETMASK, [&](ifreq& r) { r.ifr_netmask = ipv4(mask); });
}

bool addRoute(const char* destination, const char* mask, const char* gateway) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    rtentry route{};
    route.rt_dst = ipv4(destination);
    route.rt_genmask = ipv4(mask);
    route.rt_gateway = ipv4(gateway);
    route.rt_flags = RTF_UP | RTF_GATEWAY;
    const bool done = fd >= 0 && ::ioctl(fd, SIOCADDRT, &route) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

// A netlink request under construction: attributes appended, nests closed by their start.
struct LinkRequest {
    nlmsghdr header{};
    ifinfomsg info{};
    char attributes[512]{};

    rtattr* add(unsigned short type, const void* data, std::size_t size) {
        auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(this) + NLMSG_ALIGN(header.nlmsg_len));
        attribute->rta_type = type;
        attribute->rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
        if (size > 0) {
            std::memcpy(RTA_DATA(attribute), data, size);
        }
        header.nlmsg_len = NLMSG_ALIGN(header.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
        return attribute;
    }
    void end(rtattr* nest) {
        nest->rta_len = static_cast<unsigned short>(reinterpret_cast<char*>(this) + header.nlmsg_len -
                                                    reinterpret_cast<char*>(nest));
    }
};

// A pair of virtual Ethernet links, `name` and `peer`, both down.
bool addVethPair(const char* name, const char* peer) {
    LinkRequest request;
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_NEWLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_CREATE | NLM_F_EXCL | NLM_F_ACK;
    request.info.ifi_family = AF_UNSPEC;
    request.add(IFLA_IFNAME, name, std::strlen(name) + 1);
    rtattr* linkInfo = request.add(IFLA_LINKINFO, nullptr, 0);
    request.add(IFLA_INFO_KIND, "veth", 5);
    rtattr* data = request.add(IFLA_INFO_DATA, nullptr, 0);
    rtattr* peerInfo = request.add(VETH_INFO_PEER, nullptr, 0);
    request.header.nlmsg_len += sizeof(ifinfomsg);
    request.add(IFLA_IFNAME, peer, std::strlen(peer) + 1);
    request.end(peerInfo);
    request.end(data);
    request.end(linkInfo);

    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        return false;
    }
    bool done = ::send(fd, &request, request.header.nlmsg_len, 0) == ssize_t(request.header.nlmsg_len);
    char answer[1024];
    const ssize_t read = done ? ::recv(fd, answer, sizeof answer, 0) : -1;
    ::close(fd);
    if (read < ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr)))) {
        return false;
    }
    const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
    return reply->nlmsg_type == NLMSG_ERROR && static_cast<const nlmsgerr*>(NLMSG_DATA(reply))->error == 0;
}

// The kernel's route tables as this machine has them: a default route and the link's own network,
// in IPv4 and IPv6, with routes of another link and IPv6 link-local and multicast ones beside them.
struct RouteTables {
    QByteArray ipv4;
    QByteArray ipv6;
    QStringList routes() const { return LinkChangeWatch::routesIn(ipv4, ipv6, {QStringLiteral("eth0")}); }
};

RouteTables routeTables(const char* refCount = "0", const char* use = "0", const char* gateway = "010200C0",
                        const char* metric6 = "00000400", const char* source6 = "00000000000000000000000000000000") {
    RouteTables tables;
    tables.ipv4 = QByteArray("Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n") +
                  "eth0\t00000000\t" + gateway + "\t0003\t" + refCount + "\t" + use + "\t100\t00000000\t0\t0\t0\n" +
                  "eth0\t000200C0\t00000000\t0001\t" + refCount + "\t" + use + "\t100\t00FFFFFF\t0\t0\t0\n" +
                  "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n";
    tables.ipv6 = QByteArray("fd000000000000000000000000000000 40 ") + source6 +
                  " 00 00000000000000000000000000000000 00000100 0000000" + refCount + " 0000000" + use +
                  " 00000001     eth0\n" +
                  "fe800000000000000000000000000000 40 00000000000000000000000000000000 00 "
                  "00000000000000000000000000000000 00000100 00000002 00000000 00000001     eth0\n" +
                  "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fd000000000000000000000000000001 " +
                  metric6 + " 0000000" + refCount + " 0000000" + use + " 00000003     eth0\n" +
                  "ff000000000000000000000000000000 08 00000000000000000000000000000000 00 "
                  "00000000000000000000000000000000 00000100 00000004 00000000 00000001     eth0\n";
    return tables;
}

// Opening a socket counts on the routes it uses (their reference and use counts): no news. Where a
// route leads, by which gateway, source, metric or link, is.
TEST(LinkChangeWatchRoutes, OnlyWhereARouteLeadsIsNews) {
    const RouteTables before = routeTables();
    ASSERT_EQ(before.routes().size(), 4) << before.routes().join(QLatin1Char('\n')).toStdString();
    struct Case {
        const char* what;
        RouteTables after;
        bool news;
    };
    RouteTables otherLink = before;
    otherLink.ipv4.replace("docker0\t000011AC", "docker0\t000012AC");
    RouteTables linkLocal = before;
    linkLocal.ipv6.replace("00000002 00000000 00000001", "00000009 00000005 00000001");
    RouteTables gone = before;
    gone.ipv4.replace("eth0\t000200C0", "wlan0\t000200C0");
    const std::vector<Case> cases = {
        {"the same tables", before, false},
        {"reference counts", routeTables("1"), false},
        {"reference and use counts", routeTables("2", "7"), false},
        {"a route of another link", otherLink, false},
        {"the counts of a link-local route", linkLocal, false},
        {"another gateway", routeTables("0", "0", "FE0200C0"), true},
        {"another IPv6 metric", routeTables("0", "0", "010200C0", "00000064"), true},
        {"another IPv6 source", routeTables("0", "0", "010200C0", "00000400", "fd000000000000000000000000000002"), true},
        {"a route gone from the link", gone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.after.routes() != before.routes(), c.news);
    }
}

bool runEventsUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

// The kernel's news wakes the watch in bursts (a socket opened, a link going down with its addresses
// and routes): it looks at the network once a burst has settled, and reports only what changed where
// the routes lead. A burst that goes on is looked at all the same.
TEST(LinkChangeWatchWakes, ABurstOfWakesIsLookedAtOnceItSettles) {
    FakeClock clock;
    int sockets[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sockets), 0);
    const int kernel = sockets[1];
    RouteTables tables = routeTables();
    int looks = 0;
    const QList<ConnectivityKind> ethernet{ConnectivityKind::ethernet};
    const auto watch = LinkChangeWatch::watch(sockets[0], [&] {
        ++looks;
        return LinkChangeWatch::State{ethernet, tables.routes()};
    });
    looks = 0;
    QList<QList<ConnectivityKind>> reports;
    QObject::connect(watch.get(), &ConnectivityWatch::changed, [&](const QList<ConnectivityKind>& kinds) { reports << kinds; });
    // The kernel wakes the watch; it looks `dueIn` ms later.
    const auto wake = [&](qint64 dueIn) {
        EXPECT_EQ(::send(kernel, "x", 1, 0), 1);
        return runEventsUntil([&] { return clock.activeTimersDueIn() == std::vector<qint64>{dueIn}; });
    };

    // Sockets opened in a burst: one look, after the last wake has settled, and no news.
    tables = routeTables("1", "3");
    ASSERT_TRUE(wake(LinkChangeWatch::settleMs));
    clock.advance(200);
    tables = routeTables("2", "5");
    ASSERT_TRUE(wake(LinkChangeWatch::settleMs));
    clock.advance(200);
    ASSERT_TRUE(wake(LinkChangeWatch::settleMs));
    clock.advance(LinkChangeWatch::settleMs - 1);
    EXPECT_EQ(looks, 0);
    clock.advance(1);
    EXPECT_EQ(looks, 1);
    EXPECT_TRUE(reports.isEmpty());

    // A new gateway is news.
    tables = routeTables("2", "5", "FE0200C0");
    ASSERT_TRUE(wake(LinkChangeWatch::settleMs));
    clock.advance(LinkChangeWatch::settleMs);
    EXPECT_EQ(looks, 2);
    EXPECT_EQ(reports, QList<QList<ConnectivityKind>>{ethernet});

    // Wakes that never settle: looked at once the burst has gone on for the longest wait.
    const int wakes = LinkChangeWatch::maxSettleMs / 200;
    for (int i = 0; i < wakes; ++i) {
        ASSERT_TRUE(wake(std::min<qint64>(LinkChangeWatch::settleMs, LinkChangeWatch::maxSettleMs - i * 200)));
        clock.advance(200);
    }
    EXPECT_EQ(looks, 3);
    ::close(kernel);
}

TEST(LinkChangeWatchChild, ReportsLinksAddressesAndRoutesThatCarryTheNetwork) {
    if (qEnvironmentVariableIsEmpty(kLinkWatchChild)) {
        GTEST_SKIP() << "runs only as the child of LinkChangeWatchTest";
    }
    const QList<ConnectivityKind> none{ConnectivityKind::none};
    const QList<ConnectivityKind> ethernet{ConnectivityKind::ethernet};
    EnvScope remote(QStringLiteral("test"), QStringLiteral("https://api.example.com"));
    const auto watch = LinkChangeWatch::open();
    ASSERT_NE(watch, nullptr);
    QList<QList<ConnectivityKind>> reports;
    QObject::connect(watch.get(), &ConnectivityWatch::changed, [&](const QList<ConnectivityKind>& kinds) { reports << kinds; });
    EXPECT_EQ(LinkChangeWatch::currentKinds(), none);
    const auto reportsReach = [&](qsizetype count) {
        QElapsedTimer timer;
        timer.start();
        while (reports.size() < count && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return reports.size() >= count;
    };

    // The loopback alone reaches nothing but this machine: online only for a server on it.
    ASSERT_TRUE(setLink("lo", true));
    EXPECT_EQ(LinkChangeWatch::currentKinds(), none);
    {
        EnvScope local(QStringLiteral("test"), QStringLiteral("http://127.0.0.1:8080"));
        EXPECT_EQ(LinkChangeWatch::currentKinds(), QList<ConnectivityKind>{ConnectivityKind::other});
    }

    // A link up with an address carries the network.
    ASSERT_TRUE(addVethPair("qbv0", "qbv1")) << std::strerror(errno);
    ASSERT_TRUE(setAddress("qbv0", "10.20.0.1", "255.255.255.0"));
    ASSERT_TRUE(setLink("qbv1", true));
    ASSERT_TRUE(setLink("qbv0", true));
    QElapsedTimer timer;
    timer.start();
    while ((reports.isEmpty() || reports.last() != ethernet) && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), ethernet);

    // A new route, then a new address, over the same link: the same kinds, and news all the same.
    const qsizetype before = reports.size();
    ASSERT_TRUE(addRoute("10.30.0.0", "255.255.0.0", "10.20.0.2"));
    ASSERT_TRUE(reportsReach(before + 1)) << "a new route is news";
    EXPECT_EQ(reports.last(), ethernet);
    ASSERT_TRUE(setAddress("qbv0", "10.20.0.5", "255.255.255.0"));
    ASSERT_TRUE(reportsReach(before + 2)) << "a new address is news";

    // The link loses its carrier while the loopback stays up: offline.
    ASSERT_TRUE(setLink("qbv1", false));
    timer.restart();
    while (reports.last() != none && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(reports.last(), none);
    EXPECT_EQ(LinkChangeWatch::currentKinds(), none);
}

TEST(LinkChangeWatchTest, LinksGoingUpAndDownInANetworkOfItsOwnAreHeard) {
    // The child enters namespaces of its own before it runs: a user namespace, in which it is root
    // (mapped to this user), and a network namespace with only its loopback, down.
    const QByteArray uidMap = "0 " + QByteArray::number(::getuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getgid()) + " 1";
    const QByteArray deny("deny");
    QProcess child;
    child.setChildProcessModifier([uidMap, gidMap, deny] {
        const auto write = [](const char* path, const QByteArray& text) {
            const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
            const bool done = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
            if (fd >= 0) {
                ::close(fd);
            }
            return done;
        };
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0 || !write("/proc/self/setgroups", deny) ||
            !write("/proc/self/uid_map", uidMap) || !write("/proc/self/gid_map", gidMap)) {
            ::_exit(kNoNamespace);
        }
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLinkWatchChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LinkChangeWatchChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    if (child.exitCode() == kNoNamespace) {
        GTEST_SKIP() << "this machine gives a test no user and network namespace of its own";
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
