#pragma once

#include <QtGlobal>

// What the ledger list needs of the chat rooms: when the server says a ledger is gone, its room is
// closed. The chat controller registers itself in the ServiceRegistry under this type; while none is
// registered no room can be open, so there is nothing to close.
class ChatRoomCloser {
public:
    virtual ~ChatRoomCloser() = default;
    virtual void closeFamily(qint64 familyId) = 0;
};
