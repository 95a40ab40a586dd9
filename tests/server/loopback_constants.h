#pragma once

namespace qbtest {

// The SMS code the loopback server accepts for every number (it sends no messages).
inline constexpr const char* kSmsCode = "123456";

}  // namespace qbtest
