#pragma once

#include "app/core/model/chat/chat_room_info.h"

#include <memory>
#include <optional>

// The signed-in user's rooms by ledger id, for readers that are given no room. The room data
// manager registers one in the service registry; without it no room is found.
class ChatRoomDirectory {
public:
    virtual ~ChatRoomDirectory() = default;
    virtual std::shared_ptr<const ChatRoomInfo> findRoom(qint64 familyId) const = 0;

    // The registered directory's room of `familyId`; none for a null id or without a directory.
    static std::shared_ptr<const ChatRoomInfo> find(std::optional<qint64> familyId);
};
