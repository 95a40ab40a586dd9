#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/data_model/record.h"

#include <optional>

// The payloads of three kinds of status message, as the server puts them into a message's payload
// and as the client keeps them in its own message record.

// A message was deleted or recalled.
#define CHAT_RESPONSE_LOAD_STATUS_DELETE_FIELDS(F) \
    F(qint64, msgId, optional)                     \
    F(QString, guid, optional)
QB_RECORD(ChatResponseLoadStatusDelete, CHAT_RESPONSE_LOAD_STATUS_DELETE_FIELDS)

// A ledger's details changed; `familyChangeType` is the position of a FamilyChangeTypeEnum value.
#define CHAT_RESPONSE_LOAD_STATUS_FAMILY_CHANGED_FIELDS(F) \
    F(qint64, familyId, optional)                          \
    F(qint64, familyChangeType, optional)
QB_RECORD(ChatResponseLoadStatusFamilyChanged, CHAT_RESPONSE_LOAD_STATUS_FAMILY_CHANGED_FIELDS)

// A ledger's charge categories changed.
#define CHAT_RESPONSE_LOAD_STATUS_CATEGORY_CHANGED_FIELDS(F) F(qint64, familyId, optional)
QB_RECORD(ChatResponseLoadStatusCategoryChanged, CHAT_RESPONSE_LOAD_STATUS_CATEGORY_CHANGED_FIELDS)

// What changed in a ledger, by position.
enum class FamilyChangeTypeEnum { none, nameChanged, invited, applyToJoin, transferFamily };
QB_ENUM_NAMES(FamilyChangeTypeEnum, none, nameChanged, invited, applyToJoin, transferFamily)

class ChatResponseLoadStatusFamilyChangedExtension {
public:
    // The value at position `familyChangeType`; none when absent or outside 0..4.
    static std::optional<FamilyChangeTypeEnum> familyChangeEnum(const ChatResponseLoadStatusFamilyChanged& change);
};

class FamilyChangeTypeEnumExtension {
public:
    // The display text in the current message set; empty for none.
    static QString toText(FamilyChangeTypeEnum type);
};
