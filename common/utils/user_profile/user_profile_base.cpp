/*
 * Holds the current profile in the service registry under the base type, the key that install and
 * current share.
 */
#include "common/utils/user_profile/user_profile_base.h"

#include "common/utils/runtime/service_registry.h"

UserProfileBase::~UserProfileBase() = default;

void UserProfileBase::install(std::shared_ptr<UserProfileBase> profile) {
    ServiceRegistry::instance().put<UserProfileBase>(std::move(profile), true);
}

UserProfileBase* UserProfileBase::current() {
    return ServiceRegistry::instance().find<UserProfileBase>();
}

qint64 UserProfileBase::currentUserId() {
    const UserProfileBase* profile = current();
    // Login is checked before the id, so a signed-out profile still holding 42 yields 0.
    return profile != nullptr && profile->getIsLogined() ? profile->getUserId() : 0;
}
