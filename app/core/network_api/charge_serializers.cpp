/*
 * Fills the serializer registry with the record types that the network calls decode into. Two
 * kinds of entry are made: addRecord for a record type, and addListFactory for an element type
 * whose ImmutableList has to be built while reading. A nested record gets its own entry beside the
 * record that holds it. The registry belongs to the caller and is changed in place; nothing is
 * kept here.
 */
#include "app/core/network_api/charge_serializers.h"

#include "app/core/network_api/charge_overview_response_charts.h"
#include "app/core/network_api/charge_overview_response_statistics.h"
#include "app/core/network_api/charge_response_category_add.h"
#include "app/core/network_api/charge_response_category_list.h"
#include "app/core/network_api/charge_response_category_template_list.h"
#include "app/core/network_api/common_response_icon_list.h"
#include "app/core/network_api/common_response_image_upload.h"
#include "app/core/network_api/family_response_member_inviting_message.h"
#include "app/core/network_api/message_response_group_messages.h"
#include "app/core/network_api/user_response_invite_code.h"
#include "app/core/network_api/user_response_login_by_phone.h"
#include "app/core/network_api/user_response_profile.h"

void registerChargeSerializers(SerializerRegistry& registry) {
    registry.addRecord<ChargeResponseCategoryItem>();
    registry.addRecord<ChargeResponseCategoryList>();
    registry.addRecord<ChargeResponseCategoryAdd>();
    registry.addRecord<ChargeResponseCategoryTemplateList>();
    registry.addRecord<ChargeResponseCategoryTemplateListSubItem>();

    // The icon catalogue nests three levels: a CommonResponseIconList holds kinds, and each kind
    // holds icon items. All three are registered, since reading the outer one leads to the inner
    // ones.
    registry.addRecord<CommonResponseIconItem>();
    registry.addRecord<CommonResponseIconKind>();
    registry.addRecord<CommonResponseIconList>();
    registry.addRecord<CommonResponseImageUpload>();
    registry.addRecord<CommonResponseVideoUpload>();

    registry.addRecord<ChargeOverviewResponseStatistics>();
    registry.addRecord<ChargeOverviewResponseCharts>();
    registry.addRecord<ChargeOverviewResponseChartsDay>();
    registry.addRecord<ChargeOverviewResponseChartsCategory>();
    registry.addRecord<ChargeOverviewResponseChartsMember>();
    registry.addRecord<ChargeOverviewResponseChartsTextField>();
    registry.addRecord<ChargeOverviewResponseChartsLocation>();

    registry.addRecord<UserResponseLoginByPhone>();
    registry.addRecord<UserResponseLoginByPassword>();
    registry.addRecord<UserResponseProfile>();
    registry.addRecord<UserResponseInviteCode>();
    registry.addRecord<UserResponseInviteInfo>();

    registry.addRecord<FamilyResponseMemberInvitingMessage>();
    registry.addRecord<FamilyResponseMemberInvitedRecord>();
    registry.addRecord<MessageResponseGroupMessages>();
    registry.addRecord<MessageResponseGroupMessagesListDatas>();

    // Lists read inside records or as whole answers. The user and invitation lists are read element
    // by element by the HTTP client and need none.
    registry.addListFactory<ChargeResponseCategoryItem>();
    registry.addListFactory<ChargeResponseCategoryTemplateListSubItem>();
    registry.addListFactory<CommonResponseIconItem>();
    // Serves two readers: the list field of CommonResponseIconList and the whole answer of
    // CommonApi::allIcons.
    registry.addListFactory<CommonResponseIconKind>();
}
