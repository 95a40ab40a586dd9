#pragma once

#include "common/utils/http/network_connectivity.h"

#include <QList>
#include <QObject>

// The platform's news that connectivity changed, as the connection kinds after the change. Qt's
// reachability where its backend loads (NetworkManager on Linux, the Network List Manager on Windows,
// the system's own on macOS). On Linux without one (no NetworkManager running: a desktop on
// systemd-networkd, a container, a network namespace of its own) the kernel's own news of links and
// addresses (LinkChangeWatch). Elsewhere without a backend there is none.
class ConnectivityWatch : public QObject {
    Q_OBJECT
public:
    // The registered watch (a test's), else the platform's, made once and owned by the application
    // object; nullptr where there is none.
    static ConnectivityWatch* instance();

Q_SIGNALS:
    void changed(const QList<ConnectivityKind>& kinds);
};
