#pragma once

// The ways an event stream fails on the loopback server, and a recorder of the errors that would
// reach the handler of uncaught errors (start-up shows "内部错误" for them).

#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/server/loopback_server.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace sse_test {

struct StreamFailureMode {
    const char* name;
    std::function<void(qbtest::LoopbackServer&)> arrange;
};

// Silence, a 401 with a text body, the server closing the stream, 503 on every retry.
inline const std::vector<StreamFailureMode>& streamFailureModes() {
    static const std::vector<StreamFailureMode> modes{
        {"silence", [](qbtest::LoopbackServer& s) { s.setStreamSilence(true); }},
        {"401", [](qbtest::LoopbackServer& s) { s.failWithStatus("/sse/client/connect", 401, "no entry\n\n"); }},
        {"server closes the stream", [](qbtest::LoopbackServer& s) { s.closeStreamsAfter(1); }},
        {"503 four times", [](qbtest::LoopbackServer& s) { s.failWith503("/sse/client/connect", 4); }},
    };
    return modes;
}

struct UncaughtErrors {
    QStringList texts;
    ScopedService<GuardedZone::Handler> scope{std::make_shared<GuardedZone::Handler>(
        GuardedZone::Handler{[this](std::exception_ptr error, const QString& where) {
            texts << where + QStringLiteral(": ") + GuardedZone::describe(error);
        }})};
};

}  // namespace sse_test
