#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// Messages of the ledgers: paged lists, sending (once per guid), charge updates with their change
// log, read marks, recall and delete, presence pings, the detail of one charge, and the event
// stream that pushes all of it to every member's open streams.
void installChatEndpoints(ServerContext& context);

}  // namespace qbtest
