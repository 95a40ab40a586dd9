// The kernel's news of links, where no reachability backend loads: a network of its own (a child
// process in a network namespace of its own, with only its loopback), whose loopback goes up, down and
// up again.

#include "common/utils/http/link_change_watch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

const char* const kLinkWatchChild = "QB_LINK_WATCH_CHILD";

// Sets the loopback of this process's network up or down; whether that worked.
bool setLoopback(bool up) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool done = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (done) {
        request.ifr_flags = static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
        done = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return done;
}

TEST(LinkChangeWatchChild, ReportsItsLoopbackGoingUpDownAndUp) {
    if (qEnvironmentVariableIsEmpty(kLinkWatchChild)) {
        GTEST_SKIP() << "runs only as the child of LinkChangeWatchTest";
    }
    if (::unshare(CLONE_NEWNET) != 0) {
        GTEST_SKIP() << "no network namespace of its own: " << std::strerror(errno);
    }
    const auto watch = LinkChangeWatch::open();
    ASSERT_NE(watch, nullptr);
    QList<QList<ConnectivityKind>> reports;
    QObject::connect(watch.get(), &ConnectivityWatch::changed, [&](const QList<ConnectivityKind>& kinds) { reports << kinds; });
    EXPECT_EQ(LinkChangeWatch::currentKinds(), QList<ConnectivityKind>{ConnectivityKind::none});

    const auto reportsReach = [&](qsizetype count) {
        QElapsedTimer timer;
        timer.start();
        while (reports.size() < count && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return reports.size() == count;
    };
    for (const bool up : {true, false, true}) {
        ASSERT_TRUE(setLoopback(up));
        ASSERT_TRUE(reportsReach(reports.size() + 1));
        // Only the machine itself is reachable: a server on it counts.
        EXPECT_EQ(reports.last(), QList<ConnectivityKind>{up ? ConnectivityKind::other : ConnectivityKind::none});
    }
    // A burst of news (the link, its addresses, its routes) was told once per change.
    EXPECT_EQ(reports.size(), 3);
}

TEST(LinkChangeWatchTest, ALoopbackGoingDownAndUpInANetworkOfItsOwnIsHeard) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kLinkWatchChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LinkChangeWatchChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    if (output.contains(QStringLiteral("no network namespace of its own"))) {
        GTEST_SKIP() << "this machine gives a test no network namespace of its own";
    }
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
