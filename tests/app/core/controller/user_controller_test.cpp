// The signed-in user: restoring the stored profile (also a malformed one), signing in against the
// loopback server, the token kept out of the stored map, fetching and editing the profile, signing
// out, and the bus reactions (device token, the expired-login code signing out once).

#include "app/core/controller/user_controller.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/network_api/user/user_api.h"
#include "app/generated/l10n.h"
#include "common/ui/toast/error_report.h"
#include "common/utils/http/device_token.h"
#include "common/utils/http/x_http.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/storage/preference_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/fake_clock.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace api_test;

namespace {

// Runs the event loop until `done` holds (10 s at most), then delivers what is still queued (the bus
// delivers its messages as posted events).
void settleUntil(const std::function<bool()>& done) {
    // The cap runs on real time, because the fake clock moves only when a test advances it. A
    // timeout is no failure here: the function just returns, so a caller that needs the condition
    // has to assert it afterwards.
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000) {
        // Each pass handles events for at most 10 ms, so that `done` and the cap are looked at
        // often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One delivered message may post the next, so several rounds are run. When `done` holds from
    // the start these rounds are all that happens, and tests use that to show that a message had
    // no effect.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QVariantMap storedMap(const Json& json) {
    return looseValueFromJson(json).toMap();
}

// Each test runs against its own temporary preferences, fake credentials and fake server. The
// constructor makes no controller: a test first stores what it wants restored, then calls make()
// or restart(), since a controller reads the stored profile while it is being constructed.
class UserControllerTest : public ::testing::Test {
protected:
    // The members exist before this body runs, so `dir` is there for the preferences to open in.
    UserControllerTest() {
        LocaleMessages::setup(QStringLiteral("zh"));
        S::load(QLocale(QLocale::Chinese, QLocale::China));
        world.signOut();
        EXPECT_TRUE(dir.isValid());
        openPreferences();
    }
    // The controller goes first, as in restart(), so that it never outlives the open preferences.
    ~UserControllerTest() override {
        controller.reset();
        SharedPreferenceUtils::close();
    }

    // Every call opens the same directory, which is what lets restart() find the data saved before
    // it.
    void openPreferences() { runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false})); }
    // A restart: the preferences read again from disk and the credential store, a new controller.
    UserController& restart() {
        // The order matters: the old controller is gone before its store closes, and the new one
        // is made only once the store is open again. A reference returned by an earlier make() or
        // restart() dangles from here on.
        controller.reset();
        SharedPreferenceUtils::close();
        openPreferences();
        return make();
    }
    // The returned reference holds until the next make() or restart(). Called while a controller
    // exists, this builds the new one before the old one is destroyed.
    UserController& make() {
        controller = std::make_unique<UserController>();
        return *controller;
    }
    // Writes the profile without any controller knowing, so its effect shows only after restart().
    void store(const Json& map) { runTask(SharedPreferenceUtils::saveUserProfileJson(storedMap(map))); }
    // The stored profile's text as it is on disk.
    Json storedText() const {
        // Reads the raw entry instead of asking the controller, because the controller's profile
        // has its token joined in again after a restart while the saved text keeps it empty.
        // Without an entry the result is a null Json.
        const auto entry = SharedPreferenceUtils::store()->entry(SharedPreferenceUtils::kKeyUserProfileJson);
        return entry ? Json::parse(entry->value.toString().toStdString()) : Json();
    }
    std::vector<RecordedRequest> requestsTo(const std::string& path) { return world.requestsTo(path); }
    // Needs a controller from make() first. The result tells only whether the sign-in succeeded; a
    // test that looks at the refusal itself calls loginByPhone directly.
    bool signInByPhone() {
        return runTask(controller->loginByPhone(q(kAlicePhone), q(kSmsCode))).has_value();
    }
    std::vector<QString> toastTexts() const { return world.toasts->texts(); }

    // Members are built from top to bottom and destroyed in reverse, so the clock and the log
    // capture are in place before the server world and outlast everything below them.
    FakeClock clock;
    CapturedLog log;
    ApiWorld world;
    QTemporaryDir dir;
    // Keeps tokens in memory, away from the system's credential store. It belongs to the fixture
    // and not to the controller, so secrets survive restart().
    ScopedService<CredentialStore> credentials{std::make_shared<FakeCredentialStore>()};
    ScopedService<DeviceToken> noDeviceToken{std::shared_ptr<DeviceToken>()};
    // The controllers' profiles leave the registry with the test.
    ScopedService<UserProfileBase> profileBaseScope{std::shared_ptr<UserProfileBase>()};
    ScopedService<UserProfile> profileScope{std::shared_ptr<UserProfile>()};
    std::unique_ptr<UserController> controller;
};

