/*
 * Lists, type by type, what the application's data registry can handle, and owns the one shared
 * registry filled from that list. The first call of serializers() runs registerAppSerializers over
 * an empty registry and keeps the result; later calls return the same object, read-only. The list
 * has three parts: records, enumerations and list factories. A type may stand in more than one of
 * them, as the list elements do. Supporting a new type means adding its line here, since the
 * shared registry cannot be added to afterwards.
 */
#include "app/core/serialization/serializers.h"

#include "app/core/model/charge_share_balance.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/chat/chat_message_cache_list.h"
#include "app/core/model/chat/chat_room_counter.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/model/chat_server/sse_response_message_new.h"
#include "app/core/model/input/chat_input_state_data.h"
#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/charge_currency.h"
#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/charge_response_category_add.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/common/common_response_icon_list.h"
#include "app/core/network_api/common/common_response_image_upload.h"
#include "app/core/network_api/common/common_response_media_vo_item.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/utils/location/result/location_result.h"
#include "app/core/network_api/family/family_response_create.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"
#include "app/core/network_api/family/family_response_setting_resouces.h"
#include "app/core/network_api/message/message_response_group_messages.h"
#include "app/core/network_api/user/user_response_invite_code.h"
#include "app/core/network_api/user/user_response_login_by_phone.h"
#include "app/core/network_api/user/user_response_profile.h"

// Adds to the registry it is given and neither clears it nor keeps a reference to it, so a caller
// can fill one of its own without touching the shared one. The type is the whole argument of each
// call: nothing is looked up by a string, and a type that is renamed or removed stops this
// function from compiling.
void registerAppSerializers(SerializerRegistry& registry) {
    // Records, one line each.
    registry.addRecord<ChargeCurrency>();
    registry.addRecord<ChargeOverviewResponseCharts>();
    // Types such as this one have no header of their own among the includes and come in through
    // another's. An include that matches no line by name may still be needed.
    registry.addRecord<ChargeOverviewResponseChartsCategory>();
    registry.addRecord<ChargeOverviewResponseChartsDay>();
    registry.addRecord<ChargeOverviewResponseChartsLocation>();
    registry.addRecord<ChargeOverviewResponseChartsMember>();
    registry.addRecord<ChargeOverviewResponseChartsTextField>();
    registry.addRecord<ChargeOverviewResponseStatistics>();
    registry.addRecord<ChargeResponseCategoryAdd>();
    registry.addRecord<ChargeResponseCategoryItem>();
    registry.addRecord<ChargeResponseCategoryList>();
    registry.addRecord<ChargeResponseCategoryTemplateList>();
    registry.addRecord<ChargeResponseCategoryTemplateListSubItem>();
    registry.addRecord<CommonResponseIconItem>();
    registry.addRecord<CommonResponseIconKind>();
    registry.addRecord<CommonResponseIconList>();
    registry.addRecord<CommonResponseImageUpload>();
    registry.addRecord<CommonResponseMediaVOItem>();
    registry.addRecord<CommonResponseVideoUpload>();
    registry.addRecord<CommonResponseWeather>();
    registry.addRecord<FamilyResponseAnimationList>();
    registry.addRecord<FamilyResponseCoverImageList>();
    registry.addRecord<FamilyResponseCreate>();
    registry.addRecord<FamilyResponseDetail>();
    registry.addRecord<FamilyResponseJoinMemberList>();
    registry.addRecord<FamilyResponseMember>();
    registry.addRecord<FamilyResponseMemberAdd>();
    registry.addRecord<FamilyResponseMemberInvitedRecord>();
    registry.addRecord<FamilyResponseMemberInvitingMessage>();
    // The spelling is that of the type's declaration, as with ChatResponseSendAccoutingItem below;
    // a rename has to change both places together.
    registry.addRecord<FamilyResponseSettingResouces>();
    registry.addRecord<LocationResult>();
    registry.addRecord<MessageResponseGroupMessages>();
    registry.addRecord<MessageResponseGroupMessagesListDatas>();
    registry.addRecord<UserResponseInviteCode>();
    registry.addRecord<UserResponseInviteInfo>();
    registry.addRecord<UserResponseLoginByPassword>();
    registry.addRecord<UserResponseLoginByPhone>();
    registry.addRecord<UserResponseProfile>();
    // Chat and charge records.
    registry.addRecord<ChargeGlobalOption>();
    registry.addRecord<ChargeShareInOutBalance>();
    registry.addRecord<ChatInputCategoryShortcutData>();
    registry.addRecord<ChatInputStateData>();
    registry.addRecord<ChatMember>();
    registry.addRecord<ChatMessageCacheList>();
    registry.addRecord<ChatMessageChargeItem>();
    registry.addRecord<ChatMessageItem>();
    // Registered twice on purpose: here as a single record, and below as the element of a list,
    // although its own name already ends in List.
    registry.addRecord<ChatResponseList>();
    registry.addRecord<ChatResponseLoadStatusCategoryChanged>();
    registry.addRecord<ChatResponseLoadStatusDelete>();
    registry.addRecord<ChatResponseLoadStatusFamilyChanged>();
    registry.addRecord<ChatResponseSend>();
    registry.addRecord<ChatResponseSendLoadData>();
    registry.addRecord<ChatResponseSendAccoutingItem>();
    registry.addRecord<ChatRoomCounter>();
    registry.addRecord<SseResponseMessageNew>();
    registry.addRecord<StatisticsFilterData>();

    // Enumerations written by name.
    registry.addEnum<AAShareMode>();
    // Because the name is what gets written, reordering the enumerators leaves the written text
    // alone, while renaming one changes it: text written earlier still carries the old name.
    registry.addEnum<ChargeKind>();
    registry.addEnum<ChargePanelAboveOption>();
    registry.addEnum<ChargeTimeKind>();
    registry.addEnum<ChatInputBarIdleKind>();
    registry.addEnum<ChatInputBarKind>();
    registry.addEnum<ChatInputBarWorkingKind>();
    registry.addEnum<ChatMessageType>();
    registry.addEnum<ChatSendStatus>();

    // Lists read inside records or as whole answers. The user and invitation lists are read element
    // by element by the HTTP client and need none.
    registry.addListFactory<ChargeResponseCategoryItem>();
    // Every element type in this group also has its addRecord line above. A new type that is read
    // in a list therefore takes two lines, one in each group.
    registry.addListFactory<ChargeResponseCategoryTemplateListSubItem>();
    registry.addListFactory<CommonResponseIconItem>();
    registry.addListFactory<CommonResponseIconKind>();
    registry.addListFactory<CommonResponseMediaVOItem>();
    registry.addListFactory<FamilyResponseDetail>();
    registry.addListFactory<ChatInputCategoryShortcutData>();
    registry.addListFactory<ChatMessageItem>();
    registry.addListFactory<ChatResponseList>();
    registry.addListFactory<ChatResponseSend>();
}

// The language runs the initialiser of a local static once, even when several threads make the
// first call together; the others wait for it. Nothing called from registerAppSerializers may call
// serializers() in turn, because entering the initialiser again before it has finished is
// undefined behaviour.
const SerializerRegistry& serializers() {
    // A const object cannot be filled after it is made, so the lambda fills a local registry and
    // returns it as the initial value.
    static const SerializerRegistry registry = [] {
        SerializerRegistry r;
        registerAppSerializers(r);
        return r;
    }();
    // Hands out a reference, which stays valid until static objects are destroyed at exit;
    // destructors that run later than that must not use it.
    return registry;
}
