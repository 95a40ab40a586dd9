/*
 * Contrasts a pending invitation, which cannot be read without its inviteId, with a record of past
 * invitations, which reads even from an empty object.
 */
#include "app/core/network_api/family/family_response_member_inviting_message.h"

#include <gtest/gtest.h>

namespace {

TEST(FamilyInvitationRecords, PendingNeedsItsIdHistoryReadsAnything) {
    const auto pending = FamilyResponseMemberInvitingMessage::fromJson(R"({"inviteId":5,"masterName":"A"})");
    EXPECT_EQ(pending.inviteId(), 5);
    EXPECT_EQ(pending.masterName(), QStringLiteral("A"));
    EXPECT_THROW(FamilyResponseMemberInvitingMessage::fromJson(R"({"masterName":"A"})"), DeserializationError);

    const auto empty = FamilyResponseMemberInvitedRecord::fromJson("{}");
    // The seven fields are joined with "or", so a single one that got a default value instead of
    // staying absent fails the check.
    EXPECT_FALSE(empty.master() || empty.target() || empty.targetPhone() || empty.name() || empty.inviteTime() ||
                 empty.joinTime() || empty.status());
    EXPECT_EQ(empty.toJson(), QStringLiteral("{}"));
    // The status is kept as free text, so a value outside any known set passes through unchanged.
    EXPECT_EQ(FamilyResponseMemberInvitedRecord::fromJson(R"({"status":"任何状态"})").status(),
              QStringLiteral("任何状态"));
}

}  // namespace
