#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// A task started without waiting for it, whose end a test looks at later: open a dialog, press its
// buttons, then check what the call gave back.
//
//     auto chosen = StartedTask<std::optional<int>>::start(ShowDialog::showIconTextSelectDialog(...));
//     QTest::mouseClick(row, Qt::LeftButton);
//     flushEvents();
//     ASSERT_TRUE(chosen.done());
//     EXPECT_EQ(chosen.value(), 2);
template <typename T>
class StartedTask {
public:
    static StartedTask start(QCoro::Task<T> task) {
        StartedTask started;
        drive(std::move(task), started._state);
        return started;
    }

    bool done() const { return _state->done; }
    // The task's result; rethrows what it threw.
    const T& value() const {
        if (_state->error) {
            std::rethrow_exception(_state->error);
        }
        return *_state->value;
    }

private:
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
    };

    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

template <>
class StartedTask<void> {
public:
    static StartedTask start(QCoro::Task<void> task) {
        StartedTask started;
        drive(std::move(task), started._state);
        return started;
    }

    bool done() const { return _state->done; }
    void rethrow() const {
        if (_state->error) {
            std::rethrow_exception(_state->error);
        }
    }

private:
    struct State {
        bool done = false;
        std::exception_ptr error;
    };

    static QCoro::Task<void> drive(QCoro::Task<void> task, std::shared_ptr<State> state) {
        try {
            co_await std::move(task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

// Delivers what is posted (resumed tasks, deferred deletions) so a test sees the state after it.
inline void flushEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}
