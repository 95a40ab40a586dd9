#pragma once

#include "common/utils/runtime/rx.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

// The signed-in user as the whole application sees it: reactive values the screens observe, and the
// id and token the HTTP client signs every request with. Part of it is stored as one map in the
// preferences (the token goes to the credential store there, never into the map's text).
class UserProfile : public UserProfileBase {
public:
    static constexpr qint64 kSuperAdministratorType = 99;
    // The do-not-disturb period of a profile the server gave none for.
    static constexpr const char* kNotDisturbStart = "00:00";
    static constexpr const char* kNotDisturbEnd = "06:00";

    UserProfile();
    ~UserProfile() override;
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    Rx<qint64> userId{0};
    Rx<QString> bid;
    Rx<QString> token;
    Rx<bool> hasBindPassword{false};
    Rx<bool> forbidTalk{false};
    Rx<qint64> loginTimestamp{0};
    // Milliseconds since 1970 UTC; null when not known, -1 when the server gave none.
    Rx<std::optional<qint64>> addTime;
    Rx<qint64> type{0};
    Rx<QString> nickName;
    Rx<QString> phone;
    Rx<bool> isLogined{false};
    Rx<QString> summary;
    Rx<QString> icon;
    Rx<QString> coverImgUrl;
    // Hours and minutes, "06:00"; the defaults until a sign-in answer or profile holds others, so
    // every way of signing in shows the same period where the server has none.
    Rx<QString> notDisturbStart{QString::fromLatin1(kNotDisturbStart)};
    Rx<QString> notDisturbEnd{QString::fromLatin1(kNotDisturbEnd)};

    qint64 getUserId() const override { return userId.value(); }
    QString getToken() const override { return token.value(); }
    bool getIsLogined() const override { return isLogined.value(); }

    // The stored form: exactly the twelve stored keys in their order; a null addTime is -1.
    nlohmann::ordered_json toMap() const;

    // Applies `map` by the profile's rules (see the .cpp): absent keys change nothing, null or empty
    // values give the field's default, values of another type are converted leniently and ignored
    // (with a log line) when they cannot be. The sign-in flag is recomputed from id, time stamp and
    // token, and a stored false keeps the user signed out.
    void applyMap(const QVariantMap& map);
};