// The same twelve keys that a real sign-in saves. `token` and `logined` are separate arguments so
// that a row can hold a contradiction, such as a good token with a stored false.
Json signedInMap(qint64 userId, const std::string& token, bool logined) {
    return Json{{"userId", userId},       {"token", token},       {"hasBindPassword", true},
                {"forbidTalk", false},    {"loginTimestamp", 1700000000000LL}, {"addTime", 1600000000000LL},
                {"type", 0},              {"nickName", "Alice"},  {"isLogined", logined},
                {"notDisturbStart", "22:00"}, {"notDisturbEnd", "07:00"}, {"phone", "13800000001"}};
}

}  // namespace

// A session is restored only when three things agree: isLogined is stored as true, the token is
// not empty and loginTimestamp is not 0. Each of the middle rows breaks exactly one of them.
TEST_F(UserControllerTest, StoredProfileRestoresBySignInRules) {
    struct Row {
        const char* name;
        Json map;
        bool logined;
        // The two ids differ on purpose. For a signed-out user the controller answers 0, while the
        // profile below it still holds the stored 1007.
        qint64 controllerUserId;
        qint64 profileUserId;
    };
    Json noToken = signedInMap(1007, "", true);
    Json noStamp = signedInMap(1007, "tok-1007", true);
    noStamp["loginTimestamp"] = 0;
    const Row rows[] = {
        {"complete session", signedInMap(1007, "tok-1007", true), true, 1007, 1007},
        {"stored false keeps the user signed out", signedInMap(1007, "tok-1007", false), false, 0, 1007},
        {"empty token", noToken, false, 0, 1007},
        {"no sign-in time stamp", noStamp, false, 0, 1007},
        {"nothing stored", Json::object(), false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row overwrites the profile of the row before, so the rows do not build on each
        // other.
        store(row.map);
        UserController& user = restart();
        EXPECT_EQ(user.isLogined(), row.logined);
        EXPECT_EQ(user.userId(), row.controllerUserId);
        EXPECT_EQ(user.profile().userId.value(), row.profileUserId);
        EXPECT_EQ(user.userToken().has_value(), row.logined);
        EXPECT_EQ(user.nickName(), row.logined ? QStringLiteral("Alice") : QString());
        // Restoring neither fetches, nor saves, nor counts as a sign-in of this run.
        EXPECT_FALSE(user.profileLoaded());
        EXPECT_FALSE(user.loginTime().has_value());
        // Data counts as expired until a sign-in happens in this run, even for a complete restored
        // session.
        EXPECT_TRUE(user.isLocalDataExpired());
        EXPECT_FALSE(user.maxAccountSize().has_value());
        // Each new controller puts its own profile into the registry, so code that looks up the
        // base type reaches the current user and not the one of the previous row.
        EXPECT_EQ(ServiceRegistry::instance().find<UserProfileBase>(), &user.profile());
    }
    // Checked once after the loop, so it covers the restarts of all rows.
    EXPECT_TRUE(world.apiRequests().empty());
}

TEST_F(UserControllerTest, MalformedStoredProfileSignsOutWithoutCrashing) {
    // Starts from a complete session, so that the sign-out below can come only from the four
    // values broken here.
    Json map = signedInMap(1007, "tok-1007", true);
    map["userId"] = "abc";
    map["hasBindPassword"] = Json::object({{"x", 1}});
    map["nickName"] = Json::array({1, 2});
    map["addTime"] = "soon";
    store(map);
    // A pointer, because a reference could not be bound inside the macro and used after it.
    UserController* user = nullptr;
    ASSERT_NO_THROW(user = &restart());
    EXPECT_FALSE(user->isLogined());
    EXPECT_EQ(user->userId(), 0);
    // Unlike the signed-out rows of the test above, the profile's own id is 0 too, since "abc"
    // gives no number to keep.
    EXPECT_EQ(user->profile().userId.value(), 0);
    EXPECT_FALSE(user->profile().hasBindPassword.value());
    EXPECT_EQ(user->profile().nickName.value(), QString());
    EXPECT_FALSE(user->profile().addTime.value().has_value());
    // What converts still applies; each value left out says so, without the value.
    EXPECT_EQ(user->profile().notDisturbStart.value(), QStringLiteral("22:00"));
    // The quotation marks are part of the search: the log has to name the key itself, and a line
    // that merely contains the word would not do.
    for (const char* key : {"\"userId\"", "\"hasBindPassword\"", "\"nickName\"", "\"addTime\""}) {
        EXPECT_FALSE(log.linesWith(key).isEmpty()) << key;
    }
    // The rejected value and the token that came with it both stay out of the log.
    EXPECT_TRUE(log.linesWith("abc").isEmpty());
    EXPECT_TRUE(log.linesWith("tok-1007").isEmpty());

    // Numbers and flags that arrive as texts are read leniently.
    UserProfile profile;
    // Applied to a bare profile with no controller, so this shows the conversion alone: "1007"
    // becomes the number 1007 and "true" the flag.
    profile.applyMap(storedMap(Json{{"userId", "1007"}, {"token", "t"}, {"loginTimestamp", "17"}, {"isLogined", "true"}}));
    EXPECT_EQ(profile.userId.value(), 1007);
    EXPECT_TRUE(profile.isLogined.value());
}

TEST_F(UserControllerTest, ApplyingAMapFollowsTheDefaultsRules) {
    UserController& user = make();
    // Gives a signed-in user to start from, so the partial maps below can show what they leave
    // alone.
    user.updateUserProfileFromMap(signedInMap(1007, "tok", true), false);
    // Whole days since registration, rounded up.
    const qint64 now = clock.now().toMSecsSinceEpoch();
    // 36 hours are 1.5 days and give "2"; exactly 24 hours give "1", not "2"; registration at this
    // moment gives "0". A time two days ahead has no sensible count and gives "-". `now` comes
    // from the fake clock, so no time passes between taking it and the check.
    for (const auto& [ago, days] : {std::pair{qint64(36) * 3600000, "2"}, std::pair{qint64(86400000), "1"},
                                    std::pair{qint64(0), "0"}, std::pair{qint64(-172800000), "-"}}) {
        user.updateUserProfileFromMap(Json{{"addTime", now - ago}}, false);
        EXPECT_EQ(user.registerDays(), QString::fromLatin1(days)) << ago;
    }

    // Absent keys change nothing; empty values give the defaults; addTime 0 becomes -1.
    user.updateUserProfileFromMap(Json{{"notDisturbEnd", ""}, {"addTime", 0}, {"maxAccountSize", 5}}, false);
    // The start was not in the map and keeps its 22:00, while the end came as an empty text and
    // falls from 07:00 to the default 06:00.
    EXPECT_EQ(user.profile().notDisturbStart.value(), QStringLiteral("22:00"));
    EXPECT_EQ(user.profile().notDisturbEnd.value(), QStringLiteral("06:00"));
    EXPECT_EQ(user.profile().addTime.value(), std::optional<qint64>(-1));
    // The -1 stands for an unknown registration time, so the count of days is "-" and not a huge
    // number.
    EXPECT_EQ(user.registerDays(), QStringLiteral("-"));
    EXPECT_EQ(user.maxAccountSize(), std::optional<qint64>(5));
    EXPECT_TRUE(user.isLogined());

    // The server's profile names the user "uid" and "nickname": neither id nor name changes.
    user.updateUserProfileFromMap(Json{{"uid", 2000}, {"nickname", "Other"}, {"type", 99}, {"icon", "http://x/a.png"}},
                                  false);
    // Were "uid" read as the id, a profile answer could turn the signed-in user 1007 into 2000.
    EXPECT_EQ(user.profile().userId.value(), 1007);
    EXPECT_EQ(user.nickName(), QStringLiteral("Alice"));
    // Type 99 makes the super administrator; the map at the start had type 0.
    EXPECT_TRUE(user.isSuperAdministrator());
    EXPECT_EQ(user.profile().icon.value(), QStringLiteral("http://x/a.png"));
    // Empty again after this map, though the one before gave 5.
    EXPECT_FALSE(user.maxAccountSize().has_value());
    // The cover is still a bundled asset here, although an icon address has just been applied.
    EXPECT_TRUE(std::holds_alternative<AssetImageSource>(user.getUserCoverImageProvider()));
}

TEST_F(UserControllerTest, SignInByCodeStoresTheMapWithoutTheTokenAndANewControllerRestoresIt) {
    UserController& user = make();
    ASSERT_TRUE(signInByPhone());
    EXPECT_TRUE(user.isLogined());
    EXPECT_EQ(user.userId(), world.alice);
    // The controller shows nothing; the sign-in page tells the success.
    EXPECT_TRUE(world.toasts->shown.empty());
    EXPECT_FALSE(user.isLocalDataExpired());
    // Stops one second short of the lifetime. The next second reaches it exactly, and the data
    // counts as expired at that very moment, not one step later. The cast comes before the
    // multiplication so that the milliseconds are computed in 64 bits.
    clock.advance(qint64(UserController::kLocalDataLifetimeSeconds) * 1000 - 1000);
    EXPECT_FALSE(user.isLocalDataExpired());
    clock.advance(1000);
    EXPECT_TRUE(user.isLocalDataExpired());

    const auto sent = requestsTo("/user/login/by_phone");
    ASSERT_EQ(sent.size(), 1u);
    // Without an invite code the key is still sent, with null as its value.
    detail::checkBody(sent[0], Json{{"phoneNumber", kAlicePhone}, {"validateCode", kSmsCode}, {"inviteCode", nullptr}});

    // Taken before the restart, as the restored token is compared with it and `user` is no longer
    // valid then.
    const QString token = user.userToken().value_or(QString());
    ASSERT_FALSE(token.isEmpty());
    const Json stored = storedText();
    std::vector<std::string> keys;
    for (const auto& item : stored.items()) {
        keys.push_back(item.key());
    }
    // Comparing vectors checks the order of the keys as well as their names, so adding, dropping
    // or moving a key in the saved map fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "token", "hasBindPassword", "forbidTalk", "loginTimestamp",
                                              "addTime", "type", "nickName", "isLogined", "notDisturbStart",
                                              "notDisturbEnd", "phone"}));
    // The text holds an empty token while the real one lies in the credential store, checked
    // below. A restart has to join the two, or the session would be restored as signed out.
    EXPECT_EQ(stored["token"], "");
    EXPECT_EQ(stored["userId"], world.alice);
    EXPECT_EQ(stored["isLogined"], true);
    // The cast holds because the fixture registered this very type.
    const auto* fake = static_cast<FakeCredentialStore*>(credentials.get());
    EXPECT_TRUE(fake->secrets.values().contains(token));

    UserController& again = restart();
    EXPECT_TRUE(again.isLogined());
    EXPECT_EQ(again.userId(), world.alice);
    EXPECT_EQ(again.userToken(), token);
    // The restored session is one the server accepts.
    auto fetched = runTask(again.getUserProfileAsync(false));
    EXPECT_TRUE(again.profileLoaded());
    ASSERT_TRUE(fetched.has_value());
    // The answer points at the controller's own profile, not at a copy, so a holder of it sees
    // later changes.
    EXPECT_EQ(fetched.value().get(), &again.profile());

    // Besides the token and the code, the phone must not appear in its long form with 86 in front
    // either.
    for (const std::string& secret : {token.toStdString(), kSmsCode, std::string("8613800000001")}) {
        EXPECT_TRUE(log.linesWith(secret).isEmpty()) << secret;
    }
}

