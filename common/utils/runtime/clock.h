#pragma once

#include <QDateTime>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// A timer created by the current `Clock`. The system clock's timers are QTimers; the fake clock of
// the tests fires them when the test advances time.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    void setSingleShot(bool singleShot) { _singleShot = singleShot; }
    bool isSingleShot() const { return _singleShot; }

Q_SIGNALS:
    void timeout();

private:
    bool _singleShot = false;
};

// The clock seam: every time rule of the application (waits, retries, countdowns, time-outs) reads
// the time and creates its timers through `Clock::instance()`: the clock registered in the
// ServiceRegistry (the tests' fake clock), else the system clock.
class Clock {
public:
    virtual ~Clock() = default;

    // Local wall-clock time.
    virtual QDateTime now() const = 0;
    // Monotonic milliseconds since the clock was made.
    virtual qint64 elapsedMs() const = 0;
    // The same in microseconds, for the rules that count them (the double-press window).
    virtual qint64 elapsedUs() const { return elapsedMs() * 1000; }
    virtual ClockTimer* createTimer(QObject* parent = nullptr) = 0;

    static Clock& instance();

    // Runs `fn` once after `ms`, unless `context` is destroyed first.
    static void singleShot(int ms, QObject* context, std::function<void()> fn);
    // Completes after `ms` milliseconds of the current clock; ends with LifetimeEnded when the
    // application quits first.
    static QCoro::Task<void> delay(int ms);
};

// The real clock.
class SystemClock : public Clock {
public:
    SystemClock();
    QDateTime now() const override;
    qint64 elapsedMs() const override;
    qint64 elapsedUs() const override;
    ClockTimer* createTimer(QObject* parent = nullptr) override;

private:
    qint64 _startNs;
};
