/*
 * Builds one table that pairs a name with the runtime identity of each C++ type an answer may be
 * read into. An entry holds no parser and no sample object, only the text and a std::type_index,
 * so the table can be searched by either. The record headers are included because typeid needs the
 * complete class; a forward declaration would not compile. A new record therefore needs both its
 * header above and its line in the list.
 */
#include "app/core/init/serializer_types.h"

#include "app/core/model/charge_share_balance.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_cache_list.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat/chat_room_counter.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/model/chat_server/chat_response_load_status.h"
#include "app/core/model/chat_server/chat_response_send.h"
#include "app/core/model/chat_server/chat_response_send_accouting_item.h"
#include "app/core/model/chat_server/sse_response_message_new.h"
#include "app/core/model/input/chat_input_category_shortcut_data.h"
#include "app/core/model/input/chat_input_state_data.h"
#include "app/core/model/statistics_filter_data.h"
#include "app/core/network_api/charge/charge_overview_response_charts.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/charge_response_category_add.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "app/core/network_api/common/common_response_icon_item.h"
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
#include "app/core/room/chat_room.h"

// Makes the name and the type from one token, so the two cannot drift apart:
// QB_SERIALIZER_TYPE(ChatRoom) gives the name "ChatRoom" and the type index of ChatRoom. The name
// is the spelling used in the list, so renaming a class there changes the text under which it is
// registered, and an alias would be listed under the alias's name but with the type behind it. A
// type with a comma in its template arguments would be split into two macro arguments and needs an
// alias.
#define QB_SERIALIZER_TYPE(T) SerializerType{QStringLiteral(#T), std::type_index(typeid(T))}

// Gives every caller the same list by reference, so the call costs nothing after the first one and
// the reference may be kept while the program runs. The list is const: types are added here in the
// source and not at run time. Nothing checks for duplicates, so a name or type entered twice would
// simply appear twice.
const QList<SerializerType>& appSerializerTypes() {
    // A local static is built on the first call, and the language guarantees that this happens
    // once even when several threads arrive together. It also avoids depending on the
    // initialisation order of globals in other source files. The entries keep the order in which
    // they are written. The first is spelled out because its name is "String" while the C++ type
    // is QString; the macro would have named it "QString".
    static const QList<SerializerType> types = {
        SerializerType{QStringLiteral("String"), std::type_index(typeid(QString))},
        QB_SERIALIZER_TYPE(UserResponseLoginByPhone),
        QB_SERIALIZER_TYPE(UserResponseLoginByPassword),
        QB_SERIALIZER_TYPE(UserResponseProfile),
        QB_SERIALIZER_TYPE(FamilyResponseCreate),
        QB_SERIALIZER_TYPE(FamilyResponseDetail),
        QB_SERIALIZER_TYPE(FamilyResponseJoinMemberList),
        QB_SERIALIZER_TYPE(FamilyResponseMemberAdd),
        QB_SERIALIZER_TYPE(FamilyResponseMember),
        QB_SERIALIZER_TYPE(CommonResponseIconList),
        QB_SERIALIZER_TYPE(CommonResponseIconKind),
        QB_SERIALIZER_TYPE(CommonResponseIconItem),
        QB_SERIALIZER_TYPE(CommonResponseImageUpload),
        QB_SERIALIZER_TYPE(CommonResponseMediaVOItem),
        QB_SERIALIZER_TYPE(CommonResponseVideoUpload),
        QB_SERIALIZER_TYPE(CommonResponseWeather),
        QB_SERIALIZER_TYPE(ChatResponseList),
        QB_SERIALIZER_TYPE(ChatResponseSend),
        QB_SERIALIZER_TYPE(ChatResponseSendAccoutingItem),
        QB_SERIALIZER_TYPE(ChatResponseSendLoadData),
        QB_SERIALIZER_TYPE(ChatResponseLoadStatusDelete),
        QB_SERIALIZER_TYPE(ChatResponseLoadStatusFamilyChanged),
        QB_SERIALIZER_TYPE(ChatResponseLoadStatusCategoryChanged),
        QB_SERIALIZER_TYPE(ChatInputStateData),
        QB_SERIALIZER_TYPE(ChatInputCategoryShortcutData),
        QB_SERIALIZER_TYPE(SseResponseMessageNew),
        QB_SERIALIZER_TYPE(ChatRoom),
        QB_SERIALIZER_TYPE(ChatRoomCounter),
        QB_SERIALIZER_TYPE(ChatMember),
        QB_SERIALIZER_TYPE(ChatMessageItem),
        QB_SERIALIZER_TYPE(ChatMessageCacheList),
        QB_SERIALIZER_TYPE(ChatMessageChargeItem),
        QB_SERIALIZER_TYPE(ChargeResponseCategoryItem),
        QB_SERIALIZER_TYPE(ChargeResponseCategoryList),
        QB_SERIALIZER_TYPE(ChargeOverviewResponseStatistics),
        QB_SERIALIZER_TYPE(ChargeOverviewResponseCharts),
        QB_SERIALIZER_TYPE(ChargeOverviewResponseChartsDay),
        QB_SERIALIZER_TYPE(ChargeOverviewResponseChartsCategory),
        QB_SERIALIZER_TYPE(ChargeOverviewResponseChartsMember),
        QB_SERIALIZER_TYPE(ChargeOverviewResponseChartsTextField),
        QB_SERIALIZER_TYPE(ChargeOverviewResponseChartsLocation),
        QB_SERIALIZER_TYPE(ChargeResponseCategoryTemplateList),
        QB_SERIALIZER_TYPE(ChargeResponseCategoryTemplateListSubItem),
        QB_SERIALIZER_TYPE(ChargeResponseCategoryAdd),
        QB_SERIALIZER_TYPE(ChargeGlobalOption),
        QB_SERIALIZER_TYPE(StatisticsFilterData),
        QB_SERIALIZER_TYPE(FamilyResponseSettingResouces),
        QB_SERIALIZER_TYPE(FamilyResponseCoverImageList),
        QB_SERIALIZER_TYPE(FamilyResponseAnimationList),
        QB_SERIALIZER_TYPE(UserResponseInviteInfo),
        QB_SERIALIZER_TYPE(UserResponseInviteCode),
        QB_SERIALIZER_TYPE(FamilyResponseMemberInvitedRecord),
        QB_SERIALIZER_TYPE(FamilyResponseMemberInvitingMessage),
        QB_SERIALIZER_TYPE(MessageResponseGroupMessages),
        QB_SERIALIZER_TYPE(MessageResponseGroupMessagesListDatas),
        QB_SERIALIZER_TYPE(LocationResult),
        QB_SERIALIZER_TYPE(ChargeShareInOutBalance),
    };
    return types;
}
