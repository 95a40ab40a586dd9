/*
 * Derives a user's settings flags from the ledger's detail in one pass. Without a detail the
 * defaults stand, so every flag stays false and even exitButton() is false, as it needs known.
 */
#include "app/page/ledger/settings/ledger_settings_roles.h"

LedgerSettingsRoles LedgerSettingsRoles::of(const std::optional<FamilyResponseDetail>& detail, qint64 userId) {
    LedgerSettingsRoles roles;
    if (!detail) {
        return roles;
    }
    roles.known = true;
    roles.isAdminUser = FamilyResponseDetailExtenstion::isAdmin(*detail, userId);
    roles.iCanInviteOrEdit = FamilyResponseDetailExtenstion::canInvite(*detail, userId);
    roles.canEditCategories =
        roles.isAdminUser || !FamilyResponseDetailExtenstion::optionForbidMemberEditSetting(*detail);
    roles.hasMember = FamilyResponseDetailExtenstion::memberOfUser(*detail, userId).has_value();
    return roles;
}
