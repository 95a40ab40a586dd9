/*
 * Suspends coroutines until they are woken or ended, and ends all of them when the application
 * quits. A wake or an end settles the outcome once and queues the resume on the event loop;
 * await_resume then returns or throws LifetimeEnded. One process-wide record holds the suspended
 * waits, the stop callbacks and the flag that makes later waits end at once.
 */
#include "common/utils/runtime/pending_wait.h"

#include <QCoreApplication>

#include <unordered_set>
#include <utility>
#include <vector>

namespace {

struct PendingWaits {
    // Raw pointers that own nothing: a wait leaves the set when it resumes or is destroyed.
    std::unordered_set<PendingWait*> suspended;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> stops;
    bool allEnded = false;
    QPointer<QCoreApplication> hookedApplication;
};

PendingWaits& pendingWaits() {
    static PendingWaits waits;
    return waits;
}

// The application's event loop ends once, when it quits; its waits end with it.
void endAllWhenTheApplicationQuits() {
    PendingWaits& waits = pendingWaits();
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || waits.hookedApplication == application) {
        return;
    }
    // Remembered so that repeated calls connect only once; the QPointer clears with its
    // application, so a later application is hooked afresh.
    waits.hookedApplication = application;
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [] { PendingWait::endAll(); });
}

}  // namespace

std::shared_ptr<PendingWait> PendingWait::make() {
    endAllWhenTheApplicationQuits();
    return std::shared_ptr<PendingWait>(new PendingWait());
}

PendingWait::~PendingWait() {
    pendingWaits().suspended.erase(this);
}

void PendingWait::wake() {
    _settle(Outcome::woken);
}

void PendingWait::endLater() {
    _settle(Outcome::ended);
}

void PendingWait::_settle(Outcome outcome) {
    if (_outcome != Outcome::none) {
        return;
    }
    _outcome = outcome;
    // With no waiter yet, the stored outcome is enough: await_suspend sees it and does not
    // suspend.
    if (!_waiter || _resumeScheduled) {
        return;
    }
    _resumeScheduled = true;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        _resumeNow();
        return;
    }
    // The wait stays among the suspended ones until it resumes, so a quit before the event loop
    // delivers this still ends it.
    QMetaObject::invokeMethod(
        application,
        [weak = weak_from_this()] {
            // The wait may be destroyed before this is delivered, or already resumed by endAll;
            // then `_waiter` is empty and _resumeNow resumes nothing.
            if (const std::shared_ptr<PendingWait> wait = weak.lock()) {
                wait->_resumeNow();
            }
        },
        Qt::QueuedConnection);
}

void PendingWait::_resumeNow() {
    // Erased before resuming, because the coroutine may drop the last reference to this wait; no
    // member is touched after resume().
    pendingWaits().suspended.erase(this);
    if (const std::coroutine_handle<> waiter = std::exchange(_waiter, {})) {
        waiter.resume();
    }
}

bool PendingWait::await_suspend(std::coroutine_handle<> waiter) {
    if (_outcome == Outcome::none && pendingWaits().allEnded) {
        _outcome = Outcome::ended;
    }
    if (_outcome != Outcome::none) {
        // False lets the coroutine carry on at once into await_resume.
        return false;
    }
    _waiter = waiter;
    _resumeScheduled = false;
    pendingWaits().suspended.insert(this);
    return true;
}

void PendingWait::await_resume() {
    if (_outcome == Outcome::ended) {
        throw LifetimeEnded{};
    }
}

void PendingWait::atEndAll(QObject* context, std::function<void()> stop) {
    endAllWhenTheApplicationQuits();
    std::erase_if(pendingWaits().stops, [](const auto& entry) { return entry.first.isNull(); });
    pendingWaits().stops.emplace_back(context, std::move(stop));
}

void PendingWait::endAll() {
    PendingWaits& waits = pendingWaits();
    // Set before any stop or resume runs, so waits begun by them do not suspend and the loop below
    // can finish.
    waits.allEnded = true;
    // A copy: a stop may register another.
    const auto stops = waits.stops;
    for (const auto& [context, stop] : stops) {
        if (context) {
            stop();
        }
    }
    // Each resumed task unwinds at once; the waits it begins on its way end at once too.
    while (!waits.suspended.empty()) {
        // Keeps the wait alive while its coroutine unwinds.
        const std::shared_ptr<PendingWait> wait = (*waits.suspended.begin())->shared_from_this();
        // Replaces even `woken`: a wait woken but not yet resumed ends too.
        wait->_outcome = Outcome::ended;
        wait->_resumeNow();
    }
}

bool PendingWait::allEnded() {
    return pendingWaits().allEnded;
}

void PendingWait::reopenAfterEndAll() {
    pendingWaits().allEnded = false;
}

int PendingWait::suspendedCount() {
    return static_cast<int>(pendingWaits().suspended.size());
}
