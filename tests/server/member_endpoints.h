#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// The members of a ledger: added, changed, removed, unbound and invited; joining by application;
// invitations and their answers. Every change is announced in the ledger as a status message.
void installMemberEndpoints(ServerContext& context);

}  // namespace qbtest
