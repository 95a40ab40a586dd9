#pragma once

#include "app/core/network_api/family/family_response_detail.h"

#include <optional>

// What the user may see and do on a ledger's settings page, read from the ledger's detail at each
// rebuild (and again by every action when it runs).
struct LedgerSettingsRoles {
    bool known = false;              // the ledger is in the local list with its detail
    bool isAdminUser = false;        // the user's member holds the manager flag
    bool iCanInviteOrEdit = false;   // manager, or invitations are open to members
    bool canEditCategories = false;  // manager, or members may edit the categories
    bool hasMember = false;          // the user has a member in the ledger

    bool addTile() const { return known && iCanInviteOrEdit; }
    // Removing members unbinds other users: managers only, whatever the invitation option says.
    bool removeTile() const { return known && isAdminUser; }
    bool coverRow() const { return isAdminUser; }
    bool categoriesRow() const { return known && canEditCategories; }
    // Name, currency, statistics range and time zone.
    bool ledgerRowsUsable() const { return isAdminUser; }
    bool permissionSection() const { return isAdminUser; }
    bool localSection() const { return known; }
    bool transferButton() const { return isAdminUser; }
    bool deleteButton() const { return isAdminUser; }
    bool exitButton() const { return known && !isAdminUser; }
    // A user without a member has no nickname to change.
    bool nicknameUsable() const { return hasMember; }

    // None: the ledger is not in the local list.
    static LedgerSettingsRoles of(const std::optional<FamilyResponseDetail>& detail, qint64 userId);
};
