#pragma once

#include "common/utils/convert/enum_lookup.h"

#include <nlohmann/json.hpp>

// Which messages relative to a message id a list request wants; the number is the wire value.
enum class MessageDirection { next = 1, prev = 2, recent = 3 };
QB_ENUM_NAMES(MessageDirection, next, prev, recent)

// What a presence ping reports; the number is the wire value.
enum class PingStatusKind { online = 1, background = 2, offline = 3 };
QB_ENUM_NAMES(PingStatusKind, online, background, offline)

// One ledger's entry of the message-list request and of the event-stream connect request: the
// ledger, the user's member id in it (0 when the ledger does not list the user), the message id the
// server answers from and the direction from there. Fixed once made.
class FamilyMessageRequest {
public:
    FamilyMessageRequest(qint64 familyId, qint64 memId, qint64 msgId, MessageDirection direction)
        : _familyId(familyId), _memId(memId), _msgId(msgId), _direction(direction) {}

    qint64 familyId() const { return _familyId; }
    qint64 memId() const { return _memId; }
    qint64 msgId() const { return _msgId; }
    MessageDirection direction() const { return _direction; }

    // {"familyId", "memId", "msgId", "direction"}, all integers, in this order.
    nlohmann::ordered_json toMap() const;

    bool operator==(const FamilyMessageRequest&) const = default;

private:
    qint64 _familyId;
    qint64 _memId;
    qint64 _msgId;
    MessageDirection _direction;
};
