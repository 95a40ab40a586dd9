/*
 * Answers questions about a ledger record: which member a user is, who is active, who may manage
 * or invite, and which currency and statistics range apply. Results are computed on each call from
 * the record passed in; nothing is cached. The methods about the current user pass
 * UserProfileBase::currentUserId() to the ones that take a user id. Members marked deleted stay in
 * the record's list, so a method that wants only active ones has to filter them.
 */
#include "app/core/network_api/family/family_response_detail.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/utils/user_profile/user_profile_base.h"

QB_RECORD_IMPL(FamilyResponseDetail, FAMILY_RESPONSE_DETAIL_FIELDS)

namespace {

// A missing mark counts as not deleted.
bool isDeleted(const FamilyResponseMember& member) {
    return member.delete_().value_or(false);
}

// The switches arrive as numbers; an absent one becomes an empty QVariant with false as the
// fallback, so the restriction is off.
bool optionFlag(const std::optional<qint64>& value) {
    return boolValue(value ? QVariant(*value) : QVariant(), false);
}

}  // namespace

std::optional<FamilyResponseMember> FamilyResponseDetailExtenstion::memberOfUser(const FamilyResponseDetail& detail,
                                                                                 qint64 userId) {
    // A user who left and came back is listed twice: the member of then, marked deleted, and the
    // active one of now. The active one answers, though the other is listed first: it is the one the
    // server takes for what the user sends and asks now. The deleted one answers only when the user
    // has no other.
    const FamilyResponseMember* left = nullptr;
    for (const FamilyResponseMember& member : detail.members()) {
        if (!FamilyResponseMemberExtenstion::isUserMember(member, userId)) {
            continue;
        }
        if (!isDeleted(member)) {
            return member;
        }
        // Keeps the first deleted member only; a later one does not replace it, and an active one
        // further on still wins by the return above.
        if (left == nullptr) {
            left = &member;
        }
    }
    return left != nullptr ? std::optional<FamilyResponseMember>(*left) : std::nullopt;
}

std::optional<FamilyResponseMember> FamilyResponseDetailExtenstion::myMember(const FamilyResponseDetail& detail) {
    auto member = memberOfUser(detail, UserProfileBase::currentUserId());
    if (!member) {
        // Departure: logged, not toasted: every row, list and send reads the record, and a ledger without the user's
        // member would toast at each read (the screen that needed the member says what it could not do).
        Log::e(QStringLiteral("no member for me ?!"));
    }
    return member;
}

// The result 0 stands for no member; indexOfMemberId finds nothing for 0, so it can be passed on
// to findMember without a check.
qint64 FamilyResponseDetailExtenstion::memberIdOfUser(const FamilyResponseDetail& detail, qint64 userId) {
    const auto member = memberOfUser(detail, userId);
    return member ? member->memId() : 0;
}

qint64 FamilyResponseDetailExtenstion::myMemberId(const FamilyResponseDetail& detail) {
    return memberIdOfUser(detail, UserProfileBase::currentUserId());
}

std::optional<FamilyResponseMember> FamilyResponseDetailExtenstion::findMember(const FamilyResponseDetail& detail,
                                                                               std::optional<qint64> memId) {
    if (!memId) {
        return std::nullopt;
    }
    const qsizetype index = indexOfMemberId(detail, *memId);
    if (index < 0) {
        return std::nullopt;
    }
    return detail.members().at(index);
}

// The index is a position in the full list, deleted members included. With members 3 (deleted) and
// 5, id 5 gives 1, although it is at 0 in activeMembers. Ids of 0 or below never match.
qsizetype FamilyResponseDetailExtenstion::indexOfMemberId(const FamilyResponseDetail& detail, qint64 memId) {
    if (memId <= 0) {
        return -1;
    }
    qsizetype index = 0;
    for (const FamilyResponseMember& member : detail.members()) {
        if (member.memId() == memId) {
            return index;
        }
        ++index;
    }
    return -1;
}

