/*
 * Drives the static BaiduLocationUtil with a fake location source, fake connectivity and a clock
 * that moves only when the code pauses or a test sets it. A test registers the source, starts the
 * service and delivers fixes by hand; these come out as status, last result, raw fix and location
 * events, and waitResult() judges their age by the fake clock. Since that state is static, the
 * fixture resets it before and after each test. The last test needs none of this and checks how a
 * plain fix becomes a LocationResult.
 */
#include "app/utils/location/baidu_location_util.h"
#include "app/generated/l10n.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/event/x_event.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/support/fake_location.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The fixed moment from which the fixture's clock starts and against which the age of a fix is
// reckoned.
const QDateTime kNow(QDate(2026, 3, 1), QTime(10, 0, 0));

// Two fixes made with the same street differ in their time alone, which is what the test for
// changed fixes relies on. The time is passed as text in whole seconds, so fractions are lost.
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

// Handling one event can queue another, hence several rounds before a test looks at state that is
// set through the event loop.
void flush() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

class BaiduLocationUtilTest : public ::testing::Test {
protected:
    // Preferences must be open before the consent can be saved, and the consent must be there
    // before a test starts the service. The Chinese catalogue is loaded because error texts are
    // compared word for word.
    BaiduLocationUtilTest() {
        EXPECT_TRUE(dir.isValid());
        runTask(SharedPreferenceUtils::init(PreferenceOptions{dir.path(), false}));
        runTask(SharedPreferenceUtils::saveIsAgreePrivacy(true));
        S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt});
        BaiduLocationUtil::reset();
        savedTiming = BaiduLocationUtil::timing();
        // The first function tells the time and the second replaces the real pause: it counts the
        // call and moves the clock by the requested span. Fifty rounds of waiting therefore take
        // no real time, yet fixes still age as they would.
        BaiduLocationUtil::timing() = {[this] { return now; },
                                       [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
                                           ++pauses;
                                           now = now.addMSecs(ms.count());
                                           co_return;
                                       }};
    }
    ~BaiduLocationUtilTest() override {
        // The installed functions capture this fixture, so the saved ones must be back before it
        // is gone.
        BaiduLocationUtil::timing() = savedTiming;
        BaiduLocationUtil::reset();
        SharedPreferenceUtils::close();
    }

    // The source must already be registered by the calling test. The helper returns void because
    // ASSERT_EQ leaves the function with a plain return.
    void startPermitted() {
        source->status[LocationPermission::whenInUse] = PermissionAnswer::granted;
        EXPECT_TRUE(runTask(BaiduLocationUtil::startLocation()));
        // The permission is read only after the event loop has run, as the answer need not be
        // known when startLocation() returns.
        flush();
        ASSERT_EQ(BaiduLocationUtil::locationPermitted(), true);
    }

    QTemporaryDir dir;
    LogScope logs{true};
    ScopedRecordingToast toasts;
    // Created here but not registered: each test that wants a phone does so with a ScopedService,
    // and the desktop test leaves it out.
    std::shared_ptr<FakeLocationSource> source = std::make_shared<FakeLocationSource>();
    std::shared_ptr<FakeConnectivity> network = std::make_shared<FakeConnectivity>();
    ScopedService<NetworkConnectivity> networkScope{network};
    BaiduLocationUtil::Timing savedTiming;
    // Set before the constructor body runs, so the clock function installed there starts from
    // kNow.
    QDateTime now = kNow;
    int pauses = 0;
};

