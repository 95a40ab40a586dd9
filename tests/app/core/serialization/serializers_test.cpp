/*
 * Checks the application's one serializer registry from the caller's side: records and
 * enumerations are looked up by C++ type or by wire name, then used to turn JSON into typed
 * values. The tests share the registry that serializers() returns and only read from it, so they
 * can run in any order. Single records need a registered serializer, while an ImmutableList needs
 * a builder factory for its exact element type. The deserializing tests then follow a JSON array
 * through that factory into the element serializers, including the error path.
 */
#include "app/core/serialization/serializers.h"

#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/common/common_response_icon_list.h"
#include "app/core/network_api/common/common_response_media_vo_item.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/utils/location/result/location_result.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/user/user_response_profile.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Both lookup routes must lead to a usable serializer. Addresses are compared, not contents, so
// the registry has to hand out the same object that the type's own serializer() returns instead of
// a second one.
TEST(Serializers, HoldsTheApplicationRecordsUnderTheirNames) {
    const SerializerRegistry& registry = serializers();
    // Two calls give the same address: the registry is one shared object, not built anew for each
    // caller.
    EXPECT_EQ(&registry, &serializers());
    EXPECT_EQ(registry.find<LocationResult>(), &LocationResult::serializer());
    EXPECT_EQ(registry.find<CommonResponseWeather>(), &CommonResponseWeather::serializer());
    for (const char* name : {"LocationResult", "CommonResponseWeather", "CommonResponseMediaVOItem"}) {
        const Serializer* serializer = registry.findByWireName(QString::fromLatin1(name));
        // ASSERT rather than EXPECT, because the next line dereferences the pointer.
        ASSERT_NE(serializer, nullptr) << name;
        EXPECT_EQ(serializer->wireName(), QString::fromLatin1(name));
    }
    // A list that no one registered has no serializer.
    EXPECT_EQ(registry.find<ImmutableList<LocationResult>>(), nullptr);
    EXPECT_FALSE(registry.hasBuilderFactory<ImmutableList<LocationResult>>());
}

// Every record and enumeration of the server answers, by wire name, in the one list.
TEST(Serializers, RegistersEveryRecordEnumerationAndListFactory) {
    const SerializerRegistry& registry = serializers();
    const char* const names[] = {
        "ChargeCurrency", "LocationResult", "ChargeOverviewResponseCharts", "ChargeOverviewResponseChartsCategory",
        "ChargeOverviewResponseChartsDay", "ChargeOverviewResponseChartsLocation", "ChargeOverviewResponseChartsMember",
        "ChargeOverviewResponseChartsTextField", "ChargeOverviewResponseStatistics", "ChargeResponseCategoryAdd",
        "ChargeResponseCategoryItem", "ChargeResponseCategoryList", "ChargeResponseCategoryTemplateList",
        "ChargeResponseCategoryTemplateListSubItem", "CommonResponseIconItem", "CommonResponseIconKind",
        "CommonResponseIconList", "CommonResponseImageUpload", "CommonResponseMediaVOItem", "CommonResponseVideoUpload",
        "CommonResponseWeather", "FamilyResponseAnimationList", "FamilyResponseCoverImageList", "FamilyResponseCreate",
        "FamilyResponseDetail", "FamilyResponseJoinMemberList", "FamilyResponseMember", "FamilyResponseMemberAdd",
        "FamilyResponseMemberInvitedRecord", "FamilyResponseMemberInvitingMessage", "FamilyResponseSettingResouces",
        "MessageResponseGroupMessages", "MessageResponseGroupMessagesListDatas", "UserResponseInviteCode",
        "UserResponseInviteInfo", "UserResponseLoginByPassword", "UserResponseLoginByPhone", "UserResponseProfile",
        "ChargeKind", "ChargePanelAboveOption", "ChargeTimeKind", "ChatInputBarIdleKind", "ChatInputBarKind",
        "ChatInputBarWorkingKind", "ChatMessageType", "ChatSendStatus",
    };
    // Counts the names listed above, not the registry's entries, so an addition to or removal from
    // the array has to change this figure too.
    EXPECT_EQ(std::size(names), 46u);
    for (const char* name : names) {
        const Serializer* serializer = registry.findByWireName(QString::fromLatin1(name));
        ASSERT_NE(serializer, nullptr) << name;
        EXPECT_EQ(serializer->wireName(), QString::fromLatin1(name));
    }
    EXPECT_EQ(registry.find<UserResponseProfile>(), &UserResponseProfile::serializer());
    // An enumeration travels as its value's name: the JSON text "expense" becomes
    // ChargeKind::expense.
    EXPECT_EQ(registry.deserialize<ChargeKind>(Json("expense")), ChargeKind::expense);

    // A factory belongs to one element type. Having a serializer for the element does not bring
    // one along, as UserResponseProfile shows below: the record is found, its list is not.
    EXPECT_TRUE(registry.hasBuilderFactory<ImmutableList<ChargeResponseCategoryItem>>());
    EXPECT_TRUE(registry.hasBuilderFactory<ImmutableList<ChargeResponseCategoryTemplateListSubItem>>());
    EXPECT_TRUE(registry.hasBuilderFactory<ImmutableList<CommonResponseIconItem>>());
    EXPECT_TRUE(registry.hasBuilderFactory<ImmutableList<CommonResponseIconKind>>());
    EXPECT_TRUE(registry.hasBuilderFactory<ImmutableList<FamilyResponseDetail>>());
    EXPECT_FALSE(registry.hasBuilderFactory<ImmutableList<UserResponseProfile>>());

    // Runs the factory on nested data: the outer array gives one root, and that root's children
    // list is built in turn, so the key is read two levels down.
    const auto roots = registry.deserialize<ImmutableList<ChargeResponseCategoryItem>>(
        Json::parse(R"([{"type":2,"children":[{"categoryKey":"a_Food"}]}])"));
    EXPECT_EQ(roots.first().children()->first().categoryKey(), QStringLiteral("a_Food"));
    // An element that cannot be read fails the whole list with an exception; it is not skipped to
    // leave a shorter list.
    EXPECT_THROW(registry.deserialize<ImmutableList<CommonResponseIconKind>>(Json::parse(R"([{"iconDetailVOList":[]}])")),
                 DeserializationError);
}

// The array itself is the root of the JSON here, with no object around it. The second item has no
// mediaType and is still accepted, so that field may be absent.
TEST(Serializers, ReadsAListOfMediaItemsAsAWholeAnswer) {
    const auto items = serializers().deserialize<ImmutableList<CommonResponseMediaVOItem>>(
        Json::parse(R"([{"mediaUrl":"a","mediaType":1},{"mediaUrl":"b"}])"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].mediaType(), 1);
    EXPECT_EQ(items[1].mediaUrl(), QStringLiteral("b"));
    EXPECT_TRUE(serializers().newBuilder<ImmutableList<CommonResponseMediaVOItem>>().has_value());
    // An absent mediaType is accepted, but one of the wrong JSON type is not: the text "1" is not
    // converted to the number 1.
    EXPECT_THROW(serializers().deserialize<ImmutableList<CommonResponseMediaVOItem>>(Json::parse(R"([{"mediaType":"1"}])")),
                 DeserializationError);
}

}  // namespace
