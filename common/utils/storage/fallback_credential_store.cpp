/*
 * Puts a time limit and a file behind another credential store. Until the store is given up, a
 * call asks it first through `answerWithin`, which races the store's task against a clock timer,
 * and turns to the file when no usable answer comes. The flag `_storeGaveUp` goes from false to
 * true once and is not set back, so later calls use the file alone. A read or write that succeeds
 * in the store also deletes the file's copy.
 */
#include "common/utils/storage/fallback_credential_store.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/pending_wait.h"

#include <memory>
#include <optional>

namespace {

// Hands the store's answer to the waiting call, unless that call gave up waiting.
template <typename T>
QCoro::Task<void> relayAnswer(QCoro::Task<T> task, LifeToken waiter, std::optional<T>* answer, ClockTimer* timer) {
    std::optional<T> value;
    try {
        value = co_await std::move(task);
    } catch (const std::exception& e) {
        Log::w(QStringLiteral("credential store failed: %1").arg(QString::fromUtf8(e.what())));
    }
    // The token expires with the frame of `answerWithin`, and `answer` and `timer` point into that
    // frame's objects, so a late reply must stop here before touching either.
    if (!waiter) {
        co_return;
    }
    *answer = std::move(value);
    timer->stop();
    // Raised by hand to wake the waiting call now instead of after the full time-out.
    Q_EMIT timer->timeout();
}

// The answer of `task` when it comes within `ms` of the clock; nothing when it does not (or fails).
template <typename T>
QCoro::Task<std::optional<T>> answerWithin(QCoro::Task<T> task, int ms) {
    const Lifetime waiting;
    std::optional<T> answer;
    // Ours alone: the relay touches it only while this call waits, and the wait resumes from the
    // event loop, never inside the timer's signal.
    const std::unique_ptr<ClockTimer> timer(Clock::instance().createTimer());
    timer->setSingleShot(true);
    timer->start(ms);
    startGuarded(relayAnswer(std::move(task), waiting.token(), &answer, timer.get()),
                 QStringLiteral("credential store"));
    // A task that finishes without suspending has already stopped the timer and raised its signal
    // before anyone listened; waiting for it then would not end.
    if (timer->isActive()) {
        co_await untilSignal(timer.get(), &ClockTimer::timeout);
    }
    co_return answer;
}

}  // namespace

FallbackCredentialStore::FallbackCredentialStore(std::shared_ptr<CredentialStore> store,
                                                 std::shared_ptr<FileCredentialStore> file)
    : _store(std::move(store)), _file(std::move(file)) {}

void FallbackCredentialStore::_giveUpOnStore(const QString& why) {
    if (_storeGaveUp) {
        return;
    }
    _storeGaveUp = true;
    Log::w(QStringLiteral("credential store %1: the sign-in token is kept in %2, readable by this user only")
               .arg(why, _file->filePath()));
}

QCoro::Task<CredentialStore::ReadResult> FallbackCredentialStore::readSecret(QString key) {
    if (!_storeGaveUp) {
        auto asked = _store->readSecret(key);
        const auto answer = co_await answerWithin(std::move(asked), kAnswerTimeoutMs);
        if (answer && answer->status == Status::found) {
            co_await _file->deleteSecret(key);
            co_return *answer;
        }
        if (!answer) {
            _giveUpOnStore(QStringLiteral("gave no answer in %1 ms").arg(kAnswerTimeoutMs));
        } else if (answer->status == Status::unavailable) {
            _giveUpOnStore(QStringLiteral("is not available"));
        }
    }
    co_return co_await _file->readSecret(key);
}

QCoro::Task<bool> FallbackCredentialStore::writeSecret(QString key, QString secret) {
    if (!_storeGaveUp) {
        auto asked = _store->writeSecret(key, secret);
        const auto stored = co_await answerWithin(std::move(asked), kAnswerTimeoutMs);
        if (stored && *stored) {
            co_await _file->deleteSecret(key);
            co_return true;
        }
        // A plain refusal also ends the store's use for this run, so later reads go to the file
        // that now holds the token.
        _giveUpOnStore(stored ? QStringLiteral("did not take the token")
                              : QStringLiteral("gave no answer in %1 ms").arg(kAnswerTimeoutMs));
    }
    co_return co_await _file->writeSecret(key, secret);
}

QCoro::Task<bool> FallbackCredentialStore::deleteSecret(QString key) {
    bool deleted = true;
    if (!_storeGaveUp) {
        auto asked = _store->deleteSecret(key);
        const auto answer = co_await answerWithin(std::move(asked), kAnswerTimeoutMs);
        if (!answer) {
            _giveUpOnStore(QStringLiteral("gave no answer in %1 ms").arg(kAnswerTimeoutMs));
        }
        // Silence counts as not deleted. Once the store has been given up, `deleted` stays true
        // and the file alone decides the result.
        deleted = answer.value_or(false);
    }
    const bool deletedFromFile = co_await _file->deleteSecret(key);
    co_return deleted && deletedFromFile;
}
