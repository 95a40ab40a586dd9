/*
 * Adds the ledger records, the currency and the chat and charge enumerations to the registry the
 * caller passes in. It keeps nothing itself, so a type can be looked up there only after this
 * function has run.
 */
#include "app/core/network_api/family_serializers.h"

#include "app/core/network_api/charge_currency.h"
#include "app/core/network_api/chat_enums.h"
#include "app/core/network_api/family_response_create.h"
#include "app/core/network_api/family_response_detail.h"
#include "app/core/network_api/family_response_member.h"
#include "app/core/network_api/family_response_setting_resouces.h"

void registerFamilySerializers(SerializerRegistry& registry) {
    registry.addRecord<ChargeCurrency>();
    // The members nested in this record, like the cover and animation entries nested in the
    // setting resources below, are record types of their own and are registered separately.
    registry.addRecord<FamilyResponseDetail>();
    registry.addRecord<FamilyResponseMember>();
    registry.addRecord<FamilyResponseMemberAdd>();
    registry.addRecord<FamilyResponseCreate>();
    registry.addRecord<FamilyResponseJoinMemberList>();
    registry.addRecord<FamilyResponseSettingResouces>();
    registry.addRecord<FamilyResponseCoverImageList>();
    registry.addRecord<FamilyResponseAnimationList>();

    registry.addEnum<ChatSendStatus>();
    registry.addEnum<ChatMessageType>();
    registry.addEnum<ChargeKind>();
    registry.addEnum<ChargeTimeKind>();
    registry.addEnum<ChatInputBarKind>();
    registry.addEnum<ChatInputBarIdleKind>();
    registry.addEnum<ChatInputBarWorkingKind>();
    registry.addEnum<ChargePanelAboveOption>();

    // The ledger list answer.
    registry.addListFactory<FamilyResponseDetail>();
}
