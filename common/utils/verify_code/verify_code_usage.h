#pragma once

#include "common/utils/convert/enum_lookup.h"

// What an SMS verification code is requested for. The number of each value is the code's `type`
// sent to the server; 0, 4 and 5 belong to no value.
enum class VerifyCodeUsage {
    login = 1,
    editPassword = 2,
    forgetPassword = 3,
    joinFamilyApply = 6,
    removeFamilyMember = 7,
    revokeAccount = 8,
    getJdCard = 9,
    deleteFamily = 10,
    transferFamily = 11,
};
QB_ENUM_NAMES(VerifyCodeUsage, login, editPassword, forgetPassword, joinFamilyApply, removeFamilyMember,
              revokeAccount, getJdCard, deleteFamily, transferFamily)

// The number the server receives for `usage`.
int verifyCodeUsageNumber(VerifyCodeUsage usage);
// The usage with that number; empty for 0, 4, 5 and unknown numbers.
std::optional<VerifyCodeUsage> verifyCodeUsageFromNumber(int number);