TEST_F(UserControllerTest, SignInByPasswordSendsTheDigestAndRefusalsShowTheServersMessage) {
    UserController& user = make();
    // Refusals come back with the server's answer, which the sign-in page shows with its code.
    const UserResult<> byCode = runTask(user.loginByPhone(q(kAlicePhone), QStringLiteral("0000")));
    ASSERT_FALSE(byCode.has_value());
    EXPECT_EQ(byCode.error().reason(), UserError::requestFailed);
    EXPECT_TRUE(world.toasts->shown.empty());
    ErrorReport::showWithCode(byCode.error());
    EXPECT_FALSE(user.isLogined());
    EXPECT_EQ(world.toasts->shown.back().kind, ToastKind::error);
    // Only the end is compared, because the error's code is shown in front of the message.
    EXPECT_TRUE(toastTexts().back().endsWith(QStringLiteral("验证码错误"))) << toastTexts().back().toStdString();
    EXPECT_FALSE(user.loginTime().has_value());

    const UserResult<> byPassword = runTask(user.loginByPassword(q(kAlicePhone), QStringLiteral("wrong-one")));
    ASSERT_FALSE(byPassword.has_value());
    ErrorReport::showWithCode(byPassword.error());
    EXPECT_TRUE(toastTexts().back().endsWith(QStringLiteral("手机号或密码错误")));

    ASSERT_TRUE(runTask(user.loginByPassword(q(kAlicePhone), QStringLiteral("123456"))));
    EXPECT_TRUE(user.isLogined());
    EXPECT_TRUE(user.profile().hasBindPassword.value());
    const auto sent = requestsTo("/user/login/by_password");
    // The refused attempt also reached the server, so the successful one is the second request, at
    // index 1.
    ASSERT_EQ(sent.size(), 2u);
    // The typed 123456 never leaves as plain text; the body carries its digest.
    detail::checkBody(sent[1], Json{{"phoneNumber", kAlicePhone}, {"password", "e14fcd72fc01736928c70c08a0328de5"}});
    EXPECT_TRUE(log.linesWith("123456").isEmpty());
    EXPECT_TRUE(log.linesWith("wrong-one").isEmpty());
}

