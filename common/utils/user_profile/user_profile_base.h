#pragma once

#include <QString>

// The signed-in user as the HTTP client reads it through its current user profile slot; the
// application's stored profile implements it.
class UserProfileBase {
public:
    virtual ~UserProfileBase();

    virtual qint64 getUserId() const = 0;
    virtual QString getToken() const = 0;
    virtual bool getIsLogined() const = 0;
};
