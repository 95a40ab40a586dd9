/*
 * Checks the static DeviceLocation against a fake source and connectivity defined here, with a
 * clock under the fixture's control. Starting hands the source an access key, the consent and a
 * fix handler; deliver() then calls that handler as a phone would, and the tests read the status,
 * the stored fix, the events and the answer of waitResult(). The shared static state makes a reset
 * around each test necessary, and a test must register its source before it starts anything. The
 * conversion of a fix to a LocationResult is tested separately, without the fixture.
 */
#include "app/utils/location/device_location.h"
#include "app/generated/l10n.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/event/x_event.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A phone's location service: fixes are delivered by the test.
class FakeLocationSource : public LocationSource {
public:
    // Registering this source is what turns the desktop into a supported platform for a test.
    bool isSupportedPlatform() const override { return true; }
    // Only records what it was given, so tests can tell a new set-up from a plain start and see
    // which key and consent arrived.
    void setUp(const QString& accessKey, bool privacyAgreed) override {
        ++setUps;
        lastKey = accessKey;
        lastConsent = privacyAgreed;
    }
    // Replaces the handler set before, so a fix reaches only the latest one.
    void setFixHandler(std::function<void(const LocationFix&)> h) override { handler = std::move(h); }
    // Awaits nothing, so the answer is there as soon as the coroutine has run; the count covers
    // refused starts as well.
    QCoro::Task<bool> start() override {
        ++starts;
        co_return startAnswer;
    }
    QCoro::Task<bool> stop() override {
        ++stops;
        co_return true;
    }
    // Notes the question before answering, which lets a test check the order of the lookups. A
    // permission without an entry counts as denied, so tests enter only what is granted.
    QCoro::Task<PermissionAnswer> permissionStatus(LocationPermission permission) override {
        queried.push_back(permission);
        const auto found = status.find(permission);
        co_return found == status.end() ? PermissionAnswer::denied : found->second;
    }
    // Gives the same answer whichever permission is asked for; the count shows how often the user
    // would have seen a prompt.
    QCoro::Task<PermissionAnswer> requestPermission(LocationPermission) override {
        ++requests;
        co_return requestAnswer;
    }
    void deliver(const LocationFix& fix) {
        // The handler is empty until the code under test has set one, and calling an empty
        // std::function throws. The assertion turns a delivery before the start into a readable
        // failure.
        ASSERT_TRUE(handler);
        handler(fix);
    }

    int setUps = 0;
    int starts = 0;
    int stops = 0;
    int requests = 0;
    QString lastKey;
    bool lastConsent = false;
    bool startAnswer = true;
    // Answers of permissionStatus(), set by the tests; kept apart from requestAnswer, which is
    // what the user would reply to a prompt.
    std::map<LocationPermission, PermissionAnswer> status;
    PermissionAnswer requestAnswer = PermissionAnswer::granted;
    // Grows with each lookup and is never cleared, so a check of the first lookups has to look at
    // its beginning.
    std::vector<LocationPermission> queried;
    std::function<void(const LocationFix&)> handler;
};

// Reports a network of the test's choosing: wifi unless kinds is replaced, and a list with only
// none for offline.
class Connectivity : public NetworkConnectivity {
public:
    // Returns a copy, so kinds stays in place for the next check.
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override { co_return QList<ConnectivityKind>(kinds); }
    QList<ConnectivityKind> kinds{ConnectivityKind::wifi};
};

const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0, 0));

// The place is the same in each fix unless a street is passed; only the time has to be given. It
// is written as text without fractions of a second.
LocationFix fixAt(const QDateTime& time, const QString& street = QStringLiteral("建国路")) {
    LocationFix fix;
    fix.latitude = 39.915;
    fix.longitude = 116.404;
    fix.city = QStringLiteral("北京市");
    fix.street = street;
    fix.streetNumber = QStringLiteral("88号");
    fix.time = time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return fix;
}

// One pass need not reach events that are queued while others are handled, so the loop is run
// several times.
void flush() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

