#include "tests/app/core/controller/chat_sync_soak/network_cut.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace sync_soak {

namespace {

// The child's exit status when it could not make its namespaces (before it ran anything).
constexpr int kNoNamespace = 97;

// Writes `text` to `path`; whether all of it went. Only system calls: it runs between fork and exec.
bool writeProcFile(const char* path, const char* text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const auto length = static_cast<ssize_t>(std::strlen(text));
    const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
    ::close(fd);
    return written;
}

bool setLinkUp(const char* name, bool up) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    bool done = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (done) {
        request.ifr_flags = static_cast<short>(up ? (request.ifr_flags | IFF_UP) : (request.ifr_flags & ~IFF_UP));
        done = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

std::optional<int> runInNetworkNamespace(const char* variable, const QString& filter) {
    // Everything the child needs is made before the fork: after it, only system calls are safe in
    // a program that runs threads.
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const std::string filterArgument = "--gtest_filter=" + filter.toStdString();
    const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1";
    const std::string marker = std::string(variable) + "=1";
    std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>(filterArgument.c_str()),
                                 nullptr};
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.push_back(*entry);
    }
    environment.push_back(const_cast<char*>(marker.c_str()));
    environment.push_back(nullptr);
    const pid_t parent = ::getpid();

    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0 || !writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map", uidMap.c_str()) ||
            !writeProcFile("/proc/self/gid_map", gidMap.c_str()) || !setLinkUp("lo", true)) {
            ::_exit(kNoNamespace);
        }
        // The run ends with the test that started it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(kNoNamespace);
        }
        ::execve(program.c_str(), arguments.data(), environment.data());
        ::_exit(kNoNamespace);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace) {
        return std::nullopt;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool setLoopbackUp(bool up) {
    return setLinkUp("lo", up);
}

bool SilentPort::take(int port) {
    release();
    _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_fd < 0) {
        return false;
    }
    const int yes = 1;
    // As the server binds: its connections that are still closing share the port.
    ::setsockopt(_fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(_fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A queue of one, never accepted from.
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_fd, 0) != 0) {
        release();
        return false;
    }
    return true;
}

void SilentPort::release() {
    if (_fd >= 0) {
        ::close(_fd);
        _fd = -1;
    }
}

}  // namespace sync_soak
