/*
 * Checks three things: the shift of coordinates between map systems, the exact link text for each
 * pairing of app and platform in a table, and the way from a choice in the dialog to a launched
 * URL. The first three tests compare fixed inputs with expected numbers or strings. The launch
 * tests share a fixture that records launches and toasts and scripts the dialog answers, and an
 * OsScope sets the platform for each of them. Places go in as bd09 coordinates; the baidu links
 * carry them unchanged, while the links of the other apps carry the gcj02 values.
 */
#include "app/utils/location/gps_util.h"
#include "app/utils/location/map_links.h"
#include "app/generated/l10n.h"
#include "common/ui/router/url_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/recording_toast.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/task_runner.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The city is set beside the coordinates so that the conversion test can see a field that must
// come through untouched.
LocationResult place(double latitude, double longitude) {
    return LocationResult([&](LocationResultBuilder& b) {
        b.latitude() = latitude;
        b.longitude() = longitude;
        b.city() = QStringLiteral("北京市");
    });
}

TEST(GpsUtilTest, ConvertsBd09ToGcj02) {
    const auto [latitude, longitude] = GpsUtil::bd09_To_Gcj02(39.915, 116.404);
    // The shift is about 0.0063 degrees on each axis (39.915 to 39.9087), some sixty times the
    // tolerance, so a conversion that returned its input would fail here.
    EXPECT_NEAR(latitude, 39.9087, 0.0001);
    EXPECT_NEAR(longitude, 116.3976, 0.0001);

    const LocationResult converted = MapLinks::bd09_To_Gcj02(place(39.915, 116.404));
    EXPECT_NEAR(*converted.latitude(), 39.9087, 0.0001);
    EXPECT_EQ(converted.city(), QStringLiteral("北京市"));
}

TEST(MapLinksTest, CoordinatesAreTheShortestDecimalThatReadsBack) {
    // 1.0 keeps its decimal point, 0.00001 must not turn into exponent form, and 0.1 + 0.2 needs
    // all 17 digits to read back as the same double.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"}, {116.404, "116.404"}, {0.00001, "0.00001"}, {-33.5, "-33.5"}, {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(MapLinks::coordinateText(value), QString::fromLatin1(text));
    }
}

TEST(MapLinksTest, LinkForms) {
    // The key shows up only in the tencent link for android; the desktop form has a fixed srcApp
    // in that place.
    MapLinks::settings().tencentRefererKey = QStringLiteral("REFERER");
    const LocationResult bd09 = place(39.915, 116.404);
    const LocationResult gcj = MapLinks::bd09_To_Gcj02(bd09);
    // The expected coordinates come from the same conversion the links use, so this test pins the
    // form of the links and leaves the numbers to the conversion test.
    const QString gLat = MapLinks::coordinateText(*gcj.latitude());
    const QString gLon = MapLinks::coordinateText(*gcj.longitude());
    // The blank and the ampersand must be escaped, since a raw & would end the query value; the
    // parentheses stay as they are.
    const QString name = QStringLiteral("国贸 & (B)");
    const QString encodedName = QStringLiteral("%E5%9B%BD%E8%B4%B8%20%26%20(B)");
    const QString bundle = MapLinks::settings().bundleId;

    struct Case {
        ThirdMapApp app;
        MapPlatform platform;
        QString link;
    };
    // An empty link means that the app cannot be opened on that platform, as with apple on desktop
    // and android.
    const Case cases[] = {
        {ThirdMapApp::baidu, MapPlatform::desktop,
         "https://api.map.baidu.com/marker?location=39.915,116.404&title=" + encodedName + "&output=html&src=" +
             bundle + "&zoom=7"},
        {ThirdMapApp::baidu, MapPlatform::android,
         "baidumap://map/marker?location=39.915,116.404&title=" + encodedName +
             "&content=%E8%AE%B0%E8%B4%A6&coord_type=bd09ll&src=" + bundle + "&zoom=16"},
        {ThirdMapApp::gaoDe, MapPlatform::desktop,
         "https://uri.amap.com/regeo?lng=" + gLon + "&lat=" + gLat + "&name=" + encodedName + "&adcode="},
        {ThirdMapApp::gaoDe, MapPlatform::ios,
         "iosamap://viewMap?sourceApplication=" + bundle + "&lat=" + gLat + "&lon=" + gLon + "&poiname=" +
             encodedName + "&dev=0&style=2"},
        {ThirdMapApp::gaoDe, MapPlatform::android,
         "androidamap://viewMap?sourceApplication=" + bundle + "&lat=" + gLat + "&lon=" + gLon + "&poiname=" +
             encodedName + "&dev=0&style=2"},
        {ThirdMapApp::tencent, MapPlatform::desktop,
         "https://apis.map.qq.com/uri/v1/marker?marker=coord:" + gLat + "," + gLon + ";title:" + encodedName +
             ";addr:&referer=srcApp"},
        {ThirdMapApp::tencent, MapPlatform::android,
         "qqmap://map/marker?marker=coord:" + gLat + "," + gLon + ";title:" + encodedName + "&referer=REFERER"},
        {ThirdMapApp::apple, MapPlatform::ios,
         "https://maps.apple.com/?ll=" + gLat + "," + gLon + "&q=" + encodedName},
        {ThirdMapApp::apple, MapPlatform::desktop, {}},
        {ThirdMapApp::apple, MapPlatform::android, {}},
        {ThirdMapApp::google, MapPlatform::desktop,
         "comgooglemaps://?q=" + encodedName + "&center=" + gLat + "," + gLon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.app).toStdString() + " " + std::to_string(int(c.platform)));
        // The last argument appears percent-encoded as the content field of the baidu link for
        // android.
        const QString link = MapLinks::buildLink(c.app, bd09, name, c.platform, QStringLiteral("记账"));
        EXPECT_EQ(link, c.link);
        // Web pages never go over plain http.
        EXPECT_FALSE(link.startsWith(QStringLiteral("http:")));
    }
    // The settings outlive this test, so the key is taken out again.
    MapLinks::settings().tencentRefererKey.clear();
}

