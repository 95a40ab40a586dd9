// The user calls as the server receives them, and their answers read back.

#include "app/core/network_api/user/user_api.h"
#include "tests/app/core/network_api/api_call_fixture.h"

using namespace api_test;

namespace {

// The picture reached the server as it was picked: same bytes, not shrunk.
std::function<void(const ReceivedPart&)> unchangedPicture(const QByteArray& bytes) {
    // The bytes are captured by value, so the returned check carries its own copy and can run
    // after this function has returned.
    return [bytes](const ReceivedPart& part) {
        EXPECT_EQ(part.filename, "avatar.png");
        EXPECT_EQ(part.content, bytes.toStdString());
    };
}

}  // namespace

// Each case is a name, a call to run and the request expected from it. The expected request is
// itself a function of the world, because ids such as the user's or the ledger's are only known
// once a world exists.
TEST(UserApiTest, EveryCallSendsTheServersFormAndReadsItsAnswer) {
    const UserApi api;
    // Wider than any upload bound, to show the avatar is not shrunk.
    const QByteArray picture = pngBytes(1600, 400);
    // Cases capture `api` and `picture` by reference, so both are declared first and have to stay
    // alive until the cases have run at the end of the test.
    const std::vector<ApiCase> cases{
        {"loginByPhone",
         [&](ApiWorld& w) {
             auto r = runTask(api.loginByPhone(q(kAlicePhone), q(kSmsCode)));
             // The data is only read when the call succeeded. The response is returned either way,
             // so a failed call still reaches the runner.
             if (r.status()) {
                 EXPECT_EQ(r.data()->userId(), w.alice);
                 EXPECT_FALSE(r.data()->token().value_or(QString()).isEmpty());
             }
             return r;
         },
         [](const ApiWorld&) {
             // No invite code is passed in, yet the key is expected in the body as null; leaving
             // it out would be a different request.
             return post("/user/login/by_phone",
                         Json{{"phoneNumber", kAlicePhone}, {"validateCode", kSmsCode}, {"inviteCode", nullptr}});
         }},
        {"loginByPassword sends the MD5 of the password",
         [&](ApiWorld& w) {
             auto r = runTask(api.loginByPassword(q(kAlicePhone), q(kAlicePassword)));
             if (r.status()) {
                 EXPECT_EQ(r.data()->userId(), w.alice);
                 EXPECT_TRUE(r.data()->hasBindPassword());
             }
             return r;
         },
         [](const ApiWorld&) {
             // The digest is spelled out instead of built with md5Hex, so this case does not
             // depend on the helper. It is the same text the digest test below expects for
             // "123456".
             return post("/user/login/by_password",
                         Json{{"phoneNumber", kAlicePhone}, {"password", "e14fcd72fc01736928c70c08a0328de5"}});
         }},
        {"logout sends an empty object",
         [&](ApiWorld&) { return runTask(api.logout()); },
         [](const ApiWorld&) { return post("/user/logout", Json::object()); }},
        {"userProfileGet names the signed-in user",
         [&](ApiWorld& w) {
             auto r = runTask(api.userProfileGet());
             if (r.status()) {
                 EXPECT_EQ(r.data()->userId(), w.alice);
                 EXPECT_EQ(r.data()->nickname(), QStringLiteral("Alice"));
             }
             return r;
         },
         [](const ApiWorld& w) { return post("/user/profile/get", Json{{"uid", w.alice}}); }},
        {"userProfileEdit",
         [&](ApiWorld&) {
             // Nickname, summary and quiet start are given, the quiet end is not. All four keys
             // are expected in the body, the last one as null.
             return runTask(api.userProfileEdit(QStringLiteral("Alice W"), QStringLiteral("记账"),
                                                QStringLiteral("22:00"), std::nullopt));
         },
         [](const ApiWorld& w) {
             // The uid is not an argument of the call; it has to come from the signed-in user.
             return post("/user/profile/edit", Json{{"uid", w.alice},
                                                    {"nickName", "Alice W"},
                                                    {"summary", "记账"},
                                                    {"notDisturbStart", "22:00"},
                                                    {"notDisturbEnd", nullptr}});
         }},
        {"userProfileIcon",
         [&](ApiWorld&) {
             auto r = runTask(api.userProfileIcon(pickedFile(QStringLiteral("avatar.png"), picture)));
             if (r.status()) {
                 // Only the start of the address is compared, because what follows the colon is
                 // left open here.
                 EXPECT_TRUE(r.data()->startsWith(QStringLiteral("http://127.0.0.1:")));
             }
             return r;
         },
         [&](const ApiWorld&) { return form("/user/profile/icon", {file("file", unchangedPicture(picture))}); }},
        {"userProfileCoverImg",
         [&](ApiWorld&) {
             // The file keeps the name "avatar.png" although it is a cover, since unchangedPicture
             // checks for that name.
             auto r = runTask(api.userProfileCoverImg(pickedFile(QStringLiteral("avatar.png"), picture)));
             if (r.status()) {
                 EXPECT_FALSE(r.data()->isEmpty());
             }
             return r;
         },
         [&](const ApiWorld&) {
             // The cover travels in the part "coverImgFile", while the icon above uses "file". The
             // two names are not interchangeable.
             return form("/user/profile/coverimg", {file("coverImgFile", unchangedPicture(picture))});
         }},
        {"passwordReset",
         [&](ApiWorld& w) {
             auto r = runTask(api.passwordReset(q(kAlicePhone), q(kSmsCode), QStringLiteral("new-password")));
             if (r.status()) {
                 // The id is read from the raw answer. A missing "userId" reads as 0 and fails the
                 // comparison instead of throwing.
                 EXPECT_EQ(r.rawData().value("userId", 0), w.alice);
             }
             return r;
         },
         [](const ApiWorld&) {
             // The new password goes in as plain text and is expected as its digest, under the key
             // "password".
             return post("/user/password/reset", Json{{"phoneNumber", kAlicePhone},
                                                      {"validateCode", kSmsCode},
                                                      {"password", md5Hex("new-password")}});
         }},
        {"passwordRetrieve",
         [&](ApiWorld&) { return runTask(api.passwordRetrieve(q(kBobPhone), q(kSmsCode), QStringLiteral("new-password"))); },
         [](const ApiWorld&) {
             // The path ends in "find" although the method says retrieve; the path is what the
             // server matches on.
             return post("/user/password/find", Json{{"phoneNumber", kBobPhone},
                                                     {"validateCode", kSmsCode},
                                                     {"password", md5Hex("new-password")}});
         }},
        {"userUnregister",
         [&](ApiWorld&) { return runTask(api.userUnregister(q(kSmsCode))); },
         [](const ApiWorld&) { return post("/user/unregister", Json{{"validateCode", kSmsCode}}); }},
        {"userInviteCode puts the user first and the missing target as null",
         [&](ApiWorld& w) {
             auto r = runTask(api.userInviteCode(w.home, w.aliceMember, std::nullopt));
             if (r.status()) {
                 EXPECT_FALSE(r.data()->inviteCode().isEmpty());
             }
             return r;
         },
         [](const ApiWorld& w) {
             // The caller passes the ledger and the member only. "userId" is added from the
             // session, and the absent target stays in the body as null.
             return post("/user/inviteCode", Json{{"userId", w.alice},
                                                  {"familyId", w.home},
                                                  {"masterMemId", w.aliceMember},
                                                  {"targetMemId", nullptr}});
         }},
    };
    // Building the table sends nothing; the calls are made from here.
    runApiCases(cases);
}

