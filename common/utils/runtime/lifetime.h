#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <utility>

// The one lifetime idiom for coroutines and callbacks that outlive the call that started them.
//
// The object that starts the work owns a `Lifetime` member and hands out tokens:
//
//     QCoro::Task<void> Foo::reload() {
//         const auto life = _life.token();
//         auto reply = co_await life.guard(_api.fetch());   // stops quietly if `this` is gone
//         _items = reply.data;                                // safe: the owner is alive
//     }
//
//     connect(..., _life.bind([this] { ... }));              // runs only while the owner lives
//
// `guard` rethrows nothing new while the owner lives; once the owner has gone it ends the coroutine
// with `LifetimeEnded`, which `startGuarded` and the test runner treat as a quiet stop, never as an
// error.
struct LifetimeEnded {};

class LifeToken {
public:
    LifeToken() = default;
    explicit LifeToken(std::weak_ptr<const void> flag) : _flag(std::move(flag)) {}

    bool alive() const { return !_flag.expired(); }
    explicit operator bool() const { return alive(); }

    // Ends the running coroutine quietly when the owner is gone.
    void check() const {
        if (!alive()) {
            throw LifetimeEnded{};
        }
    }

    // Awaits `task`, then stops quietly if the owner went away meanwhile.
    template <typename T>
    QCoro::Task<T> guard(QCoro::Task<T> task) const {
        const LifeToken self = *this;
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            self.check();
        } else {
            T value = co_await std::move(task);
            self.check();
            co_return value;
        }
    }

    // A callback that calls `fn` only while the owner lives.
    template <typename F>
    auto bind(F fn) const {
        return [flag = _flag, fn = std::move(fn)](auto&&... args) {
            if (!flag.expired()) {
                fn(std::forward<decltype(args)>(args)...);
            }
        };
    }

private:
    std::weak_ptr<const void> _flag;
};

// Held by value in the owning object; its destruction ends every token handed out.
class Lifetime {
public:
    Lifetime() : _flag(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    LifeToken token() const { return LifeToken(_flag); }

    template <typename T>
    QCoro::Task<T> guard(QCoro::Task<T> task) const {
        return token().guard(std::move(task));
    }

    template <typename F>
    auto bind(F fn) const {
        return token().bind(std::move(fn));
    }

    // Ends the tokens handed out so far (e.g. on sign-out) and starts a new generation.
    void renew() { _flag = std::make_shared<char>(0); }

private:
    std::shared_ptr<const void> _flag;
};
