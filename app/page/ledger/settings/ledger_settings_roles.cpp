#include "app/page/ledger/settings/ledger_settings_roles.h"

LedgerSettingsRoles LedgerSettingsRoles::of(const std::optional<FamilyResponseDetail>& detail, qint64 userId) {
    LedgerSettingsRoles roles;
    if (!detail) {
        return roles;
    }
    roles.known = true;
    roles.manager = FamilyResponseDetailExtenstion::isAdmin(*detail, userId);
    roles.canInvite = FamilyResponseDetailExtenstion::canInvite(*detail, userId);
    roles.canEditCategories =
        roles.manager || !FamilyResponseDetailExtenstion::optionForbidMemberEditSetting(*detail);
    roles.hasMember = FamilyResponseDetailExtenstion::memberOfUser(*detail, userId).has_value();
    return roles;
}
