/*
 * Interprets the raw numbers and optional texts of a FamilyResponseMember. The stored manage flag
 * and status go through one bounds-checked lookup into their enumerations, and the admin test and
 * status text build on its results. The ownership test compares the stored userId with the
 * signed-in id, which is asked for again at each call. No state is kept between calls.
 */
#include "app/core/network_api/family/family_response_member.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/user_profile/user_profile_base.h"

QB_RECORD_IMPL(FamilyResponseMember, FAMILY_RESPONSE_MEMBER_FIELDS)
QB_RECORD_IMPL(FamilyResponseMemberAdd, FAMILY_RESPONSE_MEMBER_ADD_FIELDS)

namespace {

// Turns a stored position into the constant at that place in E's list; E must have a `none`, which
// absent, negative and too large numbers yield. With FamilyManageFlag's four constants, 1 gives
// manager and 4 gives none.
template <typename E>
E atPositionOrNone(const std::optional<qint64>& index) {
    const auto& values = EnumNames<E>::values();
    if (!index || *index < 0 || *index >= static_cast<qint64>(values.size())) {
        return E::none;
    }
    return values[static_cast<std::size_t>(*index)];
}

const QString defaultAvatar = QStringLiteral("assets/images/adult_icon.png");

}  // namespace

FamilyManageFlag FamilyResponseMemberExtenstion::manageFlagEnum(const FamilyResponseMember& member) {
    return atPositionOrNone<FamilyManageFlag>(member.manageFlag());
}

bool FamilyResponseMemberExtenstion::isAdminMember(const FamilyResponseMember& member) {
    return manageFlagEnum(member) == FamilyManageFlag::manager;
}

FamilyMemberStatus FamilyResponseMemberExtenstion::statusEnum(const FamilyResponseMember& member) {
    return atPositionOrNone<FamilyMemberStatus>(member.status());
}

QString FamilyResponseMemberExtenstion::statusText(const FamilyResponseMember& member) {
    return getFamilyMemberStatusName(statusEnum(member), member.userId(), isAdminMember(member));
}

bool FamilyResponseMemberExtenstion::isUserMember(const FamilyResponseMember& member, qint64 userId) {
    // The presence test comes first, so a member without a user does not match even an id of 0.
    return member.userId() && *member.userId() == userId;
}

bool FamilyResponseMemberExtenstion::isMine(const FamilyResponseMember& member) {
    return isUserMember(member, UserProfileBase::currentUserId());
}

bool FamilyResponseMemberExtenstion::showOnHomeMenu(const FamilyResponseMember& member) {
    const QVariant display = member.homePageDisplay() ? QVariant(*member.homePageDisplay()) : QVariant();
    // The fallback 1 passes the test, so an absent value shows the member, while a stored 0 hides
    // it.
    return intValue(display, 1) > 0;
}

QString FamilyResponseMemberExtenstion::iconAddress(const FamilyResponseMember& member) {
    // A present but empty text is kept as it is.
    if (member.iconUrl()) {
        return *member.iconUrl();
    }
    return member.icon().value_or(defaultAvatar);
}

QString FamilyResponseMemberExtenstion::defaultIconAddress() {
    return defaultAvatar;
}

IconSource FamilyResponseMemberExtenstion::getIconSource(const FamilyResponseMember& member) {
    return IconUtil::getImageSourceDefault(iconAddress(member), 72.0);
}
