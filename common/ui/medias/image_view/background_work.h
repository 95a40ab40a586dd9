#pragma once

#include "common/utils/runtime/pending_wait.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>

// Runs `work` on the global thread pool and resumes the awaiting task on its own thread with the
// result. For reading and decoding files, which must not hold up the UI thread. `work` touches no
// QObject of the UI thread; an exception it throws is rethrown to the awaiting task. When the
// application quits first, the wait ends with LifetimeEnded (the work runs to its end on its own).
template <typename T>
QCoro::Task<T> runInBackground(std::function<T()> work) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_await untilSignal(&watcher, &QFutureWatcherBase::finished);
    co_return future.result();
}
