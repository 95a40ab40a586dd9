// A ledger stops being the user's: left, deleted or handed over from here, or lost (removed by a
// manager, deleted by its manager, also while the application was closed). Its chat room goes with it.

#include "app/core/controller/family_controller.h"

#include "app/core/controller/chat_room_closer.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/validation/input_validators.h"

#include <QMetaMethod>

#include <utility>

quint64 FamilyController::_markDeparting(qint64 familyId) {
    // For the operation and a while after it: the server's own notice of it comes on the stream and
    // may be read before the ledger list without the ledger. A later departure from the same ledger
    // (left, joined again, left again) keeps its own while.
    static constexpr int kDepartureNoticeMs = 30000;
    const quint64 mark = ++_departures;
    _departing.insert(familyId, mark);
    const std::shared_ptr<ChatRoom> room = roomDirectory().find(familyId);
    _departedAs.insert(familyId, room ? room->myMemberId() : 0);
    Clock::singleShot(kDepartureNoticeMs, this, [this, familyId, mark] { _unmarkDeparting(familyId, mark); });
    return mark;
}

void FamilyController::_unmarkDeparting(qint64 familyId, quint64 mark) {
    if (_departing.value(familyId) == mark) {
        _departing.remove(familyId);
        _departedAs.remove(familyId);
    }
}

void FamilyController::_followListChange(const QList<std::shared_ptr<ChatRoom>>& before) {
    QSet<qint64> listedBefore;
    QList<std::pair<qint64, QString>> dropped;
    for (const std::shared_ptr<ChatRoom>& room : before) {
        listedBefore.insert(room->familyId());
        if (!room->listed() && !_departing.contains(room->familyId())) {
            // The list of the last run counts too: a ledger lost while the application was closed.
            dropped.append({room->familyId(), room->familyName()});
        }
    }
    for (const std::shared_ptr<ChatRoom>& room : families()) {
        if (!listedBefore.contains(room->familyId())) {
            _lost.remove(room->familyId());
        }
        // Joined again under a new member since leaving: a removal now is news, however soon. A list
        // answered before the leave took effect still names the member of then and changes nothing.
        const qint64 departedAs = _departedAs.value(room->familyId());
        if (_departing.contains(room->familyId()) && departedAs > 0 && room->myMemberId() > 0 &&
            room->myMemberId() != departedAs) {
            _departing.remove(room->familyId());
            _departedAs.remove(room->familyId());
        }
    }
    for (const auto& [familyId, name] : dropped) {
        _ledgerLost(familyId, name);
    }
}

void FamilyController::_ledgerLost(qint64 familyId, const QString& familyName) {
    if (_lost.contains(familyId)) {
        return;
    }
    _lost.insert(familyId);
    // Only an open room has anything to close; closing another would close the one that is open.
    if (activeFamilyId() == familyId) {
        _afterFamilyGone(familyId);
    }
    // Told before the window goes home: a home page made on the way there hears only what comes
    // after it.
    if (!_departing.contains(familyId)) {
        if (isSignalConnected(QMetaMethod::fromSignal(&FamilyController::familyLost))) {
            Q_EMIT familyLost(familyId, familyName);
        } else {
            _untoldLosses.append({familyId, familyName});
        }
    }
    Q_EMIT familyGone(familyId);
}

void FamilyController::tellUntoldLosses() {
    const QList<std::pair<qint64, QString>> untold = std::exchange(_untoldLosses, {});
    for (const auto& [familyId, name] : untold) {
        Q_EMIT familyLost(familyId, name);
    }
}

QCoro::Task<void> FamilyController::_confirmLoss(qint64 familyId) {
    // Read after the answer: another answer of the same loss (a send refused beside the server's
    // notice) may have handled it meanwhile.
    const auto room = listedOnly(roomDirectory().find(familyId));
    if (room == nullptr || _lost.contains(familyId) || _confirming.contains(familyId)) {
        co_return;
    }
    // Named as the user knew it, before the list drops it.
    const QString name = room->familyName();
    _confirming.insert(familyId);
    if (_loading) {
        // The list that loads may have been answered before the ledger went.
        _listAgain = true;
    } else {
        try {
            co_await _life.guard(_reloadFamiliesAfter());
        } catch (const LifetimeEnded&) {
            throw;
        } catch (...) {
            _confirming.remove(familyId);
            throw;
        }
    }
    _confirming.remove(familyId);
    // Also when the list still names it (or did not load): the server refuses the ledger.
    _ledgerLost(familyId, name);
}

QCoro::Task<FamilyResult<>> FamilyController::unfollowFamily(qint64 familyId) {
    const LifeToken life = _life.token();
    // The ledger leaves the list with the leave itself.
    co_return co_await life.guard(familyMemberLeave(familyId));
}

FamilyResult<> FamilyController::_mayChangeFamily(qint64 familyId, const QString& phone) const {
    const auto room = listedOnly(roomDirectory().find(familyId));
    const auto detail = room ? room->familyDetail() : std::nullopt;
    if (!detail) {
        return familyRefused(FamilyError::notFound);
    }
    if (!FamilyResponseDetailExtenstion::checkIsAdmin(*detail)) {
        return familyRefused(FamilyError::notPermitted);
    }
    if (!checkPhoneNumberValid(phone)) {
        return familyRefused(FamilyError::invalidPhone);
    }
    return Done{};
}

void FamilyController::_afterFamilyGone(qint64 familyId) {
    if (_services.closer) {
        _services.closer->closeFamily(familyId);
    }
}

QCoro::Task<FamilyResult<>> FamilyController::deleteOwnFamily(qint64 familyId, QString phone, QString code) {
    if (FamilyResult<> may = _mayChangeFamily(familyId, phone); !may) {
        co_return may;
    }
    const LifeToken life = _life.token();
    const quint64 mark = _markDeparting(familyId);
    FamilyResult<> deleted = co_await life.guard(deleteFamily(familyId, phone, code));
    if (deleted) {
        _afterFamilyGone(familyId);
    } else {
        _unmarkDeparting(familyId, mark);
    }
    co_return deleted;
}

QCoro::Task<FamilyResult<>> FamilyController::transferOwnFamily(qint64 familyId, QString phone, QString code,
                                                                qint64 newAdminMemberId) {
    if (FamilyResult<> may = _mayChangeFamily(familyId, phone); !may) {
        co_return may;
    }
    const LifeToken life = _life.token();
    const quint64 mark = _markDeparting(familyId);
    FamilyResult<> transferred = co_await life.guard(transferFamily(familyId, newAdminMemberId, phone, code));
    if (transferred) {
        _afterFamilyGone(familyId);
    } else {
        _unmarkDeparting(familyId, mark);
    }
    co_return transferred;
}
