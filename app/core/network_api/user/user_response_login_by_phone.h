#pragma once

#include "common/utils/data_model/record.h"

// The answers of the two sign-in calls: two record types with the same fields, so an answer of one
// call never equals an answer of the other. The token is masked in the text form.
#define USER_RESPONSE_LOGIN_FIELDS(F)          \
    F(qint64, userId, required)                \
    F(QString, token, optional, secret)        \
    F(bool, hasBindPassword, required)         \
    F(QString, nickName, optional)             \
    F(qint64, loginTimestamp, required)        \
    F(qint64, addTime, optional)               \
    F(qint64, type, required)                  \
    F(qint64, maxAccountSize, optional)
QB_RECORD(UserResponseLoginByPhone, USER_RESPONSE_LOGIN_FIELDS)
QB_RECORD(UserResponseLoginByPassword, USER_RESPONSE_LOGIN_FIELDS)