// Only a successful SMS-code sign-in forgets the device authentication; a password sign-in and a
// refused code keep it.
TEST_F(UserControllerTest, OnlyTheCodeSignInForgetsTheDeviceAuthentication) {
    UserController& user = make();
    // Set by hand, so that each of the three sign-ins below can be seen to keep or clear it.
    deviceAuthenticateResult().set(true);
    ASSERT_FALSE(runTask(user.loginByPhone(q(kAlicePhone), QStringLiteral("0000"))));
    EXPECT_EQ(deviceAuthenticateResult().value(), std::optional<bool>(true));
    ASSERT_TRUE(runTask(user.loginByPassword(q(kAlicePhone), QStringLiteral("123456"))));
    EXPECT_EQ(deviceAuthenticateResult().value(), std::optional<bool>(true));
    ASSERT_TRUE(runTask(user.loginByPhone(q(kAlicePhone), q(kSmsCode))));
    // Forgotten means no value at all, which differs from a stored false.
    EXPECT_EQ(deviceAuthenticateResult().value(), std::nullopt);
}

TEST_F(UserControllerTest, ProfileFetchOnceUnlessForcedAndEditsSendAllFourValues) {
    UserController& user = make();
    // Signed out: nothing is asked; the stored profile is the answer.
    EXPECT_TRUE(runTask(user.getUserProfileAsync(true)).has_value());
    EXPECT_TRUE(requestsTo("/user/profile/get").empty());

    ASSERT_TRUE(signInByPhone());
    // Two unforced fetches make one request, because the second is answered from the loaded
    // profile. Only the forced one below raises the count to 2.
    EXPECT_TRUE(runTask(user.getUserProfileAsync(false)).has_value());
    EXPECT_TRUE(runTask(user.getUserProfileAsync(false)).has_value());
    EXPECT_EQ(requestsTo("/user/profile/get").size(), 1u);
    EXPECT_TRUE(runTask(user.getUserProfileAsync(true)).has_value());
    EXPECT_EQ(requestsTo("/user/profile/get").size(), 2u);
    EXPECT_TRUE(user.profileLoaded());

    // Unchanged quiet hours: no request.
    const QString start = user.profile().notDisturbStart.value();
    const QString end = user.profile().notDisturbEnd.value();
    // False means here that nothing was sent, so a caller cannot take it for a server refusal.
    EXPECT_FALSE(runTask(user.editNoAlertTimeRange(start, end)));
    EXPECT_TRUE(requestsTo("/user/profile/edit").empty());

    std::vector<qint64> changed;
    auto subscription = eventBus().onMessage<XEvent::userProfileChanged>(
        nullptr, [&](const EventMessage<qint64>& m) { changed.push_back(m.data); });
    ASSERT_TRUE(runTask(user.changeNickName(QStringLiteral("小王"))));
    EXPECT_TRUE(runTask(user.editNoAlertTimeRange(QStringLiteral("23:00"), QStringLiteral("07:30"))));
    const auto edits = requestsTo("/user/profile/edit");
    ASSERT_EQ(edits.size(), 2u);
    // Each edit sends the complete set of values, so one that left a field out could not be told
    // from one that clears it. The second body carries the new name, which shows that the first
    // edit had already changed the local profile.
    detail::checkBody(edits[0], Json{{"uid", world.alice},
                                     {"nickName", "小王"},
                                     {"summary", user.profile().summary.value().toStdString()},
                                     {"notDisturbStart", start.toStdString()},
                                     {"notDisturbEnd", end.toStdString()}});
    detail::checkBody(edits[1], Json{{"uid", world.alice},
                                     {"nickName", "小王"},
                                     {"summary", user.profile().summary.value().toStdString()},
                                     {"notDisturbStart", "23:00"},
                                     {"notDisturbEnd", "07:30"}});
    EXPECT_EQ(user.nickName(), QStringLiteral("小王"));
    QCoreApplication::processEvents();
    // Two edits give one message: the name change announces itself, the change of quiet hours does
    // not.
    EXPECT_EQ(changed, std::vector<qint64>{world.alice});
    // The handler writes to a local vector, so it has to be detached before the test returns.
    subscription.cancel();
}

