#pragma once

#include "app/core/network_api/chat_enums.h"
#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <optional>

// Enumerations that travel to and from the server as their position: the statistics range and a
// ledger member's rank, invitation status and kind. Records hold the number; readers turn it into
// the constant.

enum class StatisticsRangeType { all, day, month, year, custom, week };
QB_ENUM_NAMES(StatisticsRangeType, all, day, month, year, custom, week)

enum class FamilyManageFlag { none, manager, relative, child };
QB_ENUM_NAMES(FamilyManageFlag, none, manager, relative, child)

enum class FamilyMemberStatus { none, added, notInvited, inviting, rejected };
QB_ENUM_NAMES(FamilyMemberStatus, none, added, notInvited, inviting, rejected)

enum class FamilyMemberType { none, friend_, family, virtual_ };
QB_ENUM_NAMES(FamilyMemberType, none, friend_, family, virtual_)

class StatisticsRangeTypeExtension {
public:
    static QString toFullText(StatisticsRangeType range);
    static QString toShortText(StatisticsRangeType range);
    // Range and kind texts joined, each word capitalised ("Mo Exp"; "月支出" in Chinese).
    static QString toChargeKindText(StatisticsRangeType range, ChargeKind kind, bool fullMode = false);
};

// The short range-and-kind label followed by ": "; the kind's name when there is no range.
QString getRangeChargeKindTitle(std::optional<StatisticsRangeType> range, ChargeKind kind);

QString getFamilyManageFlagNameLong(FamilyManageFlag flag);
// Empty for null.
QString getFamilyMemberTypeName(std::optional<FamilyMemberType> type);
// The status text of a member; an added member without a user id is "not invited", and managers see
// "invite now" on members not yet invited.
QString getFamilyMemberStatusName(FamilyMemberStatus status, std::optional<qint64> userId, bool isManager);
