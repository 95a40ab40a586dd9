/*
 * Replaces real time by a counter that moves only when a test advances it, firing the due timers
 * on the way. A timer's start() goes to the clock's schedule(), which stamps its due time and
 * order; _advance() then picks the earliest timer again and again and calls its fire(). _timers
 * holds the timers started at least once, _created those the destructor has to detach.
 */
#include "tests/support/fake_clock.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// Breaks ties: of timers due at the same millisecond, the one started or repeated first fires
// first.
quint64 nextOrder = 0;
}  // namespace

FakeClock::FakeClock(QDateTime start) : _start(std::move(start)), _registration(static_cast<Clock*>(this)) {}

FakeClock::~FakeClock() {
    // A timer may outlive its clock (one of a request that outlives the test): it goes inert.
    for (auto& t : _created) {
        if (t) {
            t->detach();
        }
    }
}

QDateTime FakeClock::now() const {
    return _start.addMSecs(_elapsedMs);
}

ClockTimer* FakeClock::createTimer(QObject* parent) {
    auto* timer = new FakeClockTimer(this, parent);
    _created.erase(std::remove_if(_created.begin(), _created.end(), [](const auto& t) { return t.isNull(); }),
                   _created.end());
    _created.emplace_back(timer);
    return timer;
}

void FakeClock::setNow(const QDateTime& now) {
    // Shifts only the wall time. Timers count in _elapsedMs, so their remaining time stays the
    // same.
    _start = now.addMSecs(-_elapsedMs);
}

void FakeClock::schedule(FakeClockTimer* timer, int intervalMs) {
    // A negative interval counts as 0. Restarting a running timer gives it a new due time and
    // order without listing it twice.
    timer->interval = std::max(0, intervalMs);
    timer->due = _elapsedMs + timer->interval;
    timer->order = ++nextOrder;
    timer->_active = true;
    if (std::find(_timers.begin(), _timers.end(), timer) == _timers.end()) {
        _timers.emplace_back(timer);
    }
}

void FakeClock::unschedule(FakeClockTimer* timer) {
    timer->_active = false;
}

int FakeClock::activeTimers() const {
    return static_cast<int>(std::count_if(_timers.begin(), _timers.end(),
                                          [](const auto& t) { return t && t->_active; }));
}

std::vector<qint64> FakeClock::activeTimersDueIn() const {
    std::vector<qint64> left;
    for (const auto& t : _timers) {
        if (t && t->_active) {
            left.push_back(t->due - _elapsedMs);
        }
    }
    std::sort(left.begin(), left.end());
    return left;
}

void FakeClock::advance(qint64 ms) {
    _advance(ms, true);
}

void FakeClock::advanceQuietly(qint64 ms) {
    _advance(ms, false);
}

void FakeClock::_advance(qint64 ms, bool deliver) {
    const qint64 target = _elapsedMs + ms;
    const auto deliverPosted = [deliver] {
        if (deliver) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    };
    // Events already posted may start timers, which then count from the time before the step.
    deliverPosted();
    // Timers are searched afresh each round because a slot may start, stop or delete some. With a
    // repeating 100 ms timer, advance(250) fires at 100 and 200 and ends at 250. The limit ends
    // the loop if a slot keeps restarting a timer with interval 0.
    for (int guard = 0; guard < 1000000; ++guard) {
        _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const auto& t) { return t.isNull(); }),
                      _timers.end());
        FakeClockTimer* next = nullptr;
        for (auto& t : _timers) {
            if (t->_active && t->due <= target &&
                (next == nullptr || t->due < next->due || (t->due == next->due && t->order < next->order))) {
                next = t.data();
            }
        }
        if (next == nullptr) {
            break;
        }
        _elapsedMs = std::max(_elapsedMs, next->due);
        next->fire();
        deliverPosted();
    }
    _elapsedMs = target;
    deliverPosted();
}

void FakeClock::advanceUs(qint64 us) {
    const qint64 target = elapsedUs() + us;
    advance(target / 1000 - _elapsedMs);
    // Timers work in whole milliseconds, so the remainder is kept aside: a target of 3300 us with
    // 2 ms elapsed advances 1 ms and keeps 300 us.
    _fractionUs = target % 1000;
}

FakeClockTimer::~FakeClockTimer() {
    _active = false;
}

void FakeClockTimer::start(int intervalMs) {
    if (_clock != nullptr) {
        _clock->schedule(this, intervalMs);
    }
}

void FakeClockTimer::stop() {
    if (_clock != nullptr) {
        _clock->unschedule(this);
    }
}

void FakeClockTimer::detach() {
    _clock = nullptr;
    _active = false;
}

void FakeClockTimer::fire() {
    // The state is updated before the signal, so a slot can restart or stop the timer. A repeat
    // counts from the last due time, not from now, and moves at least 1 ms: with interval 0,
    // advance(3) fires four times.
    if (isSingleShot()) {
        _active = false;
    } else {
        due += std::max(1, interval);
        order = ++nextOrder;
    }
    QPointer<FakeClockTimer> self(this);
    Q_EMIT timeout();
}
