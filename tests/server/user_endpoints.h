#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// Sign-in by SMS code or password, sign-out, the profile and its pictures, passwords, account
// cancellation, invitation codes and the SMS code requests.
void installUserEndpoints(ServerContext& context);

}  // namespace qbtest
