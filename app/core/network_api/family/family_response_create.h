#pragma once

#include "common/utils/data_model/record.h"

#include <QString>

// The answer of the ledger create call.
#define FAMILY_RESPONSE_CREATE_FIELDS(F) \
    F(qint64, familyId, required)        \
    F(QString, familyName, optional)
QB_RECORD(FamilyResponseCreate, FAMILY_RESPONSE_CREATE_FIELDS)

// The member names of a ledger that a joining user may still choose (`notUsedNames`) and those
// already taken.
#define FAMILY_RESPONSE_JOIN_MEMBER_LIST_FIELDS(F)  \
    F(qint64, familyId, optional)                   \
    F(ImmutableList<QString>, usedNames, required)  \
    F(ImmutableList<QString>, notUsedNames, required)
QB_RECORD(FamilyResponseJoinMemberList, FAMILY_RESPONSE_JOIN_MEMBER_LIST_FIELDS)
