#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// Reactive values. An `Rx<T>` holds a value and emits `changed` when a new, different value is set.
// Views observe reactive values in two ways:
//  - `observeReactive(view, {&a, &b}, fn)`: `fn` runs whenever one of the listed values changes;
//    the connection ends with `view`.
//  - `ReactiveTracker`: records every reactive value read while a function runs, so that a view
//    can rebuild when exactly those values change (used by `wrapReactive`).
class RxBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Notifies observers without changing the value (for values changed in place).
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

protected:
    void noteRead() const;
};

template <typename T>
class Rx : public RxBase {
public:
    Rx() = default;
    explicit Rx(T initial) : _value(std::move(initial)) {}

    const T& value() const {
        noteRead();
        return _value;
    }
    const T& operator()() const { return value(); }

    // Sets the value; observers are told only when it differs.
    void set(T v) {
        if constexpr (requires(const T& a, const T& b) { a == b; }) {
            if (_value == v) {
                return;
            }
        }
        _value = std::move(v);
        Q_EMIT changed();
    }
    Rx& operator=(T v) {
        set(std::move(v));
        return *this;
    }

    // Changes the value in place and always notifies.
    template <typename F>
    void update(F&& mutate) {
        mutate(_value);
        Q_EMIT changed();
    }

private:
    T _value{};
};

// Collects the reactive values read while it is the current tracker.
class ReactiveTracker {
public:
    ReactiveTracker();
    ~ReactiveTracker();
    ReactiveTracker(const ReactiveTracker&) = delete;
    ReactiveTracker& operator=(const ReactiveTracker&) = delete;

    const std::vector<QPointer<const RxBase>>& read() const { return _read; }
    static void noteRead(const RxBase* rx);

private:
    std::vector<QPointer<const RxBase>> _read;
    ReactiveTracker* _outer;
};

// Runs `onChange` (with `context` as receiver) whenever one of `values` changes; disconnected when
// `context` is destroyed.
void observeReactive(QObject* context, std::initializer_list<const RxBase*> values,
                     std::function<void()> onChange);
