// ChatSync: the catch-up after the event stream connected, and its retries.

#include "app/core/controller/chat_sync.h"

#include "app/core/controller/chat_ledgers.h"
#include "app/core/room/chat_room.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>

void ChatSync::requestCatchUp(bool ledgersToo) {
    // Asked anew (the stream connected again): a retry waiting is this one, and the next failure
    // waits from the shortest wait again. Every ledger is asked: the stream missed them all.
    const bool retryLedgersToo = isCatchUpRetryWaiting() && _retry.ledgersToo;
    _stopCatchUpRetry();
    _catchUpRetryMs = 0;
    _askCatchUp(ledgersToo || retryLedgersToo, std::nullopt);
}

void ChatSync::CatchUpAsk::add(const CatchUpAsk& more) {
    ledgersToo = ledgersToo || more.ledgersToo;
    if (!rooms || !more.rooms) {
        rooms.reset();
    } else {
        rooms->unite(*more.rooms);
    }
}

void ChatSync::_askCatchUp(bool ledgersToo, std::optional<QSet<qint64>> rooms) {
    // What is asked already and what is asked now, together.
    const CatchUpAsk asked{ledgersToo, std::move(rooms)};
    if (_catchUpPending) {
        _pending.add(asked);
    } else {
        _pending = asked;
    }
    _catchUpPending = true;
    // A load or catch-up under way may have asked before what the stream missed: this one runs
    // after it, never instead of it.
    if (!_busy && !_catchingUp) {
        _runPendingCatchUp();
    }
}

void ChatSync::_runPendingCatchUp() {
    if (!_catchUpPending || _busy || _catchingUp) {
        return;
    }
    // Started from the event loop: the load that just ended returns first.
    QMetaObject::invokeMethod(&_owner, _session.token().bind([this] {
        if (!_catchUpPending || _busy || _catchingUp) {
            return;
        }
        CatchUpAsk asked = std::exchange(_pending, CatchUpAsk{});
        _catchUpPending = false;
        startGuarded(loggedFailure(_session.guard(catchUp(asked.ledgersToo, std::move(asked.rooms))),
                                   QStringLiteral("catching up after the stream connected")),
                     QStringLiteral("ChatSync.catchUp"));
    }), Qt::QueuedConnection);
}

