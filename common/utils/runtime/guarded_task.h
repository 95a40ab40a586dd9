#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

// The one process-wide handler for errors nobody else catches: exceptions escaping a task started
// without awaiting it, and (once start-up installs it) exceptions escaping event handlers.
class GuardedZone {
public:
    // What start-up registers in the ServiceRegistry to hear of these errors. Without one they go
    // to Qt's message log as critical messages.
    struct Handler {
        std::function<void(std::exception_ptr error, const QString& where)> handle;
    };

    static void report(std::exception_ptr error, const QString& where);
    // The text of an error as the handlers log and show it.
    static QString describe(std::exception_ptr error);
};

namespace detail {
// Whether T is a result that can fail (Expected).
template <typename T>
constexpr bool isResult = requires(const T& answer) {
    answer.has_value();
    answer.error();
};
template <>
inline constexpr bool isResult<void> = false;

template <typename T>
QCoro::Task<void> guardTask(QCoro::Task<T> task, QString where) {
    try {
        co_await std::move(task);
    } catch (const LifetimeEnded&) {
        // The owner went away while the task waited: a quiet stop.
    } catch (...) {
        GuardedZone::report(std::current_exception(), where);
    }
}
}  // namespace detail

// Starts `task` without awaiting it. Whatever it throws reaches GuardedZone; no task is ever left
// to fail silently: a task that answers a result (Expected) is refused, its failure is somebody's to
// log or tell. A task whose owner went away (LifetimeEnded) stops quietly.
template <typename T>
void startGuarded(QCoro::Task<T>&& task, const QString& where = {}) {
    static_assert(!detail::isResult<T>, "a result would be dropped: log its failure (loggedFailure) or hand it to "
                                         "whoever tells it");
    detail::guardTask<T>(std::move(task), where);
}
