#pragma once

#include <string>

namespace qbtest {

// The server's side of request signing, written apart from the client's so a fault in one does not
// hide in the other: MD5 over the first signing constant, MD5(address + text) and the second constant.
std::string serverSignature(const std::string& address, const std::string& signedText);

}  // namespace qbtest