// Signing out is local first: it never waits for the server, which is told with the token the request
// started with, and whose refusal is only logged, never shown.
TEST_F(UserControllerTest, SignOutKeepsTheIdAndClearsTheSessionWithoutWaitingForTheServer) {
    UserController& user = make();
    ASSERT_TRUE(signInByPhone());
    // Kept now because signing out clears it, and the request's header is compared with it later.
    const QString token = user.profile().token.value();
    // Fetched while signed in, so that the same ledger can be asked again afterwards and only the
    // user has changed.
    const auto ledger = runTask(FamilyApi().detail(world.home));
    ASSERT_TRUE(ledger.data());
    EXPECT_EQ(FamilyResponseDetailExtenstion::myMemberId(*ledger.data()), world.aliceMember);
    EXPECT_TRUE(FamilyResponseDetailExtenstion::userIsAdmin(*ledger.data()));
    // The server both refuses and answers three seconds late. A sign-out that waited for it would
    // not be ready before the log line that the answer causes.
    world.server.failWithEnvelope("/user/logout", 500, "busy");
    world.server.delayAnswers("/user/logout", std::chrono::milliseconds(3000));
    world.toasts->shown.clear();
    auto signOut = user.logout();
    settleUntil([&] { return signOut.isReady(); });
    ASSERT_TRUE(signOut.isReady());
    // The task is finished and no answer has been logged yet, which proves that it did not wait.
    EXPECT_TRUE(log.linesWith("logout: ").isEmpty());
    // The late answer fits well within the ten seconds that settleUntil allows.
    settleUntil([&] { return !log.linesWith("logout: false").isEmpty(); });
    EXPECT_EQ(log.linesWith("logout: false").size(), 1);
    EXPECT_TRUE(toastTexts().empty());
    const auto told = requestsTo("/user/logout");
    ASSERT_EQ(told.size(), 1u);
    // The request carries the old token although the profile has dropped it by now.
    EXPECT_EQ(told[0].header("token"), token.toStdString());
    EXPECT_FALSE(user.isLogined());
    EXPECT_FALSE(user.loginTime().has_value());
    EXPECT_EQ(user.profile().userId.value(), world.alice);
    // In memory the registration time has no value; in the saved map the same state is written as
    // -1.
    EXPECT_FALSE(user.profile().addTime.value().has_value());
    const Json stored = storedText();
    EXPECT_EQ(stored["userId"], world.alice);
    EXPECT_EQ(stored["isLogined"], false);
    EXPECT_EQ(stored["token"], "");
    EXPECT_EQ(stored["addTime"], -1);
    // The secret has to go too, otherwise the token would outlast the session in the credential
    // store.
    EXPECT_TRUE(static_cast<FakeCredentialStore*>(credentials.get())->secrets.isEmpty());
    // The id the profile keeps is nobody's to answer for: no ledger has a member of the signed-in
    // user now, and nobody administers one.
    EXPECT_EQ(UserProfileBase::currentUserId(), 0);
    EXPECT_EQ(FamilyResponseDetailExtenstion::myMemberId(*ledger.data()), 0);
    EXPECT_FALSE(FamilyResponseDetailExtenstion::userIsAdmin(*ledger.data()));
    // A changed copy of the ledger; the fetched one stays as it was. With this setting inviting
    // needs a role in the ledger, which nobody has while signed out.
    const FamilyResponseDetail onlyManagersInvite = ledger.data()->rebuild([](auto& b) { b.creatorInvite() = 1; });
    EXPECT_FALSE(FamilyResponseDetailExtenstion::iCanInvite(onlyManagersInvite));
    EXPECT_FALSE(restart().isLogined());
}

