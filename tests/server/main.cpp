// The loopback server as a program of its own, for running the application against it:
//   quillbook_test_server [--port N] [--demo] [--state FILE] [--lifetime-seconds S]
// --demo fills an empty state with the demo users and ledgers; --state keeps the state in FILE
// across runs (a state loaded from FILE is never seeded again). It serves on 127.0.0.1 until SIGINT
// or SIGTERM, or at most S seconds (default 12 hours).

#include "tests/server/demo_data.h"
#include "tests/server/loopback_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

struct Options {
    int port = 0;
    int lifetimeSeconds = 12 * 3600;
    bool demo = false;
    std::string stateFile;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--lifetime-seconds" && hasValue) {
            options.lifetimeSeconds = std::atoi(argv[++i]);
        } else if (arg == "--state" && hasValue) {
            options.stateFile = argv[++i];
        } else {
            return false;
        }
    }
    return options.port >= 0 && options.port <= 65535 && options.lifetimeSeconds > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--port N] [--demo] [--state FILE] [--lifetime-seconds S]\n", argv[0]);
        return 2;
    }

    // Block the stop signals before any worker thread exists, so only the wait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    qbtest::LoopbackServer server;
    // A long run keeps no request bodies.
    server.http().setRecording(false);
    if (!options.stateFile.empty() && !server.useStateFile(options.stateFile)) {
        std::fprintf(stderr, "cannot read the state file %s\n", options.stateFile.c_str());
        return 1;
    }
    if (options.demo) {
        server.seedDemo();
    }
    if (!server.start(options.port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("quillbook test server listening on %s\n", server.rootUrl().c_str());
    if (options.demo) {
        std::printf("demo accounts (sign in by password, or by phone with the SMS code %s):\n", qbtest::kShortSmsCode);
        for (const auto& account : qbtest::DemoData::accounts()) {
            std::printf("  %-12s phone %s  password %s\n", account.nickName.c_str(), account.phone.c_str(),
                        account.password.c_str());
        }
    }
    std::fflush(stdout);

    const timespec second{1, 0};
    for (int waited = 0; waited < options.lifetimeSeconds; ++waited) {
        if (sigtimedwait(&stopSignals, nullptr, &second) > 0) {
            break;
        }
    }
    server.stop();
    return 0;
}
