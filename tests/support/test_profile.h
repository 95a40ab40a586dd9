#pragma once

#include "common/utils/user_profile/user_profile_base.h"

#include <QString>

// A signed-in user for a test: an id and a token; an empty token is nobody signed in.
class TestProfile : public UserProfileBase {
public:
    TestProfile(qint64 id, QString token) : _id(id), _token(std::move(token)) {}
    qint64 getUserId() const override { return _id; }
    QString getToken() const override { return _token; }
    bool getIsLogined() const override { return !_token.isEmpty(); }

private:
    qint64 _id;
    QString _token;
};
