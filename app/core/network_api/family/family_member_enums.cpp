/*
 * Turns member ranks, kinds and statuses into texts of the current language. Each lookup table
 * maps a constant to a handle on a text, not to the text itself, so it can be built once while
 * S::current() is asked again at each call. A constant without a row gives an empty string.
 */
#include "app/core/network_api/family/family_member_enums.h"

#include "app/generated/l10n.h"

QString getFamilyManageFlagNameLong(FamilyManageFlag flag) {
    static const EnumTable<FamilyManageFlag, S::Text> names{
        {FamilyManageFlag::manager, &S::admin},
        {FamilyManageFlag::relative, &S::relative},
        {FamilyManageFlag::child, &S::child},
    };
    // The constant none has no row in this table, so nothing is found and the name is empty.
    const S::Text* name = names.find(flag);
    return name ? S::current()->text(*name) : QString();
}

QString getFamilyMemberTypeName(std::optional<FamilyMemberType> type) {
    static const EnumTable<FamilyMemberType, S::Text> names{
        {FamilyMemberType::friend_, &S::family_member_type_friend},
        {FamilyMemberType::family, &S::family_member_type_family},
        {FamilyMemberType::virtual_, &S::family_member_type_virtual},
        {FamilyMemberType::none, &S::none},
    };
    // Null and none differ: null gives an empty string, none has a text of its own.
    if (!type) {
        return {};
    }
    const S::Text* name = names.find(*type);
    return name ? S::current()->text(*name) : QString();
}

QString getFamilyMemberStatusName(FamilyMemberStatus status, std::optional<qint64> userId, bool isManager) {
    // An added member without a user is still waiting, and managers are offered to invite.
    if (status == FamilyMemberStatus::added && !(userId && *userId > 0)) {
        status = FamilyMemberStatus::notInvited;
        isManager = false;
    }
    // For managers this status turns into a prompt to act; others get the plain name from the
    // table.
    if (status == FamilyMemberStatus::notInvited && isManager) {
        return S::current()->inviteNow();
    }
    static const EnumTable<FamilyMemberStatus, S::Text> names{
        {FamilyMemberStatus::added, &S::family_member_status_added},
        {FamilyMemberStatus::notInvited, &S::family_member_status_notInvited},
        {FamilyMemberStatus::inviting, &S::family_member_status_inviting},
        {FamilyMemberStatus::rejected, &S::family_member_status_rejected},
    };
    const S::Text* name = names.find(status);
    return name ? S::current()->text(*name) : QString();
}
