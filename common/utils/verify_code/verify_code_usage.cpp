/*
 * Converts usages to their server numbers and back, searching the listed enum values so that a gap
 * such as 4 gives nothing.
 */
#include "common/utils/verify_code/verify_code_usage.h"

int verifyCodeUsageNumber(VerifyCodeUsage usage) {
    return static_cast<int>(usage);
}

std::optional<VerifyCodeUsage> verifyCodeUsageFromNumber(int number) {
    for (VerifyCodeUsage usage : EnumNames<VerifyCodeUsage>::values()) {
        if (verifyCodeUsageNumber(usage) == number) {
            return usage;
        }
    }
    return std::nullopt;
}
