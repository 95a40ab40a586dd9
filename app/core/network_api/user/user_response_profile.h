#pragma once

#include "common/utils/data_model/record.h"

// The signed-in user's profile as the server returns it. The id travels as "uid" and the display
// name as "nickname" (lower case, unlike the sign-in answers' "nickName").
#define USER_RESPONSE_PROFILE_FIELDS(F)             \
    F(qint64, userId, required, jsonKey("uid"))     \
    F(qint64, addTime, optional)                    \
    F(QString, bid, optional)                       \
    F(QString, phone, optional)                     \
    F(qint64, type, required)                       \
    F(qint64, maxAccountSize, optional)             \
    F(QString, summary, optional)                   \
    F(QString, nickname, optional)                  \
    F(QString, icon, optional)                      \
    F(QString, coverImgUrl, optional)               \
    F(QString, notDisturbStart, optional)           \
    F(QString, notDisturbEnd, optional)             \
    F(bool, forbidTalk, required)                   \
    F(bool, follow, required)                       \
    F(qint64, followerCount, required)              \
    F(qint64, fansCount, required)                  \
    F(qint64, momentCount, required)                \
    F(bool, inBlacklist, required)
QB_RECORD(UserResponseProfile, USER_RESPONSE_PROFILE_FIELDS)