// A call the server refuses for an expired sign-in signs the user out once, whoever made it: calls
// whose screens report them, the quiet profile fetch, an API call nobody reports, an expired-token
// message under another code. The sign-out is announced with its reason for the shell to follow.
TEST_F(UserControllerTest, AnExpiredSignInSignsOutOnceWhicheverCallMetIt) {
    UserController& user = make();
    // The reaction to error codes on the bus starts here. The tests that depend on bus messages
    // call it themselves, since make() does not.
    user.onInit();
    QList<SignOutReason> announced;
    QObject::connect(&user, &UserController::signedOut, &user, [&](SignOutReason why) { announced.append(why); });

    struct Case {
        const char* name;
        std::function<void()> refuse;
        std::function<void()> call;
    };
    // Makes one path answer with code 10005. The path is refused until clearFailures(), so
    // repeated calls meet it as well.
    auto expired = [this](const char* path) { world.server.failWithEnvelope(path, 10005, "token expired"); };
    const Case cases[] = {
        {"three reported calls at once, and the sign-out's own call",
         [&] {
             expired("/user/profile/edit");
             // Signing out calls the server too, and that call is refused with the same code. It
             // must not start a second sign-out.
             expired("/user/logout");
         },
         [&] {
             // All three tasks are created before the first is awaited, so several refusals can
             // arrive for one session.
             auto a = ErrorReport::reported(user.changeNickName(QStringLiteral("a")));
             auto b = ErrorReport::reported(user.changeSummary(QStringLiteral("b")));
             auto c = ErrorReport::reported(user.editNoAlertTimeRange(QStringLiteral("01:00"), QStringLiteral("02:00")));
             EXPECT_FALSE(runTask(std::move(a)));
             EXPECT_FALSE(runTask(std::move(b)));
             EXPECT_FALSE(runTask(std::move(c)));
         }},
        {"the profile fetch, quiet", [&] { expired("/user/profile/get"); },
         [&] { EXPECT_FALSE(runTask(user.getUserProfileAsync(true)).has_value()); }},
        {"an API call nobody reports", [&] { expired("/user/profile/get"); },
         [&] { EXPECT_TRUE(runTask(UserApi().userProfileGet()).testErrorCode(QStringLiteral("10005"))); }},
        {"the expired-token text under another code",
         [&] { world.server.failWithEnvelope("/user/profile/get", 500, "JWT String argument cannot be null or empty"); },
         [&] { EXPECT_FALSE(runTask(UserApi().userProfileGet()).status()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before the sign-in, so that no refusal from the previous case meets it. The new
        // refusal is set only after the sign-in for the same reason.
        world.server.clearFailures();
        ASSERT_TRUE(signInByPhone());
        announced.clear();
        c.refuse();
        c.call();
        settleUntil([&] { return !announced.isEmpty(); });
        // Comparing the whole list demands exactly one announcement. settleUntil stops waiting at
        // the first, but its closing rounds leave a second one time to show up.
        EXPECT_EQ(announced, QList<SignOutReason>{SignOutReason::sessionExpired});
        EXPECT_FALSE(user.isLogined());
        EXPECT_FALSE(storedText()["isLogined"].get<bool>());
    }

    // Other codes sign nobody out.
    world.server.clearFailures();
    ASSERT_TRUE(signInByPhone());
    announced.clear();
    // The same kind of refusal with another code, on a path that did end the session in the first
    // case.
    world.server.failWithEnvelope("/user/profile/edit", 40099, "不行");
    EXPECT_FALSE(runTask(ErrorReport::reported(user.changeNickName(QStringLiteral("c")))));
    settleUntil([] { return true; });
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_TRUE(user.isLogined());
}

// The answer to a call of an earlier sign-in ends nothing of the present one.
TEST_F(UserControllerTest, AnExpiredAnswerForAnEarlierSignInEndsNothing) {
    UserController& user = make();
    user.onInit();
    int announced = 0;
    QObject::connect(&user, &UserController::signedOut, &user, [&] { ++announced; });
    ASSERT_TRUE(signInByPhone());
    const QString present = user.profile().token.value();
    // Fires the message that a refused call would cause, with a freely chosen token as the third
    // field. No server is needed, and answers can be made to look late.
    const auto expired = [](const QString& token) {
        eventBus().fireMessage<XEvent::httpErrorCode>(HttpErrorCode{QStringLiteral("10005"), QString(), token});
    };
    // Neither a different token nor an empty one matches the present session, so both are ignored.
    // Without that comparison a slow answer from an earlier session would sign out somebody who
    // has just signed in again.
    expired(present + QStringLiteral("-earlier"));
    expired(QString());
    settleUntil([] { return true; });
    EXPECT_EQ(announced, 0);
    EXPECT_TRUE(user.isLogined());

    expired(present);
    settleUntil([&] { return announced > 0; });
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(user.isLogined());
    // Signed out already: a late answer of the same sign-in signs out nobody again.
    expired(present);
    settleUntil([] { return true; });
    EXPECT_EQ(announced, 1);
}

TEST_F(UserControllerTest, DeviceTokenGoesIntoEveryRequestAndTheServerIsTold) {
    UserController& user = make();
    ASSERT_TRUE(signInByPhone());
    user.onInit();
    // Drops the sign-in's own requests, so that the fetches found below were caused by the device
    // token.
    world.server.http().clearRequests();
    eventBus().fireMessage<XEvent::pushDeviceTokenReplay>(QStringLiteral("device-abc"));
    // The wait can end this way because the arriving device token makes the controller fetch the
    // profile.
    settleUntil([&] { return user.profileLoaded(); });
    EXPECT_EQ(XHttp::deviceToken(), QStringLiteral("device-abc"));
    const auto fetches = requestsTo("/user/profile/get");
    ASSERT_FALSE(fetches.empty());
    // The token travels in the request body, and the newest fetch is the one looked at.
    EXPECT_EQ(fetches.back().json().value("deviceToken", std::string()), "device-abc");
    user.onClose();
}