// Holds the fakes and the clock for tests of a class whose state is static and would otherwise
// leak from one test into the next.
class DeviceLocationTest : public ::testing::Test {
protected:
    // The order matters: the preferences are opened in a directory of their own, then the consent
    // is saved in them. EXPECT is used because ASSERT can't return from a constructor.
    DeviceLocationTest() {
        EXPECT_TRUE(dir.isValid());
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        runTask(SharedPreferenceUtils::saveIsAgreePrivacy(true));
        S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
        DeviceLocation::reset();
        // Kept for the destructor, since the timing is static as well and would go on pointing
        // into a dead fixture.
        savedTiming = DeviceLocation::timing();
        // Time stands still except in the second function, which adds the requested span to now
        // and counts the call. A pause of 100 ms, say, moves 10:00:00.000 to 10:00:00.100 without
        // any real delay.
        DeviceLocation::timing() = {[this] { return now; },
                                    [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
                                        ++pauses;
                                        now = now.addMSecs(ms.count());
                                        co_return;
                                    }};
    }
    ~DeviceLocationTest() override {
        DeviceLocation::timing() = savedTiming;
        DeviceLocation::reset();
        SharedPreferenceUtils::close();
    }

    // Grants the permission for use in the foreground, starts and checks that the grant was
    // noticed. The caller must have registered the source, or the start fails.
    void startPermitted() {
        source->status[LocationPermission::whenInUse] = PermissionAnswer::granted;
        EXPECT_TRUE(runTask(DeviceLocation::startLocation()));
        flush();
        ASSERT_EQ(DeviceLocation::locationPermitted(), true);
    }

    QTemporaryDir dir;
    LogScope logs{true};
    ScopedRecordingToast toasts;
    // Not registered by the fixture, so that the desktop test runs without one.
    std::shared_ptr<FakeLocationSource> source = std::make_shared<FakeLocationSource>();
    std::shared_ptr<Connectivity> network = std::make_shared<Connectivity>();
    // Needs network to be built already, hence its place after it.
    ScopedService<NetworkConnectivity> networkScope{network};
    DeviceLocation::Timing savedTiming;
    QDateTime now = kNow;
    int pauses = 0;
};