QList<FamilyResponseMember> FamilyResponseDetailExtenstion::activeMembers(const FamilyResponseDetail& detail) {
    QList<FamilyResponseMember> active;
    for (const FamilyResponseMember& member : detail.members()) {
        if (!isDeleted(member)) {
            active.append(member);
        }
    }
    return active;
}

// Counts active members only; totalMembers is the list that includes the deleted ones.
qsizetype FamilyResponseDetailExtenstion::memberCount(const FamilyResponseDetail& detail) {
    return activeMembers(detail).size();
}

QList<FamilyResponseMember> FamilyResponseDetailExtenstion::totalMembers(const FamilyResponseDetail& detail) {
    QList<FamilyResponseMember> all;
    for (const FamilyResponseMember& member : detail.members()) {
        all.append(member);
    }
    return all;
}

bool FamilyResponseDetailExtenstion::isAdmin(const FamilyResponseDetail& detail, qint64 userId) {
    // Every member of the user counts, not only the first.
    for (const FamilyResponseMember& member : detail.members()) {
        // A member without a manage flag cannot make the user an admin, so it is skipped before
        // isAdminMember is asked.
        if (member.userId() != userId || !member.manageFlag()) {
            continue;
        }
        if (FamilyResponseMemberExtenstion::isAdminMember(member)) {
            return true;
        }
    }
    return false;
}

bool FamilyResponseDetailExtenstion::userIsAdmin(const FamilyResponseDetail& detail) {
    return isAdmin(detail, UserProfileBase::currentUserId());
}

// Gives the same answer as userIsAdmin, but a negative one leaves a warning with the ledger id;
// userIsAdmin is the quiet variant.
bool FamilyResponseDetailExtenstion::checkIsAdmin(const FamilyResponseDetail& detail) {
    const bool admin = userIsAdmin(detail);
    if (!admin) {
        Log::w(QStringLiteral("family_manage_privilege: not the manager of ledger %1").arg(detail.familyId()));
    }
    return admin;
}

// The switch binds only non-admins: with it off or absent they may invite too, with it on only an
// admin may.
bool FamilyResponseDetailExtenstion::canInvite(const FamilyResponseDetail& detail, qint64 userId) {
    return isAdmin(detail, userId) || !optionOnlyCreatorInvite(detail);
}

bool FamilyResponseDetailExtenstion::iCanInvite(const FamilyResponseDetail& detail) {
    return canInvite(detail, UserProfileBase::currentUserId());
}

bool FamilyResponseDetailExtenstion::optionOnlyCreatorInvite(const FamilyResponseDetail& detail) {
    return optionFlag(detail.creatorInvite());
}

bool FamilyResponseDetailExtenstion::optionForbidMemberEditSetting(const FamilyResponseDetail& detail) {
    return optionFlag(detail.forbidMemberSetting());
}

bool FamilyResponseDetailExtenstion::optionForbidEditOthersChargeItem(const FamilyResponseDetail& detail) {
    return optionFlag(detail.forbidMemberEdite());
}

// From here on the class is FamilyResponseDetailExtension, a different one from
// FamilyResponseDetailExtenstion above. A record without a currency gives null, which leaves the
// choice of a default to the caller.
std::optional<ChargeCurrency> FamilyResponseDetailExtension::chargeCurrency(const FamilyResponseDetail& detail) {
    if (!detail.currency()) {
        return std::nullopt;
    }
    return ChargeCurrencyExtension::create(detail.currency());
}

// The record holds the constant's number; null, or a value enumParse cannot resolve, becomes
// month.
StatisticsRangeType FamilyResponseDetailExtension::rangeType(const FamilyResponseDetail& detail) {
    const QVariant stored = detail.statisticsRangeType() ? QVariant(*detail.statisticsRangeType()) : QVariant();
    return enumParse<StatisticsRangeType>(stored).value_or(StatisticsRangeType::month);
}
