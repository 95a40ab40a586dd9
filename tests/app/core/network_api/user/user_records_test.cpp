/*
 * Reads the user records from JSON and writes them back, to pin the key names, the required fields
 * and what the printed text gives away. The tests start from a complete JSON object, then drop or
 * rename a key and read again. A missing required key has to end in a DeserializationError, while
 * a missing optional one leaves the field empty. Text goes through fromJson and toJson, parsed
 * objects through fromMap and toMap, and both ways have to agree on the same keys.
 */
#include "app/core/network_api/user/user_response_invite_code.h"
#include "app/core/network_api/user/user_response_login_by_phone.h"
#include "app/core/network_api/user/user_response_profile.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// Holds the eight required keys and the optional nickname. The two literals are joined into one
// text, so the comma ending the first is needed.
const char* const profileJson =
    R"({"uid":7,"type":1,"nickname":"小明","forbidTalk":false,"follow":false,"followerCount":0,)"
    R"("fansCount":0,"momentCount":0,"inBlacklist":false})";

TEST(UserResponseProfile, TravelsUnderUidAndLowerCaseNickname) {
    const auto profile = UserResponseProfile::fromJson(profileJson);
    EXPECT_EQ(profile.userId(), 7);
    EXPECT_EQ(profile.nickname(), QStringLiteral("小明"));

    const Json written = profile.toMap();
    EXPECT_EQ(written.at("uid"), 7);
    EXPECT_EQ(written.at("nickname"), "小明");
    EXPECT_FALSE(written.contains("userId"));
    EXPECT_FALSE(written.contains("nickName"));
    // Compares the whole record after a trip through text, so a field that is written but not read
    // back would show.
    EXPECT_EQ(UserResponseProfile::fromJson(profile.toJson()), profile);

    // "userId" is an unknown key: the required id is then missing.
    Json byUserId = Json::parse(profileJson);
    byUserId.erase("uid");
    byUserId["userId"] = 7;
    try {
        UserResponseProfile::fromMap(byUserId);
        // FAIL records the failure and returns; it throws nothing, so the catch below cannot
        // swallow it.
        FAIL() << "read a profile without uid";
    } catch (const DeserializationError& e) {
        // The message names the field "userId", not the key "uid" that was missing from the JSON.
        EXPECT_STREQ(e.what(), "Deserializing to 'UserResponseProfile' failed due to: Tried to construct class "
                               "\"UserResponseProfile\" with null for non-nullable field \"userId\".");
    }

    // The wrong spelling of an optional key is no error: it is ignored and the nickname reads as
    // empty.
    Json camelName = Json::parse(profileJson);
    camelName.erase("nickname");
    camelName["nickName"] = "小明";
    EXPECT_FALSE(UserResponseProfile::fromMap(camelName).nickname().has_value());
}

TEST(UserResponseProfile, EveryRequiredFieldFailsTheReadWhenMissing) {
    for (const char* key : {"uid", "type", "forbidTalk", "follow", "followerCount", "fansCount", "momentCount",
                            "inBlacklist"}) {
        // Parsed anew on each pass, so exactly one key is missing at a time and a failure can be
        // pinned on it.
        Json json = Json::parse(profileJson);
        json.erase(key);
        EXPECT_THROW(UserResponseProfile::fromMap(json), DeserializationError) << key;
    }
}

TEST(UserResponseLogin, TokenIsOptionalAndNeverPrinted) {
    const auto login = UserResponseLoginByPhone::fromJson(
        R"({"userId":3,"token":"tok-SECRET-123","hasBindPassword":true,"loginTimestamp":99,"type":0})");
    EXPECT_EQ(login.token(), QStringLiteral("tok-SECRET-123"));
    const QString text = login.toString();
    EXPECT_FALSE(text.contains(QStringLiteral("tok-SECRET-123"))) << text.toStdString();
    // The field still appears in the text with its value masked; only the value is withheld.
    EXPECT_TRUE(text.contains(QStringLiteral("token=******"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("userId=3"))) << text.toStdString();
    // The token still travels: the user controller takes it from the map.
    EXPECT_EQ(login.toMap().at("token"), "tok-SECRET-123");

    // The map of one login record is accepted by the other, which shows that they share their
    // keys. Masking has to hold for both.
    const auto password = UserResponseLoginByPassword::fromMap(login.toMap());
    EXPECT_FALSE(password.toString().contains(QStringLiteral("tok-SECRET-123")));

    const auto withoutToken =
        UserResponseLoginByPassword::fromJson(R"({"userId":3,"hasBindPassword":false,"loginTimestamp":1,"type":0})");
    EXPECT_FALSE(withoutToken.token().has_value());
    // An absent token is left out of the text, not written as null. The comparison is exact, so
    // the key order counts as well.
    EXPECT_EQ(withoutToken.toJson(),
              QStringLiteral(R"({"userId":3,"hasBindPassword":false,"loginTimestamp":1,"type":0})"));
}

TEST(UserResponseLogin, RequiredFieldsAndTypeIdentity) {
    const Json full = Json::parse(R"({"userId":3,"hasBindPassword":true,"loginTimestamp":99,"type":0})");
    for (const char* key : {"userId", "hasBindPassword", "loginTimestamp", "type"}) {
        Json json = full;
        json.erase(key);
        EXPECT_THROW(UserResponseLoginByPhone::fromMap(json), DeserializationError) << key;
    }
    // Same fields, different records: the serializers tell them apart by wire name.
    EXPECT_EQ(UserResponseLoginByPhone::serializer().wireName(), QStringLiteral("UserResponseLoginByPhone"));
    EXPECT_EQ(UserResponseLoginByPassword::serializer().wireName(), QStringLiteral("UserResponseLoginByPassword"));
    // Compares the maps, since the two records are different types.
    EXPECT_EQ(UserResponseLoginByPhone::fromMap(full).toMap(), UserResponseLoginByPassword::fromMap(full).toMap());
}

TEST(UserResponseInvite, CodeIsRequiredAndInfoReadsEmpty) {
    EXPECT_EQ(UserResponseInviteCode::fromJson(R"({"inviteCode":"AB12"})").inviteCode(), QStringLiteral("AB12"));
    EXPECT_THROW(UserResponseInviteCode::fromJson("{}"), DeserializationError);
    // Nothing is required here, so an empty object gives the default record, and its empty fields
    // are left out again when written.
    const auto info = UserResponseInviteInfo::fromJson("{}");
    EXPECT_EQ(info, UserResponseInviteInfo());
    EXPECT_EQ(info.toJson(), QStringLiteral("{}"));
}

}  // namespace
