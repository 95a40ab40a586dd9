/*
 * Supplies the system clock and its timers, and the two waiting helpers built on whichever clock
 * is current. Clock::instance() consults the registry at each call, so singleShot and delay take
 * their timer from the clock registered at that moment. Elapsed times come from one shared
 * monotonic timer, so changes of the wall clock do not affect them.
 */
#include "common/utils/runtime/clock.h"

#include "common/utils/runtime/pending_wait.h"
#include "common/utils/runtime/service_registry.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

class SystemClockTimer : public ClockTimer {
public:
    explicit SystemClockTimer(QObject* parent) : ClockTimer(parent) {
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }
    void start(int intervalMs) override {
        // The single-shot flag is handed to the QTimer only here, so setSingleShot must come
        // before start.
        _timer.setSingleShot(isSingleShot());
        _timer.start(intervalMs);
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

QElapsedTimer& monotonic() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

}  // namespace

// Each clock keeps its own offset into the shared timer and so counts from its own creation.
SystemClock::SystemClock() : _startNs(monotonic().nsecsElapsed()) {}

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}

qint64 SystemClock::elapsedMs() const {
    // Whole division drops the remainder: 1999999 ns is 1 ms.
    return (monotonic().nsecsElapsed() - _startNs) / 1000000;
}

qint64 SystemClock::elapsedUs() const {
    return (monotonic().nsecsElapsed() - _startNs) / 1000;
}

ClockTimer* SystemClock::createTimer(QObject* parent) {
    return new SystemClockTimer(parent);
}

Clock& Clock::instance() {
    static SystemClock system;
    return ServiceRegistry::instance().findOr<Clock>(system);
}

// The timer is the context's child, so destroying the context cancels the call.
void Clock::singleShot(int ms, QObject* context, std::function<void()> fn) {
    ClockTimer* timer = instance().createTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, fn = std::move(fn)] {
        // Deletion waits for the event loop, so the timer and the captured function survive the
        // call to fn.
        timer->deleteLater();
        fn();
    });
    timer->start(ms);
}

QCoro::Task<void> Clock::delay(int ms) {
    // The coroutine owns the timer, so it is destroyed however the wait ends.
    std::unique_ptr<ClockTimer> timer(instance().createTimer());
    timer->setSingleShot(true);
    timer->start(ms);
    co_await untilSignal(timer.get(), &ClockTimer::timeout);
}
