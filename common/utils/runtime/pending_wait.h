#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// How a coroutine waits for something outside it (a signal, a network reply, a timer, a page's
// result), so that the wait also ends when what it waits on goes away or the application quits.
//
// QCoro's Task never destroys a suspended frame: a task waiting for something that never comes keeps
// its frame, and the frames of every task awaiting it, until the process ends. So every wait on the
// world outside the coroutines is a `PendingWait`. What it waits for wakes it (`wake`), and it ends
// with the quiet `LifetimeEnded` stop when its sender is destroyed or when the application quits:
// `PendingWait::endAll` runs when the application's event loop ends (and at the end of the test
// programs). The stop unwinds the waiting task and every task awaiting it, up to `startGuarded`,
// which takes it as the quiet stop it is; their frames go. Once the application has quit, a wait
// that begins ends at once.
//
//     co_await untilSignal(timer, &ClockTimer::timeout);        // most waits: a signal
//
//     auto done = PendingWait::make();                          // a wait woken by hand
//     ... later, elsewhere: done->wake();
//     co_await *done;
//
// Everything runs on the UI thread. A wake resumes the waiting coroutine from the event loop, never
// inside the call that woke it.
class PendingWait : public std::enable_shared_from_this<PendingWait> {
public:
    static std::shared_ptr<PendingWait> make();
    ~PendingWait();
    PendingWait(const PendingWait&) = delete;
    PendingWait& operator=(const PendingWait&) = delete;

    // What the coroutine waits for has come. The first of `wake` and `endLater` counts; one before the
    // coroutine waits lets its wait through at once.
    void wake();
    // What the coroutine waits on has gone: its wait ends with LifetimeEnded.
    void endLater();
    // Whether the wait has its outcome (woken or ended).
    bool isOver() const { return _outcome != Outcome::none; }

    // Awaiting (`co_await *wait`); one coroutine at a time.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> waiter);
    void await_resume();

    // The application quits: what was registered with `atEndAll` stops, then every suspended wait ends
    // now with LifetimeEnded, and every later one at once. Runs when the application's event loop
    // ends; the test programs' main calls it last.
    static void endAll();
    // Work that is not a wait but must stop when the application quits (a network manager's open
    // requests): `stop` runs at `endAll` while `context` lives.
    static void atEndAll(QObject* context, std::function<void()> stop);
    static bool allEnded();
    // A test that has checked `endAll` lets waits begin again.
    static void reopenAfterEndAll();
    // The waits suspended now.
    static int suspendedCount();

private:
    PendingWait() = default;
    enum class Outcome { none, woken, ended };

    void _settle(Outcome outcome);
    void _resumeNow();

    Outcome _outcome = Outcome::none;
    std::coroutine_handle<> _waiter;
    bool _resumeScheduled = false;
};

namespace pending_wait_detail {

template <typename Signal>
struct SignalArgs;
template <typename C, typename R, typename... A>
struct SignalArgs<R (C::*)(A...)> {
    using Tuple = std::tuple<std::decay_t<A>...>;
};

// What awaiting a signal gives: nothing, its one argument, or a tuple of them.
template <typename Tuple>
struct SignalResult {
    using Type = Tuple;
    static Type take(Tuple&& values) { return std::move(values); }
};
template <>
struct SignalResult<std::tuple<>> {
    using Type = void;
    static void take(std::tuple<>&&) {}
};
template <typename A>
struct SignalResult<std::tuple<A>> {
    using Type = A;
    static A take(std::tuple<A>&& values) { return std::move(std::get<0>(values)); }
};

}  // namespace pending_wait_detail

// Awaiting the next emission of `signal` by `sender`: its argument (or nothing, or a tuple of them).
// Ends with LifetimeEnded when the sender is destroyed first (or is gone already) and when the
// application quits.
template <typename Sender, typename Signal>
class SignalWait {
    using Args = typename pending_wait_detail::SignalArgs<Signal>::Tuple;
    using Result = pending_wait_detail::SignalResult<Args>;

public:
    SignalWait(Sender* sender, Signal signal) : _sender(sender), _signal(signal) {}
    SignalWait(const SignalWait&) = delete;
    SignalWait& operator=(const SignalWait&) = delete;
    ~SignalWait() {
        QObject::disconnect(_fired);
        QObject::disconnect(_gone);
    }

    bool await_ready() const noexcept { return false; }

    bool await_suspend(std::coroutine_handle<> waiter) {
        if (_sender) {
            _fired = QObject::connect(
                _sender.data(), _signal, _sender.data(),
                [this](const auto&... args) {
                    QObject::disconnect(_fired);
                    QObject::disconnect(_gone);
                    _values.emplace(args...);
                    _wait->wake();
                },
                Qt::DirectConnection);
            _gone = QObject::connect(_sender.data(), &QObject::destroyed, [wait = _wait] { wait->endLater(); });
        } else {
            _wait->endLater();
        }
        return _wait->await_suspend(waiter);
    }

    typename Result::Type await_resume() {
        _wait->await_resume();
        return Result::take(std::move(*_values));
    }

private:
    QPointer<Sender> _sender;
    Signal _signal;
    std::shared_ptr<PendingWait> _wait = PendingWait::make();
    std::optional<Args> _values;
    QMetaObject::Connection _fired;
    QMetaObject::Connection _gone;
};

template <typename Sender, typename Signal>
SignalWait<Sender, Signal> untilSignal(Sender* sender, Signal signal) {
    return SignalWait<Sender, Signal>(sender, signal);
}
