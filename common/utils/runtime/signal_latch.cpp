#include "common/utils/runtime/signal_latch.h"

#include <qcoro/qcorosignal.h>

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
    // A signal without arguments: the queued resumption carries nothing that could be missing.
    co_await qCoro(this, &SignalLatch::settled);
}
