/*
 * Declares the group message that comes back for an answered invitation, together with its nested
 * payload. The message must carry its two ids and its type; the sender, the texts and the payload
 * may be missing. As the payload's own fields are all optional too, a message with a sparse
 * payload or none at all still fits the record.
 */
#pragma once

#include "common/utils/data_model/record.h"

// The payload of a group message. Nothing reads its fields; only the read of the answer matters.
#define MESSAGE_RESPONSE_GROUP_MESSAGES_LIST_DATAS_FIELDS(F) \
    F(qint64, memberMedalId, optional)                       \
    F(qint64, inviteId, optional)                            \
    F(qint64, inviteStatus, optional)                        \
    F(QString, taskId, optional)                             \
    F(QString, inviteMsg, optional)                          \
    F(qint64, momId, optional)                               \
    F(qint64, cmId, optional)                                \
    F(qint64, violation, optional)                           \
    F(qint64, userId, optional)
// Has to stand before MessageResponseGroupMessages, whose `datas` field names this type. A field
// made required here would become a condition for reading the whole answer.
QB_RECORD(MessageResponseGroupMessagesListDatas, MESSAGE_RESPONSE_GROUP_MESSAGES_LIST_DATAS_FIELDS)

// The group message the server returns for an answered invitation.
#define MESSAGE_RESPONSE_GROUP_MESSAGES_FIELDS(F)             \
    F(qint64, msgId, required)                                \
    F(qint64, mgId, required)                                 \
    F(QString, msgSenderName, optional)                       \
    F(QString, msgSenderPic, optional)                        \
    F(QString, msgAlert, optional)                            \
    F(qint64, msgSenderId, optional)                          \
    F(QString, sendTime, optional)                            \
    F(qint64, msgType, required)                              \
    F(QString, familyName, optional)                          \
    F(MessageResponseGroupMessagesListDatas, datas, optional)
QB_RECORD(MessageResponseGroupMessages, MESSAGE_RESPONSE_GROUP_MESSAGES_FIELDS)
