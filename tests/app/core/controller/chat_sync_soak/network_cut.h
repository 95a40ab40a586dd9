#pragma once

// A cut of the test's network, as a user meets one: connects time out and open connections hear
// nothing, while both clients and the server keep running.
//
// Where the system lets an unprivileged user make namespaces, the test runs again in a network
// namespace of its own (a user namespace grants the rights inside it), whose only link is loopback:
// the cut takes that link down. Elsewhere the server's port is taken, while the cut lasts, by a
// listener that never accepts: the connection that fills its queue waits for an answer that never
// comes, and the connects after it time out.

#include <QString>

#include <optional>

namespace sync_soak {

// Runs this program again, filtered to `filter`, in a network namespace of its own with `variable`
// set to "1" in its environment and loopback up; its exit status, or none when no namespace can be
// made here.
std::optional<int> runInNetworkNamespace(const char* variable, const QString& filter);

// Takes the loopback link up or down (only inside a namespace of the test's own); whether it did.
bool setLoopbackUp(bool up);

// A listener on the port of a stopped server that never accepts a connection.
class SilentPort {
public:
    SilentPort() = default;
    ~SilentPort() { release(); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    // Binds 127.0.0.1:port; whether it could.
    bool take(int port);
    // Closes the listener (the connections it queued are reset).
    void release();

private:
    int _fd = -1;
};

}  // namespace sync_soak
