#pragma once

#include <QString>

#include <memory>

// The signed-in user: the HTTP client reads its id and token for every request, and the readers of
// ledgers and members that answer "me" ask it at each call. The application's stored profile
// implements it and registers itself in the service registry under this type; while none is
// registered nobody is signed in.
class UserProfileBase {
public:
    virtual ~UserProfileBase();

    virtual qint64 getUserId() const = 0;
    virtual QString getToken() const = 0;
    virtual bool getIsLogined() const = 0;

    // Registers `profile` (permanently) as the one every request signs with, until another is.
    static void install(std::shared_ptr<UserProfileBase> profile);
    // The registered profile, nullptr when none is.
    static UserProfileBase* current();
    // The signed-in user's id; 0 when nobody is signed in (no profile registered, or the registered
    // one signed out: it keeps the last user's id, which is nobody's to answer for now).
    static qint64 currentUserId();
};
