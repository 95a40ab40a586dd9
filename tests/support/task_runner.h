#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace testing_support {

// Drives `task`, writing its end into `result`, `done` and `error`. `keep` holds what they live in
// when the caller may be gone before the task ends.
template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::optional<T>* result, bool* done,
                            std::exception_ptr* error, [[maybe_unused]] std::shared_ptr<void> keep = {}) {
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

inline QCoro::Task<void> driveVoidTask(QCoro::Task<void> task, bool* done, std::exception_ptr* error,
                                       [[maybe_unused]] std::shared_ptr<void> keep = {}) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
}

// A run's end, shared with the driving task: a task that outlives its run (a time-out) finishes into
// it, not into the stack of a call that has returned.
template <typename T>
struct TaskRun {
    std::optional<T> result;
    bool done = false;
    std::exception_ptr error;
};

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
    const auto run = std::make_shared<testing_support::TaskRun<T>>();
    testing_support::driveTask<T>(std::move(task), &run->result, &run->done, &run->error, run);
    testing_support::spinUntil(run->done, timeoutMs);
    if (run->error) {
        std::rethrow_exception(run->error);
    }
    if (!run->done) {
        throw std::runtime_error("task did not complete in time");
    }
    return std::move(*run->result);
}

inline void runTask(QCoro::Task<void> task, int timeoutMs = 10000) {
    const auto run = std::make_shared<testing_support::TaskRun<bool>>();
    testing_support::driveVoidTask(std::move(task), &run->done, &run->error, run);
    testing_support::spinUntil(run->done, timeoutMs);
    if (run->error) {
        std::rethrow_exception(run->error);
    }
    if (!run->done) {
        throw std::runtime_error("task did not complete in time");
    }
}
