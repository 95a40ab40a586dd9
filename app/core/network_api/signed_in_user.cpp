/*
 * Finds the registered SignedInUser afresh at each call, giving 0 when there is none.
 */
#include "app/core/network_api/signed_in_user.h"

#include "common/utils/runtime/service_registry.h"

SignedInUser::~SignedInUser() = default;

qint64 SignedInUser::currentUserId() {
    const SignedInUser* user = ServiceRegistry::instance().find<SignedInUser>();
    return user ? user->userId() : 0;
}
