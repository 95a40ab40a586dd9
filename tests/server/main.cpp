// The loopback test server as a program of its own, for running the application against it:
//   quillbook_test_server [--port N] [--lifetime-seconds S]
// It serves on 127.0.0.1 until SIGINT or SIGTERM, or at most S seconds (default 12 hours).

#include "tests/server/test_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

int argValue(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) {
            return std::atoi(argv[i + 1]);
        }
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int port = argValue(argc, argv, "--port", 0);
    const int lifetime = argValue(argc, argv, "--lifetime-seconds", 12 * 3600);
    if (port < 0 || port > 65535 || lifetime <= 0) {
        std::fprintf(stderr, "usage: %s [--port N] [--lifetime-seconds S]\n", argv[0]);
        return 2;
    }

    // Block the stop signals before any worker thread exists, so only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qbtest::TestServer server;
    if (!server.start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("quillbook test server listening on %s\n", server.rootUrl().c_str());
    std::fflush(stdout);

    const timespec second{1, 0};
    for (int waited = 0; waited < lifetime; ++waited) {
        if (sigtimedwait(&stopSignals, nullptr, &second) > 0) {
            break;
        }
    }
    server.stop();
    return 0;
}
