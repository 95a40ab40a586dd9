#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// The category trees of the ledgers and of the system, the templates, and the changes to a
// ledger's tree (each announced in the ledger).
void installCategoryEndpoints(ServerContext& context);

}  // namespace qbtest
