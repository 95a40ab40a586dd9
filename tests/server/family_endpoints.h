#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// Ledgers and their members: list, detail, create, update, sort, delete, transfer; members added,
// changed, removed, unbound and invited; joining by application; invitations and their answers;
// the cover resources. Every change is announced in the ledger as a status message.
void installFamilyEndpoints(ServerContext& context);

// The ledger detail as the server sends it.
Json ledgerDetailJson(const Call& call, const LedgerRecord& ledger);

}  // namespace qbtest
