/*
 * Generates the profile record's out-of-line code from the header's field list.
 */
#include "app/core/network_api/user/user_response_profile.h"

QB_RECORD_IMPL(UserResponseProfile, USER_RESPONSE_PROFILE_FIELDS)
