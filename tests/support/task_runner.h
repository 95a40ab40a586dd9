#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace testing_support {

// A run's end. The driving task holds it too, so a task that outlives its test (a failed assertion
// returned early, or a time-out) finishes into memory that is still its own, never into a stack frame
// or a fixture that is gone.
template <typename T>
struct TaskRun {
    std::optional<T> result;
    bool done = false;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskRun<T>> run) {
    try {
        run->result.emplace(co_await std::move(task));
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
}

inline QCoro::Task<void> driveVoidTask(QCoro::Task<void> task, std::shared_ptr<TaskRun<bool>> run) {
    try {
        co_await std::move(task);
        run->result.emplace(true);
    } catch (...) {
        run->error = std::current_exception();
    }
    run->done = true;
}

// Starts `task` now; its end goes into the run given back.
template <typename T>
std::shared_ptr<TaskRun<T>> startRun(QCoro::Task<T> task) {
    auto run = std::make_shared<TaskRun<T>>();
    driveTask<T>(std::move(task), run);
    return run;
}

inline std::shared_ptr<TaskRun<bool>> startRun(QCoro::Task<void> task) {
    auto run = std::make_shared<TaskRun<bool>>();
    driveVoidTask(std::move(task), run);
    return run;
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
    const auto run = testing_support::startRun(std::move(task));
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
    const auto run = testing_support::startRun(std::move(task));
    testing_support::spinUntil(run->done, timeoutMs);
    if (run->error) {
        std::rethrow_exception(run->error);
    }
    if (!run->done) {
        throw std::runtime_error("task did not complete in time");
    }
}
