#pragma once

#include <QtGlobal>

// Who is signed in, as the ledger and member readers ask it at each call. The user controller
// registers its implementation in the service registry under this type; without one nobody is
// signed in.
class SignedInUser {
public:
    virtual ~SignedInUser();
    // The signed-in user's id, 0 when nobody is signed in.
    virtual qint64 userId() const = 0;

    // The registered user's id, 0 when none is registered.
    static qint64 currentUserId();
};
