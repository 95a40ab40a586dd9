// Leaving a ledger for good: leaving it, deleting it, handing it over. Its chat room goes with it.

#include "app/core/controller/family_controller.h"

#include "app/core/controller/chat_room_closer.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "common/utils/validation/input_validators.h"

#include <QTimer>

void FamilyController::_markDeparting(qint64 familyId) {
    // For the operation and a while after it: the server's own notice of it comes on the stream and
    // may be read before the ledger list without the ledger.
    static constexpr int kDepartureNoticeMs = 30000;
    _departing.insert(familyId);
    QTimer::singleShot(kDepartureNoticeMs, this, [this, familyId] { _departing.remove(familyId); });
}

QCoro::Task<FamilyResult<>> FamilyController::unfollowFamily(qint64 familyId) {
    const LifeToken life = _life.token();
    FamilyResult<> left = co_await life.guard(familyMemberLeave(familyId));
    if (left) {
        if (ChatRoomDataManager* manager = _manager()) {
            manager->unfollowFamily(familyId);
        }
    }
    co_return left;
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
    _markDeparting(familyId);
    FamilyResult<> deleted = co_await life.guard(deleteFamily(familyId, phone, code));
    if (deleted) {
        _afterFamilyGone(familyId);
    }
    co_return deleted;
}

QCoro::Task<FamilyResult<>> FamilyController::transferOwnFamily(qint64 familyId, QString phone, QString code,
                                                                qint64 newAdminMemberId) {
    if (FamilyResult<> may = _mayChangeFamily(familyId, phone); !may) {
        co_return may;
    }
    const LifeToken life = _life.token();
    _markDeparting(familyId);
    FamilyResult<> transferred = co_await life.guard(transferFamily(familyId, newAdminMemberId, phone, code));
    if (transferred) {
        _afterFamilyGone(familyId);
    }
    co_return transferred;
}
