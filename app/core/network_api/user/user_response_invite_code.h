#pragma once

#include "common/utils/data_model/record.h"

// The code that identifies an invitation into a ledger; it goes into the invitation link.
#define USER_RESPONSE_INVITE_CODE_FIELDS(F) F(QString, inviteCode, required)
QB_RECORD(UserResponseInviteCode, USER_RESPONSE_INVITE_CODE_FIELDS)

// Who invites into which ledger. No call returns it, but it is registered with the other records.
#define USER_RESPONSE_INVITE_INFO_FIELDS(F) \
    F(QString, memName, optional)           \
    F(QString, familyName, optional)        \
    F(QString, nickName, optional)          \
    F(QString, icon, optional)
QB_RECORD(UserResponseInviteInfo, USER_RESPONSE_INVITE_INFO_FIELDS)
