/*
 * Implements the three status payload records and turns a ledger change into display text in two
 * steps. The number from the server is first checked and mapped to an enum value; that value then
 * picks a text from the current message set.
 */
#include "app/core/model/chat_server/chat_response_load_status.h"

#include "app/generated/l10n.h"

QB_RECORD_IMPL(ChatResponseLoadStatusDelete, CHAT_RESPONSE_LOAD_STATUS_DELETE_FIELDS)
QB_RECORD_IMPL(ChatResponseLoadStatusFamilyChanged, CHAT_RESPONSE_LOAD_STATUS_FAMILY_CHANGED_FIELDS)
QB_RECORD_IMPL(ChatResponseLoadStatusCategoryChanged, CHAT_RESPONSE_LOAD_STATUS_CATEGORY_CHANGED_FIELDS)

std::optional<FamilyChangeTypeEnum> ChatResponseLoadStatusFamilyChangedExtension::familyChangeEnum(
    const ChatResponseLoadStatusFamilyChanged& change) {
    const auto& values = EnumNames<FamilyChangeTypeEnum>::values();
    const std::optional<qint64>& position = change.familyChangeType();
    // The range check must come before the cast to size_t, which would turn a negative number into
    // a huge index. With five values, 4 gives transferFamily, while 5 and -1 give none.
    if (!position || *position < 0 || *position >= qint64(values.size())) {
        return std::nullopt;
    }
    return values[std::size_t(*position)];
}

QString FamilyChangeTypeEnumExtension::toText(FamilyChangeTypeEnum type) {
    switch (type) {
        case FamilyChangeTypeEnum::none:
            return {};
        case FamilyChangeTypeEnum::nameChanged:
            return S::current()->familyChangeName();
        case FamilyChangeTypeEnum::invited:
            return S::current()->familyChangeInvited();
        case FamilyChangeTypeEnum::applyToJoin:
            return S::current()->familyChangeApplyToJoin();
        case FamilyChangeTypeEnum::transferFamily:
            return S::current()->transferAccountBook();
    }
    return {};
}
