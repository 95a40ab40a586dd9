#pragma once

#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"

#include <QDateTime>
#include <QPointer>

#include <vector>

// A clock whose time moves only when the test advances it; due timers fire in time order.
// Registers itself as the Clock for its lifetime (the clock before it comes back at its end).
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ~FakeClock() override;

    QDateTime now() const override;
    qint64 elapsedMs() const override { return _elapsedMs; }
    qint64 elapsedUs() const override { return _elapsedMs * 1000 + _fractionUs; }
    ClockTimer* createTimer(QObject* parent = nullptr) override;

    // Moves time forward by `ms`, firing every timer that falls due on the way (and delivering the
    // events those firings post) in order.
    void advance(qint64 ms);
    // The same, but delivering nothing that is posted, before or after: for a test that fires a timer
    // between two events already queued (one event's filter calls it).
    void advanceQuietly(qint64 ms);
    // The same in microseconds; timers fire at the whole milliseconds passed on the way.
    void advanceUs(qint64 us);
    void setNow(const QDateTime& now);
    // Number of timers currently running.
    int activeTimers() const;
    // The time left on each running timer, soonest first.
    std::vector<qint64> activeTimersDueIn() const;

    // Internal: timers register here.
    struct Entry;
    void schedule(class FakeClockTimer* timer, int intervalMs);
    void unschedule(class FakeClockTimer* timer);

private:
    void _advance(qint64 ms, bool deliver);

    QDateTime _start;
    qint64 _elapsedMs = 0;
    qint64 _fractionUs = 0;  // microseconds past _elapsedMs, below 1000
    std::vector<QPointer<FakeClockTimer>> _timers;
    // Every timer made, so that those still alive go inert with the clock.
    std::vector<QPointer<FakeClockTimer>> _created;
    ScopedService<Clock> _registration;
};

class FakeClockTimer : public ClockTimer {
    Q_OBJECT
public:
    FakeClockTimer(FakeClock* clock, QObject* parent) : ClockTimer(parent), _clock(clock) {}
    ~FakeClockTimer() override;
    void start(int intervalMs) override;
    void stop() override;
    bool isActive() const override { return _active; }

    qint64 due = 0;
    int interval = 0;
    bool _active = false;
    quint64 order = 0;

    void fire();
    // The clock has gone: starting and stopping do nothing any more.
    void detach();

private:
    FakeClock* _clock;
};
