#include "app/core/serialization/serializers.h"

#include "app/core/network_api/common_response_media_vo_item.h"
#include "app/core/network_api/common_response_weather.h"
#include "app/core/network_api/location_result.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

TEST(Serializers, HoldsTheApplicationRecordsUnderTheirNames) {
    const SerializerRegistry& registry = serializers();
    EXPECT_EQ(&registry, &serializers());
    EXPECT_EQ(registry.find<LocationResult>(), &LocationResult::serializer());
    EXPECT_EQ(registry.find<CommonResponseWeather>(), &CommonResponseWeather::serializer());
    for (const char* name : {"LocationResult", "CommonResponseWeather", "CommonResponseMediaVOItem"}) {
        const Serializer* serializer = registry.findByWireName(QString::fromLatin1(name));
        ASSERT_NE(serializer, nullptr) << name;
        EXPECT_EQ(serializer->wireName(), QString::fromLatin1(name));
    }
    // A list that no one registered has no serializer.
    EXPECT_EQ(registry.find<ImmutableList<LocationResult>>(), nullptr);
    EXPECT_FALSE(registry.hasBuilderFactory<ImmutableList<LocationResult>>());
}

TEST(Serializers, ReadsAListOfMediaItemsAsAWholeAnswer) {
    const auto items = serializers().deserialize<ImmutableList<CommonResponseMediaVOItem>>(
        Json::parse(R"([{"mediaUrl":"a","mediaType":1},{"mediaUrl":"b"}])"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].mediaType(), 1);
    EXPECT_EQ(items[1].mediaUrl(), QStringLiteral("b"));
    EXPECT_TRUE(serializers().newBuilder<ImmutableList<CommonResponseMediaVOItem>>().has_value());
    EXPECT_THROW(serializers().deserialize<ImmutableList<CommonResponseMediaVOItem>>(Json::parse(R"([{"mediaType":"1"}])")),
                 DeserializationError);
}

}  // namespace