QCoro::Task<ChatSyncResult<>> ChatSync::catchUp(bool ledgersToo, std::optional<QSet<qint64>> rooms) {
    if (!_uses.user.isLogined()) {
        co_return Done{};
    }
    if (_busy || _catchingUp) {
        _askCatchUp(ledgersToo, std::move(rooms));
        co_return Done{};
    }
    Log::d(QStringLiteral("the event stream connected: loading what it could not bring"));
    const LifeToken session = _session.token();
    const LifeToken life = _life.token();
    // Its own flag: a remote load asked meanwhile (a refresh, the network back) must not find the
    // sync busy and return having loaded nothing.
    _catchingUp = true;
    // Where each ledger's messages are asked from, taken before anything is awaited.
    const QList<FamilyMessageRequest> asked = getFamilyMessageRequest();
    std::optional<ChatSyncError> failed;
    // What to try again; what the server refused of it is counted.
    CatchUpAsk again{false, QSet<qint64>()};
    QSet<qint64> failedRooms;
    QSet<qint64> refusedRooms;
    bool listRefused = false;
    try {
        // Ledgers joined, left or changed meanwhile, then every listed ledger's newer messages and
        // totals (the open room merges them in order).
        if (ledgersToo) {
            const FamilyResult<> ledgerList = co_await session.guard(_uses.ledgers.loadRemoteFamilies(true));
            _ledgersStale = !ledgerList;
            if (logFailure(ledgerList, QStringLiteral("catching up: the ledger list"))) {
                failed = ChatSyncError::ledgersFailed;
                again.ledgersToo = true;
                listRefused = !_isTransportFailure(ledgerList.error());
            }
        }
        const ChatLoadResult loaded = co_await session.guard(_loadRoomsMessages(asked, rooms, failedRooms));
        if (!loaded) {
            if (!failed) {
                failed = ChatSyncError::messagesFailed;
            }
            again.rooms = failedRooms;
            if (!_isTransportFailure(loaded.error())) {
                refusedRooms = failedRooms;
            }
        }
        _countRefusals(asked, rooms, failedRooms, refusedRooms);
        if (ledgersToo) {
            _listRefusals = listRefused ? _listRefusals + 1 : (again.ledgersToo ? _listRefusals : 0);
        }
    } catch (const LifetimeEnded&) {
        // Signed out meanwhile: the sign-out has reset the state.
        life.check();
        co_return ChatSyncResult<>::failure(ChatSyncError::signedOut);
    } catch (...) {
        _catchingUp = false;
        _notifyLoadEnded();
        throw;
    }
    _catchingUp = false;
    _notifyLoadEnded();
    // A ledger (or the ledger list) the server keeps refusing is left to wait alone for a later load;
    // the list tried again brings every ledger it lists again.
    again.rooms->removeIf([this](qint64 id) { return _roomRefusals.value(id) >= kMostCatchUpRefusals; });
    again.ledgersToo = again.ledgersToo && _listRefusals < kMostCatchUpRefusals;
    if (again.ledgersToo) {
        again.rooms.reset();
    }
    if (again.ledgersToo || !again.rooms->isEmpty()) {
        // Departure: tries a failed catch-up again, not leaving it: what the stream missed would stay
        // missing for as long as the stream stays up, since it brings only what is new.
        _retryCatchUpLater(again);
    } else {
        if (failed) {
            Log::w(QStringLiteral("catching up: the server keeps refusing; what it refused waits for the next load"));
        }
        _catchUpRetryMs = 0;
    }
    _runPendingCatchUp();
    if (failed) {
        co_return ChatSyncResult<>::failure(*failed);
    }
    co_return Done{};
}

void ChatSync::_countRefusals(const QList<FamilyMessageRequest>& asked, const std::optional<QSet<qint64>>& rooms,
                              const QSet<qint64>& failedRooms, const QSet<qint64>& refusedRooms) {
    for (const FamilyMessageRequest& request : asked) {
        const qint64 id = request.familyId();
        if (rooms && !rooms->contains(id)) {
            continue;
        }
        if (refusedRooms.contains(id)) {
            _roomRefusals[id] += 1;
        } else if (!failedRooms.contains(id)) {
            // A later success recovers a ledger refused before; a call that did not reach the server
            // says nothing of it.
            _roomRefusals.remove(id);
        }
    }
}

void ChatSync::_retryCatchUpLater(const CatchUpAsk& again) {
    _catchUpRetryMs = _catchUpRetryMs == 0 ? kCatchUpRetryFirstMs : std::min(2 * _catchUpRetryMs, kCatchUpRetryMostMs);
    if (isCatchUpRetryWaiting()) {
        _retry.add(again);
    } else {
        _retry = again;
    }
    if (_retryTimer == nullptr) {
        _retryTimer = Clock::instance().createTimer(&_owner);
        _retryTimer->setSingleShot(true);
        QObject::connect(_retryTimer, &ClockTimer::timeout, &_owner, [this] {
            CatchUpAsk retry = std::exchange(_retry, CatchUpAsk{});
            // With the network marked failed the stream is down as well: its return, or the
            // network's, loads what was missed; a retry now would only end the supervisor's pause.
            if (_uses.user.isLogined() && !AppGlobalVarsBase::isNetworkStatusFailed()) {
                _askCatchUp(retry.ledgersToo, std::move(retry.rooms));
            }
        });
    }
    Log::d(QStringLiteral("the catch-up failed: trying again in %1 ms").arg(_catchUpRetryMs));
    _retryTimer->start(_catchUpRetryMs);
}

void ChatSync::_stopCatchUpRetry() {
    if (_retryTimer != nullptr) {
        _retryTimer->stop();
    }
    _retry = CatchUpAsk{};
}

bool ChatSync::isCatchUpRetryWaiting() const {
    return _retryTimer != nullptr && _retryTimer->isActive();
}
