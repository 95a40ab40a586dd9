// Leaving a ledger for good: leaving it, deleting it, handing it over. Its chat room goes with it.

#include "app/core/controller/family_controller.h"

#include "app/core/controller/chat_room_closer.h"
#include "app/core/room/chat_room.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/generated/l10n.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/validation/input_validators.h"

QCoro::Task<RawApiResponse> FamilyController::unfollowFamily(qint64 familyId) {
    const LifeToken life = _life.token();
    const RawApiResponse response = co_await life.guard(familyMemberLeave(familyId));
    if (response.status()) {
        if (ChatRoomDataManager* manager = _manager()) {
            manager->unfollowFamily(familyId);
        }
    }
    co_return response;
}

bool FamilyController::_mayChangeFamily(qint64 familyId, const QString& phone) const {
    const auto room = findFamily(familyId);
    if (!room) {
        return false;
    }
    const auto detail = room->familyDetail();
    if (!detail) {
        return false;
    }
    if (!FamilyResponseDetailExtenstion::userIsAdmin(*detail)) {
        ToastUtils::error(S::current()->family_manage_privilege());
        return false;
    }
    return checkPhoneNumberValid(phone);
}

void FamilyController::_afterFamilyGone(qint64 familyId) {
    if (ChatRoomCloser* closer = ServiceRegistry::instance().find<ChatRoomCloser>()) {
        closer->closeFamily(familyId);
    }
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        routes->backHome();
    }
}

QCoro::Task<bool> FamilyController::deleteOwnFamily(qint64 familyId, QString phone, QString code) {
    if (!_mayChangeFamily(familyId, phone)) {
        co_return false;
    }
    const LifeToken life = _life.token();
    const bool deleted = co_await life.guard(deleteFamily(familyId, phone, code));
    if (deleted) {
        _afterFamilyGone(familyId);
    }
    co_return deleted;
}

QCoro::Task<bool> FamilyController::transferOwnFamily(qint64 familyId, QString phone, QString code,
                                                      qint64 newAdminMemberId) {
    if (!_mayChangeFamily(familyId, phone)) {
        co_return false;
    }
    const LifeToken life = _life.token();
    const bool transferred = co_await life.guard(transferFamily(familyId, newAdminMemberId, phone, code));
    if (transferred) {
        _afterFamilyGone(familyId);
    }
    co_return transferred;
}
