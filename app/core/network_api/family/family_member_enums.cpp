#include "app/core/network_api/family/family_member_enums.h"

#include "app/generated/l10n.h"
#include "common/utils/locale/locale_messages.h"

namespace {

using Text = QString (*)();

}  // namespace

QString getFamilyManageFlagNameLong(FamilyManageFlag flag) {
    static const EnumTable<FamilyManageFlag, Text> names{
        {FamilyManageFlag::manager, [] { return S::current()->admin(); }},
        {FamilyManageFlag::relative, [] { return S::current()->relative(); }},
        {FamilyManageFlag::child, [] { return S::current()->child(); }},
    };
    const Text* name = names.find(flag);
    return name ? (*name)() : QString();
}

QString getFamilyMemberTypeName(std::optional<FamilyMemberType> type) {
    static const EnumTable<FamilyMemberType, Text> names{
        {FamilyMemberType::friend_, [] { return S::current()->family_member_type_friend(); }},
        {FamilyMemberType::family, [] { return S::current()->family_member_type_family(); }},
        {FamilyMemberType::virtual_, [] { return S::current()->family_member_type_virtual(); }},
        {FamilyMemberType::none, [] { return LocaleMessages::isCurrentZh() ? QStringLiteral("无") : QStringLiteral("none"); }},
    };
    if (!type) {
        return {};
    }
    const Text* name = names.find(*type);
    return name ? (*name)() : QString();
}

QString getFamilyMemberStatusName(FamilyMemberStatus status, std::optional<qint64> userId, bool isManager) {
    // An added member without a user is still waiting, and managers are offered to invite.
    if (status == FamilyMemberStatus::added && !(userId && *userId > 0)) {
        status = FamilyMemberStatus::notInvited;
        isManager = false;
    }
    if (status == FamilyMemberStatus::notInvited && isManager) {
        return S::current()->inviteNow();
    }
    static const EnumTable<FamilyMemberStatus, Text> names{
        {FamilyMemberStatus::added, [] { return S::current()->family_member_status_added(); }},
        {FamilyMemberStatus::notInvited, [] { return S::current()->family_member_status_notInvited(); }},
        {FamilyMemberStatus::inviting, [] { return S::current()->family_member_status_inviting(); }},
        {FamilyMemberStatus::rejected, [] { return S::current()->family_member_status_rejected(); }},
    };
    const Text* name = names.find(status);
    return name ? (*name)() : QString();
}
