#pragma once

#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/data_model/record.h"

// The author of a chat message as the ledger knew them: member id within the ledger (0 for the
// system's own notices), display name and picture address.
#define CHAT_MEMBER_FIELDS(F)      \
    F(qint64, memberId, optional)  \
    F(QString, name, optional)     \
    F(QString, icon, optional)
QB_RECORD(ChatMember, CHAT_MEMBER_FIELDS)

class ChatMemberExtension {
public:
    // A member known only by its id.
    static ChatMember create(qint64 memberId);
    // The author of the notices the system puts into a room (id 0), made once.
    static const ChatMember& system();
};

// The server's member record as a chat member (names spelled as the rest of the client knows them).
class FamilyResponseMemberToChatMemember {
public:
    // memberId = memId, name = name, icon = iconUrl (not the `icon` key).
    static ChatMember toChatMemeber(const FamilyResponseMember& member);
};
