/*
 * Resumes waiting coroutines through a signal emitted once; setting the flag first lets later
 * waiters skip it.
 */
#include "common/utils/runtime/signal_latch.h"

#include "common/utils/runtime/pending_wait.h"

void SignalLatch::settle() {
    if (_settled) {
        return;
    }
    _settled = true;
    Q_EMIT settled();
}

QCoro::Task<void> SignalLatch::wait() {
    if (_settled) {
        co_return;
    }
    co_await untilSignal(this, &SignalLatch::settled);
}
