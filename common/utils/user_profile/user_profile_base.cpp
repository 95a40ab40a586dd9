#include "common/utils/user_profile/user_profile_base.h"

UserProfileBase::~UserProfileBase() = default;
