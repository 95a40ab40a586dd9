/*
 * Makes chat members from an id alone or from a ledger's member record.
 */
#include "app/core/model/chat/chat_member.h"

QB_RECORD_IMPL(ChatMember, CHAT_MEMBER_FIELDS)

ChatMember ChatMemberExtension::create(qint64 memberId) {
    return ChatMember([memberId](ChatMemberBuilder& b) { b.memberId() = memberId; });
}

// Callers share one static object, built on the first call, so the returned reference stays valid
// after the call.
const ChatMember& ChatMemberExtension::system() {
    static const ChatMember member = create(0);
    return member;
}

ChatMember FamilyResponseMemberToChatMemember::toChatMemeber(const FamilyResponseMember& member) {
    return ChatMember([&](ChatMemberBuilder& b) {
        b.memberId() = member.memId();
        b.name() = member.name();
        b.icon() = member.iconUrl();
    });
}