// Without a source every call answers at once: start and stop fail, waiting gives nothing, and the
// pause count of 0 shows that no round was spent on it.
TEST_F(BaiduLocationUtilTest, TheDesktopHasNoPositionAndNeverWaits) {
    // No source registered: the desktop's.
    EXPECT_FALSE(BaiduLocationUtil::isSupportedPlatform());
    EXPECT_FALSE(runTask(BaiduLocationUtil::startLocation()));
    EXPECT_FALSE(runTask(BaiduLocationUtil::stopLocation()));
    EXPECT_EQ(runTask(BaiduLocationUtil::waitResult()), std::nullopt);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(BaiduLocationUtil::status().value(), BaiduLocationStatus::none);
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(BaiduLocationUtilTest, OneClientPerStartUntilStopped) {
    ScopedService<LocationSource> scope{source};
    // The key map is static and outlives the test, so it is emptied again on the last line.
    BaiduLocationUtil::accessKeys()[QStringLiteral("android")] = QStringLiteral("key-from-settings");
    startPermitted();
    EXPECT_EQ(source->setUps, 1);
    EXPECT_EQ(source->lastKey, QStringLiteral("key-from-settings"));
    EXPECT_TRUE(source->lastConsent);
    EXPECT_EQ(BaiduLocationUtil::status().value(), BaiduLocationStatus::locating);

    // Running already: a second start changes nothing.
    EXPECT_FALSE(runTask(BaiduLocationUtil::startLocation()));
    EXPECT_EQ(source->setUps, 1);
    EXPECT_EQ(source->starts, 1);

    source->deliver(fixAt(kNow));
    EXPECT_EQ(BaiduLocationUtil::status().value(), BaiduLocationStatus::result);
    EXPECT_TRUE(runTask(BaiduLocationUtil::stopLocation()));
    EXPECT_EQ(BaiduLocationUtil::status().value(), BaiduLocationStatus::none);
    // The first stop gave up the client, so a second one has nothing left to stop.
    EXPECT_FALSE(runTask(BaiduLocationUtil::stopLocation()));
    // The last fix stays; the next start sets the service up again.
    EXPECT_TRUE(BaiduLocationUtil::locationResult().value().has_value());
    EXPECT_TRUE(runTask(BaiduLocationUtil::startLocation()));
    EXPECT_EQ(source->setUps, 2);
    BaiduLocationUtil::accessKeys().clear();
}

TEST_F(BaiduLocationUtilTest, NothingStartsWithoutTheUsersConsent) {
    ScopedService<LocationSource> scope{source};
    runTask(SharedPreferenceUtils::saveIsAgreePrivacy(false));
    EXPECT_FALSE(runTask(BaiduLocationUtil::startLocation()));
    // Zero set-ups show that the consent is looked at before the source is touched, not just
    // before it is started.
    EXPECT_EQ(source->setUps, 0);
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
}

TEST_F(BaiduLocationUtilTest, OfflineStartsKeepTheClientAndAnswerOffline) {
    ScopedService<LocationSource> scope{source};
    network->kinds = {ConnectivityKind::none};
    const auto offline = runTask(BaiduLocationUtil::startLocation());
    ASSERT_FALSE(offline.has_value());
    EXPECT_EQ(offline.error(), LocationStartError::offline);
    // A start on the user's behalf has nothing to tell.
    EXPECT_TRUE(BaiduLocationUtil::errorText(offline.error()).isEmpty());
    EXPECT_TRUE(BaiduLocationUtil::errorText(LocationStartError::running).isEmpty());
    EXPECT_TRUE(toasts->shown.empty());
    // The client was set up and the status says locating, but the source itself was never asked to
    // start.
    EXPECT_EQ(source->starts, 0);
    EXPECT_EQ(BaiduLocationUtil::status().value(), BaiduLocationStatus::locating);

    // Without this stop the next start would answer running and never reach the connectivity
    // check.
    runTask(BaiduLocationUtil::stopLocation());
    // One the user asked for answers so, with the words the screen that started it tells; nothing is
    // shown from here.
    const auto manual = runTask(BaiduLocationUtil::startLocation(true));
    ASSERT_FALSE(manual.has_value());
    EXPECT_EQ(manual.error(), LocationStartError::offlineManual);
    EXPECT_EQ(BaiduLocationUtil::errorText(manual.error()), QStringLiteral("当前无法连接网络，请检查网络设置是否正常。"));
    // The client stays until stopped.
    EXPECT_EQ(runTask(BaiduLocationUtil::startLocation()).error(), LocationStartError::running);
    EXPECT_TRUE(toasts->shown.empty());
    // One set-up for the first offline start and one for the manual start; the attempt that
    // answered running added none.
    EXPECT_EQ(source->setUps, 2);
}

// Three fixes give two announcements: the second has the same place as the first and only a later
// time, the third has another street.
TEST_F(BaiduLocationUtilTest, OnlyAChangedFixIsAnnounced) {
    ScopedService<LocationSource> scope{source};
    startPermitted();
    std::vector<LocationResult> announced;
    QObject context;
    eventBus().onMessage<XEvent::location>(&context, [&](const EventMessage<std::optional<LocationResult>>& m) {
        ASSERT_TRUE(m.data.has_value());
        announced.push_back(*m.data);
    });

    source->deliver(fixAt(kNow));
    source->deliver(fixAt(kNow.addSecs(4)));  // the same place, a later time
    source->deliver(fixAt(kNow.addSecs(8), QStringLiteral("长安街")));
    // Runs the event loop before counting, so that an announcement still queued, wanted or not, is
    // included.
    flush();
    ASSERT_EQ(announced.size(), 2U);
    EXPECT_EQ(announced[0].street(), QStringLiteral("建国路"));
    EXPECT_EQ(announced[1].street(), QStringLiteral("长安街"));
    // The raw fix is the last one delivered, with its own time, apart from what was announced.
    EXPECT_EQ(BaiduLocationUtil::rawFix().value().time, fixAt(kNow.addSecs(8)).time);
}

TEST_F(BaiduLocationUtilTest, WaitingTakesAFreshFixAtOnceAndGivesUpAfterFiftyRounds) {
    ScopedService<LocationSource> scope{source};
    startPermitted();

    struct Case {
        const char* name;
        int fixAgeSeconds;
        int pauses;
    };
    // A fix up to 60 s away in either direction is taken without a pause. One 61 s old only gets
    // older, so all fifty rounds pass. A fix ahead comes nearer with each pause, so that case
    // starts further out, at 66 s, to be still out of range at the end.
    const Case cases[] = {{"fresh", 0, 0}, {"a minute old", 60, 0}, {"from the future", -60, 0},
                          {"61 s old", 61, 50}, {"66 s ahead", -66, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pauses of the case before have moved the clock, so each case puts it back.
        now = kNow;
        pauses = 0;
        // A positive age lies in the past: 61 gives 09:58:59, while -66 gives 10:01:06. The case
        // name serves as the street, so the result can be traced to its own fix.
        source->deliver(fixAt(kNow.addSecs(-c.fixAgeSeconds), QString::fromLatin1(c.name)));
        const std::optional<LocationResult> result = runTask(BaiduLocationUtil::waitResult());
        EXPECT_EQ(pauses, c.pauses);
        // Giving up does not mean an empty answer: after fifty rounds the stale fix is returned
        // all the same.
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->street(), QString::fromLatin1(c.name));
    }

    // Offline: none at once.
    pauses = 0;
    // A last fix is still held from the loop above, yet offline the answer is empty.
    network->kinds = {ConnectivityKind::none};
    EXPECT_EQ(runTask(BaiduLocationUtil::waitResult()), std::nullopt);
    EXPECT_EQ(pauses, 0);
}

TEST_F(BaiduLocationUtilTest, WithoutPermissionTheLastFixComesBackAtOnce) {
    ScopedService<LocationSource> scope{source};
    source->requestAnswer = PermissionAnswer::denied;
    // A refused permission does not make the start fail; it shows only in locationPermitted().
    EXPECT_TRUE(runTask(BaiduLocationUtil::startLocation()));
    flush();
    EXPECT_EQ(BaiduLocationUtil::locationPermitted(), false);
    // The fix is an hour old, far past the limit for a fresh one, and still comes back without a
    // pause, since waiting is skipped when the permission is missing.
    source->deliver(fixAt(kNow.addSecs(-3600)));
    EXPECT_TRUE(runTask(BaiduLocationUtil::waitResult()).has_value());
    EXPECT_EQ(pauses, 0);
}

TEST_F(BaiduLocationUtilTest, TheUserIsAskedOnceUntilTheMarkIsCleared) {
    ScopedService<LocationSource> scope{source};
    source->requestAnswer = PermissionAnswer::denied;
    EXPECT_FALSE(runTask(BaiduLocationUtil::requestLocationPermission()));
    // The second call gives the same refusal from the mark left by the first, so the source has
    // still had one request.
    EXPECT_FALSE(runTask(BaiduLocationUtil::requestLocationPermission()));
    EXPECT_EQ(source->requests, 1);
    // The first three queries are compared in order: each kind of permission is looked up before
    // the user is asked.
    EXPECT_EQ((std::vector<LocationPermission>(source->queried.begin(), source->queried.begin() + 3)),
              (std::vector<LocationPermission>{LocationPermission::whenInUse, LocationPermission::location,
                                               LocationPermission::always}));
    BaiduLocationUtil::clearPermissionAsked();
    source->requestAnswer = PermissionAnswer::restricted;
    // A restricted answer counts as permission, unlike a denied one.
    EXPECT_TRUE(runTask(BaiduLocationUtil::requestLocationPermission()));
    EXPECT_EQ(source->requests, 2);

    // Granted "always" counts without asking.
    source->status[LocationPermission::always] = PermissionAnswer::granted;
    EXPECT_TRUE(runTask(BaiduLocationUtil::requestLocationPermission()));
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
    // A given number wins over the address. Otherwise the text behind the street is taken: 建国路 in
    // 朝阳区建国路88号 leaves 88号. Without a street the cut is made at 路. A street that the address lacks
    // gives no number, even though 路 occurs there.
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
        fix.locationDescription = QStringLiteral("国贸大厦");
        const LocationResult result = fix.toLocationResult();
        EXPECT_EQ(result.streetNum(), c.expected);
        EXPECT_EQ(result.nearby(), QStringLiteral("国贸大厦"));
    }
}

}  // namespace
