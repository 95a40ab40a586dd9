/*
 * Checks that a group message needs its three ids, keeps an absent payload apart from an empty
 * one, and is rejected as a whole when the payload is badly typed.
 */
#include "app/core/network_api/message/message_response_group_messages.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageResponseGroupMessages, RequiredIdsAndPayload) {
    const auto bare = MessageResponseGroupMessages::fromJson(R"({"msgId":1,"mgId":2,"msgType":3})");
    EXPECT_FALSE(bare.datas().has_value());
    EXPECT_FALSE(bare.familyName().has_value());
    EXPECT_EQ(bare.toJson(), QStringLiteral(R"({"msgId":1,"mgId":2,"msgType":3})"));

    const auto withPayload = MessageResponseGroupMessages::fromJson(R"({"msgId":1,"mgId":2,"msgType":3,"datas":{}})");
    ASSERT_TRUE(withPayload.datas().has_value());
    // An empty object reads as a present payload with nothing set, and is written back as an empty
    // object rather than left out.
    EXPECT_EQ(*withPayload.datas(), MessageResponseGroupMessagesListDatas());
    EXPECT_EQ(withPayload.toJson(), QStringLiteral(R"({"msgId":1,"mgId":2,"msgType":3,"datas":{}})"));

    // Each text lacks a different one of the three required ids.
    for (const char* missing : {R"({"mgId":2,"msgType":3})", R"({"msgId":1,"msgType":3})", R"({"msgId":1,"mgId":2})"}) {
        EXPECT_THROW(MessageResponseGroupMessages::fromJson(missing), DeserializationError) << missing;
    }
    // A payload field of the wrong kind fails the whole message.
    EXPECT_THROW(MessageResponseGroupMessages::fromJson(R"({"msgId":1,"mgId":2,"msgType":3,"datas":{"inviteId":"9"}})"),
                 DeserializationError);
}

}  // namespace