// With no source there is nothing to wait for: waitResult() gives an empty answer with no pause,
// the status stays none and no toast appears.
TEST_F(DeviceLocationTest, TheDesktopHasNoPositionAndNeverWaits) {
    // No source registered: the desktop's.
    EXPECT_FALSE(DeviceLocation::isSupportedPlatform());
    EXPECT_FALSE(runTask(DeviceLocation::startLocation()));
    EXPECT_FALSE(runTask(DeviceLocation::stopLocation()));
    EXPECT_EQ(runTask(DeviceLocation::waitResult()), std::nullopt);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(DeviceLocation::status().value(), LocationStatus::none);
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(DeviceLocationTest, OneClientPerStartUntilStopped) {
    ScopedService<LocationSource> scope{source};
    // Kept in a static map, so the test clears it at the end to leave no key for others.
    DeviceLocation::accessKeys()[QStringLiteral("android")] = QStringLiteral("key-from-settings");
    startPermitted();
    EXPECT_EQ(source->setUps, 1);
    EXPECT_EQ(source->lastKey, QStringLiteral("key-from-settings"));
    EXPECT_TRUE(source->lastConsent);
    EXPECT_EQ(DeviceLocation::status().value(), LocationStatus::locating);

    // Running already: a second start changes nothing.
    EXPECT_FALSE(runTask(DeviceLocation::startLocation()));
    EXPECT_EQ(source->setUps, 1);
    EXPECT_EQ(source->starts, 1);

    source->deliver(fixAt(kNow));
    // The first delivered fix moves the status on from locating.
    EXPECT_EQ(DeviceLocation::status().value(), LocationStatus::result);
    EXPECT_TRUE(runTask(DeviceLocation::stopLocation()));
    EXPECT_EQ(DeviceLocation::status().value(), LocationStatus::none);
    // Nothing is running after the first stop, so the second reports a failure.
    EXPECT_FALSE(runTask(DeviceLocation::stopLocation()));
    // The last fix stays; the next start sets the service up again.
    EXPECT_TRUE(DeviceLocation::locationResult().value().has_value());
    EXPECT_TRUE(runTask(DeviceLocation::startLocation()));
    EXPECT_EQ(source->setUps, 2);
    DeviceLocation::accessKeys().clear();
}

TEST_F(DeviceLocationTest, NothingStartsWithoutTheUsersConsent) {
    ScopedService<LocationSource> scope{source};
    runTask(SharedPreferenceUtils::saveIsAgreePrivacy(false));
    EXPECT_FALSE(runTask(DeviceLocation::startLocation()));
    // The source has not even been given its key: without consent the start ends before any
    // set-up, and no client is left behind.
    EXPECT_EQ(source->setUps, 0);
    EXPECT_FALSE(DeviceLocation::hasClient());
}

TEST_F(DeviceLocationTest, OfflineStartsKeepTheClientAndAnswerOffline) {
    ScopedService<LocationSource> scope{source};
    network->kinds = {ConnectivityKind::none};
    const auto offline = runTask(DeviceLocation::startLocation());
    ASSERT_FALSE(offline.has_value());
    EXPECT_EQ(offline.error(), LocationStartError::offline);
    // The words a screen that started it tells; nothing is shown from here.
    EXPECT_EQ(DeviceLocation::errorText(offline.error()), QStringLiteral("当前无法连接网络，请检查网络设置是否正常。"));
    // A start while one is running is no news for the user, so it has no words.
    EXPECT_TRUE(DeviceLocation::errorText(LocationStartError::running).isEmpty());
    EXPECT_TRUE(toasts->shown.empty());
    // The connectivity check comes before the source is started, yet the client is kept and the
    // status says locating.
    EXPECT_EQ(source->starts, 0);
    EXPECT_EQ(DeviceLocation::status().value(), LocationStatus::locating);

    // Frees the client, so that the next start is a new one and answers offline again, while the
    // one after it answers running.
    runTask(DeviceLocation::stopLocation());
    EXPECT_EQ(runTask(DeviceLocation::startLocation()).error(), LocationStartError::offline);
    // The client stays until stopped.
    EXPECT_EQ(runTask(DeviceLocation::startLocation()).error(), LocationStartError::running);
    EXPECT_TRUE(toasts->shown.empty());
    // The two offline starts each set the source up; the start that found a client did not.
    EXPECT_EQ(source->setUps, 2);
}

// A change of time alone is not announced, so three deliveries lead to two events.
TEST_F(DeviceLocationTest, OnlyAChangedFixIsAnnounced) {
    ScopedService<LocationSource> scope{source};
    startPermitted();
    std::vector<LocationResult> announced;
    // Declared after the vector, so it is destroyed before it.
    QObject context;
    eventBus().onMessage<LocationResult>(XEvent::location, &context,
                                         [&](const EventMessage<LocationResult>& m) { announced.push_back(m.data); });

    source->deliver(fixAt(kNow));
    source->deliver(fixAt(kNow.addSecs(4)));  // the same place, a later time
    source->deliver(fixAt(kNow.addSecs(8), QStringLiteral("长安街")));
    // Lets queued events arrive before the count, including one that should not have been sent.
    flush();
    ASSERT_EQ(announced.size(), 2U);
    EXPECT_EQ(announced[0].street(), QStringLiteral("建国路"));
    EXPECT_EQ(announced[1].street(), QStringLiteral("长安街"));
    // The stored raw fix is the last delivery, eight seconds after kNow.
    EXPECT_EQ(DeviceLocation::rawFix().value().time, fixAt(kNow.addSecs(8)).time);
}

// Covers the age limit on both sides and what is returned once the rounds are used up.
TEST_F(DeviceLocationTest, WaitingTakesAFreshFixAtOnceAndGivesUpAfterFiftyRounds) {
    ScopedService<LocationSource> scope{source};
    startPermitted();

    struct Case {
        const char* name;
        int fixAgeSeconds;
        int pauses;
    };
    // 60 s is still fresh whether behind or ahead; 61 s behind is not. The future case uses 66 s
    // because the clock gains on such a fix with each pause: it must not come within range before
    // the fiftieth.
    const Case cases[] = {{"fresh", 0, 0}, {"a minute old", 60, 0}, {"from the future", -60, 0},
                          {"61 s old", 61, 50}, {"66 s ahead", -66, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the time that the pauses of the previous case added.
        now = kNow;
        pauses = 0;
        // The sign is turned round, so an age of 60 becomes 09:59:00 and -60 becomes 10:01:00. A
        // different street for each case shows which fix was returned.
        source->deliver(fixAt(kNow.addSecs(-c.fixAgeSeconds), QString::fromLatin1(c.name)));
        const std::optional<LocationResult> result = runTask(DeviceLocation::waitResult());
        EXPECT_EQ(pauses, c.pauses);
        // The two cases that use up their rounds still get the outdated fix, not an empty answer.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->street(), QString::fromLatin1(c.name));
    }

    // Offline: none at once.
    pauses = 0;
    // The fix from the last case is still stored, but without a network it is not handed out.
    network->kinds = {ConnectivityKind::none};
    EXPECT_EQ(runTask(DeviceLocation::waitResult()), std::nullopt);
    EXPECT_EQ(pauses, 0);
}

TEST_F(DeviceLocationTest, WithoutPermissionTheLastFixComesBackAtOnce) {
    ScopedService<LocationSource> scope{source};
    source->requestAnswer = PermissionAnswer::denied;
    // The start succeeds despite the refusal, which is only seen afterwards in
    // locationPermitted().
    EXPECT_TRUE(runTask(DeviceLocation::startLocation()));
    flush();
    EXPECT_EQ(DeviceLocation::locationPermitted(), false);
    source->deliver(fixAt(kNow.addSecs(-3600)));
    EXPECT_TRUE(runTask(DeviceLocation::waitResult()).has_value());
    // An hour-old fix would cost fifty pauses with the permission granted; without it there are
    // none.
    EXPECT_EQ(pauses, 0);
}

TEST_F(DeviceLocationTest, TheUserIsAskedOnceUntilTheMarkIsCleared) {
    ScopedService<LocationSource> scope{source};
    source->requestAnswer = PermissionAnswer::denied;
    EXPECT_FALSE(runTask(DeviceLocation::requestLocationPermission()));
    // Answered from the mark that the first call left, with no second prompt.
    EXPECT_FALSE(runTask(DeviceLocation::requestLocationPermission()));
    EXPECT_EQ(source->requests, 1);
    // The lookups go from whenInUse over location to always, and all three come before the prompt.
    // The constructed range needs at least three entries in queried.
    EXPECT_EQ((std::vector<LocationPermission>(source->queried.begin(), source->queried.begin() + 3)),
              (std::vector<LocationPermission>{LocationPermission::whenInUse, LocationPermission::location,
                                               LocationPermission::always}));
    DeviceLocation::clearPermissionAsked();
    // Restricted is treated as a yes here, in contrast to denied.
    source->requestAnswer = PermissionAnswer::restricted;
    EXPECT_TRUE(runTask(DeviceLocation::requestLocationPermission()));
    EXPECT_EQ(source->requests, 2);

    // Granted "always" counts without asking.
    source->status[LocationPermission::always] = PermissionAnswer::granted;
    // No clearing of the mark is needed, because the status lookup finds the grant before a prompt
    // is considered.
    EXPECT_TRUE(runTask(DeviceLocation::requestLocationPermission()));
    EXPECT_EQ(source->requests, 2);
}

TEST(LocationFixTest, TheStreetNumberFallsBackToTheAddressText) {
    struct Case {
        const char* name;
        QString street;
        QString number;
        QString address;
        std::optional<QString> expected;
    };
    // The number comes from the first source that has one: the fix itself, then the address behind
    // the street, or behind 路 if no street is known. 长安街 is not part of 朝阳区建国路88号, so that row
    // stays empty; the cut at 路 is no fallback for a street that doesn't match.
    const Case cases[] = {
        {"given", QStringLiteral("建国路"), QStringLiteral("1号"), QStringLiteral("朝阳区建国路88号"), QStringLiteral("1号")},
        {"after the street", QStringLiteral("建国路"), {}, QStringLiteral("朝阳区建国路88号"), QStringLiteral("88号")},
        {"at 路 without a street", {}, {}, QStringLiteral("朝阳区建国路88号"), QStringLiteral("88号")},
        {"street not in the address", QStringLiteral("长安街"), {}, QStringLiteral("朝阳区建国路88号"), std::nullopt},
        {"no address", QStringLiteral("建国路"), {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationFix fix;
        fix.street = c.street;
        fix.streetNumber = c.number;
        fix.address = c.address;
        // Comes out as nearby in each case, with or without a street number.
        fix.locationDescription = QStringLiteral("国贸大厦");
        const LocationResult result = fix.toLocationResult();
        EXPECT_EQ(result.streetNum(), c.expected);
        EXPECT_EQ(result.nearby(), QStringLiteral("国贸大厦"));
    }
}

}  // namespace
