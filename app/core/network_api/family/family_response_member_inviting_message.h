#pragma once

#include "common/utils/data_model/record.h"

// A pending invitation into a ledger, addressed to the signed-in user. The answer names `inviteId`.
#define FAMILY_RESPONSE_MEMBER_INVITING_MESSAGE_FIELDS(F) \
    F(qint64, inviteId, required)                         \
    F(QString, masterIconUrl, optional)                   \
    F(QString, masterName, optional)                      \
    F(QString, title, optional)                           \
    F(QString, message, optional)
QB_RECORD(FamilyResponseMemberInvitingMessage, FAMILY_RESPONSE_MEMBER_INVITING_MESSAGE_FIELDS)

// One invitation sent in a ledger, as its history shows it. The times and the status are the
// server's own texts and are shown as they come.
#define FAMILY_RESPONSE_MEMBER_INVITED_RECORD_FIELDS(F) \
    F(qint64, master, optional)                         \
    F(qint64, target, optional)                         \
    F(QString, targetPhone, optional)                   \
    F(QString, name, optional)                          \
    F(QString, inviteTime, optional)                    \
    F(QString, joinTime, optional)                      \
    F(QString, status, optional)
QB_RECORD(FamilyResponseMemberInvitedRecord, FAMILY_RESPONSE_MEMBER_INVITED_RECORD_FIELDS)
