/*
 * Checks that the shared serializer registry finds chat and charge records by wire name, by C++
 * type and as list elements, then decodes a JSON array into typed records.
 */
#include "app/core/model/chat/chat_message_item.h"
#include "app/core/model/chat_server/chat_response_list.h"
#include "app/core/serialization/serializers.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

TEST(ModelSerializers, EveryChatAndChargeRecordIsInTheOneRegistry) {
    const SerializerRegistry& registry = serializers();
    const char* const names[] = {
        "ChargeGlobalOption", "ChatInputCategoryShortcutData", "ChatInputStateData", "ChatMember",
        "ChatMessageCacheList", "ChatMessageChargeItem", "ChatMessageItem", "ChatResponseList",
        "ChatResponseLoadStatusCategoryChanged", "ChatResponseLoadStatusDelete", "ChatResponseLoadStatusFamilyChanged",
        "ChatResponseSend", "ChatResponseSendLoadData", "ChatResponseSendAccoutingItem", "ChatRoomCounter",
        "SseResponseMessageNew", "StatisticsFilterData",
    };
    for (const char* name : names) {
        const Serializer* serializer = registry.findByWireName(QString::fromLatin1(name));
        // ASSERT ends the test here because the next line dereferences the pointer; the streamed
        // name tells which record is not registered.
        ASSERT_NE(serializer, nullptr) << name;
        EXPECT_EQ(serializer->wireName(), QString::fromLatin1(name));
    }
    // Addresses are compared, so the registry must hold the class's own serializer object, not an
    // equal copy.
    EXPECT_EQ(registry.find<ChatMessageItem>(), &ChatMessageItem::serializer());
    EXPECT_TRUE(registry.hasBuilderFactory<ImmutableList<ChatMessageItem>>());
    EXPECT_TRUE(registry.hasBuilderFactory<ImmutableList<ChatResponseSend>>());

    // The message-list reply's data is read as a whole list.
    const auto page = registry.deserialize<ImmutableList<ChatResponseList>>(
        Json::parse(R"([{"familyId":12,"messageVOList":[{"msgId":1}]},{"familyId":13}])"));
    // The size must hold before page[0] is read. It also shows that an entry without
    // messageVOList, like ledger 13, is still decoded.
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page[0].messageVOList()->first().msgId(), 1);
}

}  // namespace
