#pragma once

#include <QtGlobal>

#include <memory>
#include <optional>

class ChatRoom;

// The signed-in user's rooms by ledger id: the one way from a ledger id to its room. The room data
// manager is the directory; the controllers hand it on to the screens they serve.
class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // The ledger's room of this sign-in, listed or not (a reader that wants listed ledgers only asks
    // the room, `listedOnly`); none for no id or a ledger that never had a room.
    virtual std::shared_ptr<ChatRoom> find(std::optional<qint64> familyId) const = 0;
};
