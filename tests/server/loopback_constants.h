#pragma once

#include <string>

namespace qbtest {

// The SMS code the loopback server accepts for every number (it sends no messages).
inline constexpr const char* kSmsCode = "123456";
// The application's code fields take four digits; the server accepts this one as well.
inline constexpr const char* kShortSmsCode = "1234";

inline bool isSmsCode(const std::string& code) {
    return code == kSmsCode || code == kShortSmsCode;
}

}  // namespace qbtest
