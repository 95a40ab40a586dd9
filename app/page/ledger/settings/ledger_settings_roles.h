#pragma once

#include "app/core/network_api/family/family_response_detail.h"

#include <optional>

// What the user may see and do on a ledger's settings page, read from the ledger's detail at each
// rebuild (and again by every action when it runs).
struct LedgerSettingsRoles {
    bool known = false;              // the ledger is in the local list with its detail
    bool manager = false;            // the user's member holds the manager flag
    bool canInvite = false;          // manager, or invitations are open to members
    bool canEditCategories = false;  // manager, or members may edit the categories
    bool hasMember = false;          // the user has a member in the ledger

    bool addTile() const { return known && (manager || canInvite); }
    // The add and remove tiles go together; the server decides what a removal may do.
    bool removeTile() const { return known && (manager || canInvite); }
    bool coverRow() const { return manager; }
    bool categoriesRow() const { return known && canEditCategories; }
    // Name, currency, statistics range and time zone.
    bool ledgerRowsUsable() const { return manager; }
    bool permissionSection() const { return manager; }
    bool localSection() const { return known; }
    bool transferButton() const { return manager; }
    bool deleteButton() const { return manager; }
    bool exitButton() const { return known && !manager; }
    // A user without a member has no nickname to change.
    bool nicknameUsable() const { return hasMember; }

    // None: the ledger is not in the local list.
    static LedgerSettingsRoles of(const std::optional<FamilyResponseDetail>& detail, qint64 userId);
};