class MapLinksLaunchTest : public ::testing::Test {
protected:
    // With the English catalogue the dialog title is "Location", while the names of the Chinese
    // apps stay in Chinese.
    MapLinksLaunchTest() { S::load(CatalogueLocale{QStringLiteral("en"), std::nullopt, std::nullopt}); }

    LogScope logs{true};
    ScopedRecordingToast toasts;
    ScriptedDialogs dialogs;
    ScopedRecordingLauncher launcher;
};

TEST_F(MapLinksLaunchTest, TheDesktopOffersFourAppsAndOpensTheWebPage) {
    OsScope os{QStringLiteral("linux")};
    // The index counts from zero in the list checked below, so 2 is the tencent entry and must
    // lead to its web host.
    dialogs.answerIconTextSelect(2);
    EXPECT_TRUE(runTask(MapLinks::gotoMap(place(39.915, 116.404), QStringLiteral("国贸"))));
    const auto calls = dialogs.callsOf(ScriptedDialogs::Kind::iconTextSelect);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].items,
              (QStringList{QStringLiteral("百度地图"), QStringLiteral("高德地图"), QStringLiteral("腾讯地图"),
                           QStringLiteral("Google Maps")}));
    EXPECT_EQ(calls[0].title, QStringLiteral("Location"));
    ASSERT_EQ(launcher->launched.size(), 1U);
    EXPECT_EQ(launcher->launched[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(launcher->launched[0].host(), QStringLiteral("apis.map.qq.com"));
    EXPECT_TRUE(toasts->shown.empty());

    // Closed without a choice: nothing opens.
    EXPECT_FALSE(runTask(MapLinks::gotoMap(place(39.915, 116.404), QStringLiteral("国贸"))));
    // No answer was scripted for the second call, so the one launch is still that of the first.
    EXPECT_EQ(launcher->launched.size(), 1U);
}

TEST_F(MapLinksLaunchTest, OnAndroidTheFourthChoiceIsTheGlobalApp) {
    OsScope os{QStringLiteral("android")};
    dialogs.answerIconTextSelect(3);
    EXPECT_TRUE(runTask(MapLinks::gotoMap(place(39.915, 116.404), QStringLiteral("x"))));
    ASSERT_EQ(launcher->launched.size(), 1U);
    EXPECT_EQ(launcher->launched[0].scheme(), QStringLiteral("comgooglemaps"));
}

TEST_F(MapLinksLaunchTest, AFailingLaunchIsToldAndAPlaceWithoutValueOpensNothing) {
    OsScope os{QStringLiteral("windows")};
    // With opens set to false the attempt is still recorded but reported as failed.
    launcher->opens = false;
    const MapOpenResult failed = runTask(MapLinks::gotoThirdMapApp(ThirdMapApp::google, place(1, 2), QStringLiteral("x")));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().error, MapOpenError::launchFailed);
    // The words the screen that opened it shows; nothing is shown from here.
    EXPECT_EQ(MapLinks::errorText(failed.error()), QStringLiteral("打开Google Maps失败~"));
    EXPECT_TRUE(toasts->shown.empty());
    // The system map is not offered off iOS.
    EXPECT_FALSE(runTask(MapLinks::gotoThirdMapApp(ThirdMapApp::apple, place(1, 2), QStringLiteral("x"))));

    // The launcher accepts again, so the failures below can only come from the places: one has
    // both coordinates but no words for where it is, the other has a street but no longitude.
    launcher->opens = true;
    const LocationResult noCity([](LocationResultBuilder& b) {
        b.latitude() = 1.0;
        b.longitude() = 2.0;
    });
    const LocationResult noLongitude([](LocationResultBuilder& b) {
        b.latitude() = 1.0;
        b.street() = QStringLiteral("建国路");
    });
    for (const LocationResult& location : {noCity, noLongitude}) {
        EXPECT_FALSE(runTask(MapLinks::gotoThirdMapApp(ThirdMapApp::baidu, location, QStringLiteral("x"))));
        const MapOpenResult none = runTask(MapLinks::gotoMap(location, QStringLiteral("x")));
        ASSERT_FALSE(none.has_value());
        // An incomplete place gives an empty text, unlike a failed launch, so the screen has
        // nothing to tell.
        EXPECT_TRUE(MapLinks::errorText(none.error()).isEmpty());
    }
    // The single entry is the google attempt from above; neither the apple request nor the
    // incomplete places added one.
    EXPECT_EQ(launcher->launched.size(), 1U);
    // gotoMap must give up on such a place before it asks which app to use.
    EXPECT_TRUE(dialogs.calls().empty());
}

}  // namespace
