#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// Ledgers: list, detail, create, update, sort, delete, transfer; the cover resources; and, through
// installMemberEndpoints, their members and invitations. Every change is announced in the ledger as
// a status message.
void installFamilyEndpoints(ServerContext& context);

// The ledger detail as the server sends it.
Json ledgerDetailJson(const Call& call, const LedgerRecord& ledger);

// What the family-changed notices name.
namespace change_type {
inline constexpr int none = 0;
inline constexpr int nameChanged = 1;
inline constexpr int invited = 2;
inline constexpr int applyToJoin = 3;
inline constexpr int transferFamily = 4;
}  // namespace change_type

// Announces a change of the ledger to its members.
void announceLedgerChange(ServerContext& context, Call& call, LedgerRecord& ledger, int changeType);

}  // namespace qbtest
