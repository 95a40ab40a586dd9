#pragma once

#include "common/utils/http/connectivity_watch.h"

#include <memory>

class ClockTimer;
class QSocketNotifier;

// Linux without a reachability backend: the kernel tells of every link going up or down and every
// address or route coming or going (a netlink socket). A burst of such news (a link going down takes
// its addresses and routes along) settles for a moment, then the kinds of the interfaces that are up
// are reported when they differ from the last report.
class LinkChangeWatch : public ConnectivityWatch {
public:
    static constexpr int settleMs = 300;

    // A watch on the network of this process; none where the kernel gives no netlink socket.
    static std::unique_ptr<LinkChangeWatch> open();
    ~LinkChangeWatch() override;

    // The kinds of the interfaces up and running: each one's but the loopback's; the loopback alone
    // counts as `other` (the machine still reaches itself, a server of its own included); none up
    // gives `none`.
    static QList<ConnectivityKind> currentKinds();

private:
    explicit LinkChangeWatch(int socket);
    void _drain();
    void _settled();

    int _socket;
    QSocketNotifier* _notifier;
    ClockTimer* _settle;
    QList<ConnectivityKind> _reported;
};