TEST(UserApiTest, PasswordDigestIsLowerCaseHexOfTheUtf8Bytes) {
    // A fixed digest pins both the hash and its lower-case letters without using md5Hex.
    EXPECT_EQ(UserApi::passwordDigest(QStringLiteral("123456")), QStringLiteral("e14fcd72fc01736928c70c08a0328de5"));
    // Not Latin-1: the UTF-8 bytes are hashed.
    EXPECT_EQ(UserApi::passwordDigest(QStringLiteral("密码")), q(md5Hex("密码")));
}

// One UserApi serves the whole test while the session changes around it, so the id has to be
// looked up at each call and not kept from construction.
TEST(UserApiTest, CallsNamingTheUserSendOnlyTheSignedInId) {
    ApiWorld world;
    const UserApi api;

    // Another user signed in: the call names that user, never an id from elsewhere.
    world.signInAs(world.bob, world.bobToken);
    // A fatal check, because the next line takes the last recorded request and there may be none
    // if the call failed.
    ASSERT_TRUE(runTask(api.userProfileGet()).status());
    EXPECT_EQ(world.apiRequests().back().json().value("uid", 0), world.bob);

    // Nobody signed in: refused before anything is sent.
    world.signOut();
    // The profile read above was recorded too. Without clearing it, the check for no requests at
    // the end would fail.
    world.server.http().clearRequests();
    // The ledger and member ids are valid ones, so the refusal can only come from the missing
    // user.
    const auto profile = runTask(api.userProfileGet());
    const auto invite = runTask(api.userInviteCode(world.home, world.aliceMember, world.bobMember));
    const auto edit = runTask(api.userProfileEdit(QStringLiteral("x"), std::nullopt, std::nullopt, std::nullopt));
    // The three answers have different types; copying each into the common base lets one loop
    // check status and code.
    for (const ApiResponseBase& r : {ApiResponseBase(profile), ApiResponseBase(invite), ApiResponseBase(edit)}) {
        EXPECT_FALSE(r.status());
        EXPECT_EQ(r.code(), QStringLiteral("-1"));
    }
    EXPECT_TRUE(world.apiRequests().empty());
    EXPECT_TRUE(world.toasts->shown.empty());
}

TEST(UserApiTest, AFailedProfileReadIsAnsweredNeverShown) {
    ApiWorld world;
    const UserApi api;
    // The failure is set up before the call. Its code and text come back joined: 40099 and "不行"
    // read as "[40099]: 不行".
    world.server.failWithEnvelope("/user/profile/get", 40099, "不行");
    EXPECT_EQ(runTask(api.userProfileGet()).errorMessage(), QStringLiteral("[40099]: 不行"));
    EXPECT_TRUE(world.toasts->shown.empty());
}
