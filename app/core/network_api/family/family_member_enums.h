#pragma once

#include "common/utils/convert/enum_lookup.h"

#include <QString>

#include <optional>

// A ledger member's rank, invitation status and kind. They travel to and from the server as their
// position; records hold the number and readers turn it into the constant.

enum class FamilyManageFlag { none, manager, relative, child };
QB_ENUM_NAMES(FamilyManageFlag, none, manager, relative, child)

enum class FamilyMemberStatus { none, added, notInvited, inviting, rejected };
QB_ENUM_NAMES(FamilyMemberStatus, none, added, notInvited, inviting, rejected)

enum class FamilyMemberType { none, friend_, family, virtual_ };
QB_ENUM_NAMES(FamilyMemberType, none, friend_, family, virtual_)

QString getFamilyManageFlagNameLong(FamilyManageFlag flag);
// Empty for null.
QString getFamilyMemberTypeName(std::optional<FamilyMemberType> type);
// The status text of a member; an added member without a user id is "not invited", and managers see
// "invite now" on members not yet invited.
QString getFamilyMemberStatusName(FamilyMemberStatus status, std::optional<qint64> userId, bool isManager);
