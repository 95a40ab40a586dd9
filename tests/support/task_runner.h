#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace testing_support {

template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::optional<T>* result, bool* done,
                            std::exception_ptr* error) {
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline QCoro::Task<void> driveVoidTask(QCoro::Task<void> task, bool* done, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline void spinUntil(const bool& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace testing_support

// Runs a task to completion on the test's event loop, at most `timeoutMs` of real time; rethrows
// what the task threw. A time-out throws std::runtime_error.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = 10000) {
    std::optional<T> result;
    bool done = false;
    std::exception_ptr error;
    testing_support::driveTask<T>(std::move(task), &result, &done, &error);
    testing_support::spinUntil(done, timeoutMs);
    if (error) {
        std::rethrow_exception(error);
    }
    if (!done) {
        throw std::runtime_error("task did not complete in time");
    }
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task, int timeoutMs = 10000) {
    bool done = false;
    std::exception_ptr error;
    testing_support::driveVoidTask(std::move(task), &done, &error);
    testing_support::spinUntil(done, timeoutMs);
    if (error) {
        std::rethrow_exception(error);
    }
    if (!done) {
        throw std::runtime_error("task did not complete in time");
    }
}
