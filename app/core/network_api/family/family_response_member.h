#pragma once

#include "app/core/network_api/family/family_member_enums.h"
#include "common/utils/data_model/record.h"
#include "common/utils/media/icon_util.h"

#include <optional>

// One role of a ledger as the server sends it inside the ledger detail. Removed members stay in the
// list with `delete` set.
#define FAMILY_RESPONSE_MEMBER_FIELDS(F)   \
    F(qint64, memId, required)             \
    F(qint64, familyId, required)          \
    F(qint64, userId, optional)            \
    F(QString, userPhone, optional)        \
    F(QString, name, optional)             \
    F(qint64, type, optional)              \
    F(qint64, manageFlag, optional)        \
    F(QString, birthday, optional)         \
    F(QString, icon, optional)             \
    F(QString, iconUrl, optional)          \
    F(QString, coverImg, optional)         \
    F(QString, coverImgUrl, optional)      \
    F(qint64, homePageDisplay, optional)   \
    F(qint64, status, required)            \
    F(bool, creator, optional)             \
    F(bool, delete_, optional, jsonKey("delete"))
QB_RECORD(FamilyResponseMember, FAMILY_RESPONSE_MEMBER_FIELDS)

// The answer of the member add call.
#define FAMILY_RESPONSE_MEMBER_ADD_FIELDS(F) \
    F(qint64, memId, required)               \
    F(qint64, familyId, required)            \
    F(qint64, userId, optional)              \
    F(QString, name, optional)               \
    F(QString, birthday, optional)           \
    F(QString, icon, optional)               \
    F(QString, iconUrl, optional)            \
    F(QString, coverImg, optional)           \
    F(QString, coverImgUrl, optional)        \
    F(qint64, status, required)
QB_RECORD(FamilyResponseMemberAdd, FAMILY_RESPONSE_MEMBER_ADD_FIELDS)

class FamilyResponseMemberExtenstion {
public:
    // Out-of-range and absent flags read as none.
    static FamilyManageFlag manageFlagEnum(const FamilyResponseMember& member);
    static bool isAdminMember(const FamilyResponseMember& member);
    static FamilyMemberStatus statusEnum(const FamilyResponseMember& member);
    static QString statusText(const FamilyResponseMember& member);
    // Bound to `userId`; never for a member without a user.
    static bool isUserMember(const FamilyResponseMember& member, qint64 userId);
    // Bound to the signed-in user.
    static bool isMine(const FamilyResponseMember& member);
    // Absent counts as shown.
    static bool showOnHomeMenu(const FamilyResponseMember& member);
    // The picture address: iconUrl, else icon, else the default avatar asset.
    static QString iconAddress(const FamilyResponseMember& member);
    // The default avatar asset.
    static QString defaultIconAddress();
    static IconSource getIconSource(const FamilyResponseMember& member);
};
