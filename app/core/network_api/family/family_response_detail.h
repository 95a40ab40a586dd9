#pragma once

#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/data_model/record.h"

#include <QList>

// One ledger as the server describes it. The option flags are on at 1 or more; the statistics
// range is the index of a StatisticsRangeType; `timeZone` is minutes from UTC; `coverImage` is a
// picture address or a colour "0x" + ARGB hex.
#define FAMILY_RESPONSE_DETAIL_FIELDS(F)                          \
    F(qint64, familyId, required)                                 \
    F(QString, familyName, required)                              \
    F(QString, addTime, required)                                 \
    F(QString, updateTime, required)                              \
    F(QString, iconUrl, optional)                                 \
    F(QString, coverImage, optional)                              \
    F(QString, animation, optional)                               \
    F(qint64, creatorInvite, optional)                            \
    F(qint64, forbidMemberSetting, optional)                      \
    F(qint64, forbidMemberEdite, optional)                        \
    F(qint64, statisticsRangeType, optional)                      \
    F(QString, currency, optional)                                \
    F(qint64, timeZone, optional)                                 \
    F(ImmutableList<FamilyResponseMember>, members, required)
QB_RECORD(FamilyResponseDetail, FAMILY_RESPONSE_DETAIL_FIELDS)

// Who is who in a ledger. The readers about "me" come in two forms: a pure one that takes the
// user's id, and the named one that asks the signed-in user (UserProfileBase) at each call.
class FamilyResponseDetailExtenstion {
public:
    // The first member bound to `userId`, removed ones included; none when there is no such member.
    static std::optional<FamilyResponseMember> memberOfUser(const FamilyResponseDetail& detail, qint64 userId);
    // memberOfUser for the signed-in user; logged when there is none.
    static std::optional<FamilyResponseMember> myMember(const FamilyResponseDetail& detail);
    // 0 when the user has no member.
    static qint64 memberIdOfUser(const FamilyResponseDetail& detail, qint64 userId);
    static qint64 myMemberId(const FamilyResponseDetail& detail);
    static std::optional<FamilyResponseMember> findMember(const FamilyResponseDetail& detail,
                                                          std::optional<qint64> memId);
    // -1 for ids of 0 or less and unknown ids.
    static qsizetype indexOfMemberId(const FamilyResponseDetail& detail, qint64 memId);
    static QList<FamilyResponseMember> activeMembers(const FamilyResponseDetail& detail);
    static qsizetype memberCount(const FamilyResponseDetail& detail);
    static QList<FamilyResponseMember> totalMembers(const FamilyResponseDetail& detail);

    // Whether any member of the user, removed ones included, holds the manager flag.
    static bool isAdmin(const FamilyResponseDetail& detail, qint64 userId);
    static bool userIsAdmin(const FamilyResponseDetail& detail);
    // userIsAdmin before a manager's action; a refusal is logged here and told by the screen that
    // asked (family_manage_privilege).
    static bool checkIsAdmin(const FamilyResponseDetail& detail);
    // Administrators invite; the others too unless only the creator may.
    static bool canInvite(const FamilyResponseDetail& detail, qint64 userId);
    static bool iCanInvite(const FamilyResponseDetail& detail);

    static bool optionOnlyCreatorInvite(const FamilyResponseDetail& detail);
    static bool optionForbidMemberEditSetting(const FamilyResponseDetail& detail);
    static bool optionForbidEditOthersChargeItem(const FamilyResponseDetail& detail);
};

class FamilyResponseDetailExtension {
public:
    // None without a currency; the code upper-cased otherwise.
    static std::optional<ChargeCurrency> chargeCurrency(const FamilyResponseDetail& detail);
    // Month when the stored number is absent or not a range.
    static StatisticsRangeType rangeType(const FamilyResponseDetail& detail);
};
