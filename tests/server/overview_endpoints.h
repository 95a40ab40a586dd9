#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// Totals, charts and the paged charge list of a ledger, and the service's own figures for its
// administrators.
void installOverviewEndpoints(ServerContext& context);

}  // namespace qbtest
