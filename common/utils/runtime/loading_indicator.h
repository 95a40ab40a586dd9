#pragma once

#include <qcoro/qcorotask.h>

#include <utility>

// The modal "loading" overlay a screen asks for around an operation the user waits on (a call with
// `showLoading`, or `during` around a whole operation). The widget kit registers its overlay in the
// ServiceRegistry at start-up; until then, and in tests that register none, nothing is shown.
class LoadingIndicator {
public:
    virtual ~LoadingIndicator() = default;
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
    // Whether the overlay is up; an indicator that cannot tell says no.
    virtual bool isShowing() const { return false; }

    // The registered indicator, or nullptr.
    static LoadingIndicator* current();

    // Keeps the overlay up for as long as it lives. Nested ones (an operation around its calls) keep
    // it up until the outermost ends.
    class Shown {
    public:
        Shown();
        ~Shown();
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
    };

    // Awaits `task` with the overlay up, whatever its outcome.
    template <typename T>
    static QCoro::Task<T> during(QCoro::Task<T> task) {
        const Shown shown;
        co_return co_await std::move(task);
    }
};
