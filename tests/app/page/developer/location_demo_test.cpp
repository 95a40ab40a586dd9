// The toolbox's location pieces: the demo pages and the weather row, on the desktop's source or a
// fake phone's.

#include "app/core/controller/common_controller.h"
#include "app/core/serialization/serializers.h"
#include "app/page/developer/baidu_map_home.h"
#include "app/page/developer/bmf_app_bar.h"
#include "app/page/developer/series_location_page.h"
#include "app/page/widgets/weather_widget.h"
#include "app/utils/location/baidu_location_util.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/http/network_connectivity.h"
#include "common/utils/http/serializer_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/app/page/developer/developer_pages_fixture.h"
#include "tests/server/loopback_server.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A phone's location service: started, it hands over `fix` at once; the test delivers the others.
class FakeLocationSource : public LocationSource {
public:
    bool isSupportedPlatform() const override { return true; }
    void setUp(const QString&, bool) override {}
    void setFixHandler(std::function<void(const LocationFix&)> h) override { handler = std::move(h); }
    // A preset `fix` is delivered from inside the start, before the caller gets its answer, so the
    // handler must already be set by then. Without a preset fix the start is only counted, and the
    // test calls `deliver` itself.
    QCoro::Task<bool> start() override {
        ++starts;
        if (fix) {
            deliver(*fix);
        }
        co_return true;
    }
    QCoro::Task<bool> stop() override {
        ++stops;
        co_return true;
    }
    // Both permission calls answer granted, so no test with this source takes the path of a
    // refused permission.
    QCoro::Task<PermissionAnswer> permissionStatus(LocationPermission) override { co_return PermissionAnswer::granted; }
    QCoro::Task<PermissionAnswer> requestPermission(LocationPermission) override { co_return PermissionAnswer::granted; }
    void deliver(const LocationFix& next) {
        // A fix delivered before a handler is set, or after an empty one is set, is dropped.
        if (handler) {
            handler(next);
        }
    }

    int starts = 0;
    int stops = 0;
    std::optional<LocationFix> fix;
    std::function<void(const LocationFix&)> handler;
};

// Reports wifi whatever the real network of the test machine is, so the location and weather tests
// do not depend on it.
class OnlineConnectivity : public NetworkConnectivity {
public:
    QCoro::Task<QList<ConnectivityKind>> checkConnectivity() override { co_return QList<ConnectivityKind>{ConnectivityKind::wifi}; }
};

// Altitude, town and street number are left unset on purpose of the list check: there they appear
// as "altitude: null", "town: " and "streetNumber: ".
LocationFix fixIn(const QString& city, const QString& time) {
    LocationFix fix;
    fix.latitude = 39.915;
    fix.longitude = 116.404;
    fix.country = QStringLiteral("中国");
    fix.province = QStringLiteral("北京市");
    fix.city = city;
    fix.district = QStringLiteral("东城区");
    fix.street = QStringLiteral("东长安街");
    fix.address = QStringLiteral("中国北京市东城区东长安街");
    fix.locationDescription = QStringLiteral("在天安门附近");
    fix.time = time;
    return fix;
}

// The toolbox's location pieces: the demo pages and the weather row, on the desktop's source or a
// fake phone's.
class LocationDemoTest : public DeveloperPagesTest {
protected:
    void SetUp() override {
        DeveloperPagesTest::SetUp();
        // The weather answer is read as the application reads it.
        if (SerializerUtil::instance() == nullptr) {
            // The registry belongs to `serializers()` and is only borrowed here. The empty deleter
            // keeps the shared pointer from destroying it when the last copy goes. An instance
            // that is already installed is left alone.
            SerializerUtil::install(std::make_shared<SerializerUtil>(
                std::shared_ptr<const SerializerRegistry>(&serializers(), [](auto*) {}), QList<std::type_index>{}));
        }
        // The location state is static and so shared by all tests in the process. It is cleared
        // here as well as in TearDown, so that a fix or client from earlier code cannot show up in
        // a new test.
        BaiduLocationUtil::reset();
        runTask(SharedPreferenceUtils::saveIsAgreePrivacy(true));
    }
    void TearDown() override {
        // The pages go first, because a location page stops locating when it is left and needs the
        // static state for that. Resetting first would take that state away from under it.
        backToToolbox();
        BaiduLocationUtil::reset();
        // A test may have inserted a key into this static map, which would otherwise stay for the
        // next test.
        BaiduLocationUtil::accessKeys().clear();
        DeveloperPagesTest::TearDown();
    }

    // Opens the page by the user's route, from the toolbox through the demo's home page. It
    // returns null when a step fails, so callers must check the result before using it.
    SeriesLocationPage* openSeriesPage() {
        toolbox()->button(QStringLiteral("百度地图"), QStringLiteral("打开"))->click();
        waitFor(100);
        auto* home = qobject_cast<BaiduMapHome*>(stack()->currentPage()->widget());
        // EXPECT with a return by hand, because the ASSERT macros of GoogleTest can only be used
        // in functions that return void.
        EXPECT_NE(home, nullptr);
        if (home == nullptr) {
            return nullptr;
        }
        // The entry opens on a tap.
        FunctionItem* entry = home->demo()->items().value(0);
        // `value(0)` gives a null pointer on an empty list instead of failing, so a home page
        // without entries is reported here.
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(entry->findChild<TapArea*>(), Qt::LeftButton);
        waitFor(100);
        return qobject_cast<SeriesLocationPage*>(stack()->currentPage()->widget());
    }

    // As a fixture member it is registered before SetUp runs and stays until after TearDown, so it
    // covers pages that close late.
    ScopedService<NetworkConnectivity> online{std::make_shared<OnlineConnectivity>()};
};

}  // namespace

TEST_F(LocationDemoTest, TheSeriesPageListsEachFixAndLeavingStopsLocation) {
    auto source = std::make_shared<FakeLocationSource>();
    ScopedService<LocationSource> registered{source};
    const QString key = QStringLiteral("Lk4Tq9Wz2Xc7Vb1Nm8");
    // The key is entered before the page opens, so that the search through the labels below has a
    // real value to look for.
    BaiduLocationUtil::accessKeys().insert(QStringLiteral("android"), key);
    QPointer<SeriesLocationPage> page = openSeriesPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->rows().isEmpty());

    page->startButton()->click();
    waitFor(20);
    EXPECT_EQ(source->starts, 1);
    // The source has no preset fix, so starting alone lists nothing. This is the first fix that
    // the page receives.
    source->deliver(fixIn(QStringLiteral("北京市"), QStringLiteral("2026-03-01 10:00:00")));
    waitFor(20);
    // The order is part of the check. The later lines rely on it too: index 5 is the city and the
    // last of the 13 rows is the time.
    const QStringList shown = {
        QStringLiteral("latitude: 39.915"),       QStringLiteral("longitude: 116.404"),
        QStringLiteral("altitude: null"),          QStringLiteral("country: 中国"),
        QStringLiteral("province: 北京市"),         QStringLiteral("city: 北京市"),
        QStringLiteral("district: 东城区"),         QStringLiteral("town: "),
        QStringLiteral("street: 东长安街"),          QStringLiteral("streetNumber: "),
        QStringLiteral("address: 中国北京市东城区东长安街"), QStringLiteral("locationDescribe: 在天安门附近"),
        QStringLiteral("locTime: 2026-03-01 10:00:00")};
    EXPECT_EQ(page->rows(), shown);
    // The service's access key is never shown.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // The search runs over every label in the window and not just those of the page, so a key
        // shown in a title or another page would be found as well.
        EXPECT_FALSE(label->text().contains(key));
    }
    // Each fix draws the whole list anew; one without a time shows nothing.
    source->deliver(fixIn(QStringLiteral("天津市"), QStringLiteral("2026-03-01 10:00:05")));
    waitFor(20);
    // The same size as before shows that the rows were replaced. Had the second fix been appended,
    // there would be 26.
    ASSERT_EQ(page->rows().size(), shown.size());
    EXPECT_EQ(page->rows().at(5), QStringLiteral("city: 天津市"));
    EXPECT_EQ(page->rows().last(), QStringLiteral("locTime: 2026-03-01 10:00:05"));
    // The rest of this fix is filled in as before, so the missing time alone is what empties the
    // list.
    source->deliver(fixIn(QStringLiteral("天津市"), QString()));
    waitFor(20);
    EXPECT_TRUE(page->rows().isEmpty());

    page->stopButton()->click();
    waitFor(20);
    // The button has stopped the source once. The count of 2 after the back arrow then means that
    // leaving the page added exactly one more stop.
    EXPECT_EQ(source->stops, 1);
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
    // Started again and left by the back arrow without "停止定位": the page stops it.
    page->startButton()->click();
    waitFor(20);
    EXPECT_EQ(source->starts, 2);
    ASSERT_NE(page->findChild<BMFAppBar*>()->backButton(), nullptr);
    page->findChild<BMFAppBar*>()->backButton()->click();
    waitFor(100, [&] { return page.isNull(); });
    EXPECT_TRUE(page.isNull());
    // The arrow goes back one page, to the demo's home page, and not all the way to the toolbox.
    EXPECT_NE(qobject_cast<BaiduMapHome*>(stack()->currentPage()->widget()), nullptr);
    EXPECT_EQ(source->stops, 2);
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
}

TEST_F(LocationDemoTest, OnTheDesktopNothingLocatesAndTheWeatherIsNeverAsked) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    // The server has to be started before this, as its address goes into the environment. Declared
    // after the server, the scope is undone while the server still exists.
    EnvScope env{QStringLiteral("develop"), QString::fromStdString(server.rootUrl())};
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    // No source registered: the desktop's.
    QPointer<SeriesLocationPage> page = openSeriesPage();
    ASSERT_NE(page, nullptr);
    // The stop follows the start with no wait between them, so the page also has to cope with a
    // stop that comes before the event loop has turned.
    page->startButton()->click();
    page->stopButton()->click();
    waitFor(50);
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
    EXPECT_EQ(BaiduLocationUtil::status().value(), BaiduLocationStatus::none);

    backToToolbox();
    toolbox()->button(QStringLiteral("天气"), QStringLiteral("get"))->click();
    // A fixed wait, since there is no condition to wait for when nothing should happen. A request
    // sent within this half second would be caught below.
    waitFor(500);
    EXPECT_TRUE(server.http().requestsTo("/api/weather").empty());
    EXPECT_EQ(common->lastWeather().value(), std::nullopt);
}

TEST_F(LocationDemoTest, TheWeatherRowAsksTheWeatherWhereTheDeviceIs) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    EnvScope env{QStringLiteral("develop"), QString::fromStdString(server.rootUrl())};
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    auto source = std::make_shared<FakeLocationSource>();
    // The fix is set before the row is pressed, because the source hands it over during its start.
    // The time has the same form as in the series test, such as "2026-03-01 10:00:00", but is
    // taken from the clock.
    source->fix = fixIn(QStringLiteral("北京市"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ScopedService<LocationSource> registered{source};
    backToToolbox();  // a toolbox that follows this controller's weather
    auto* text = toolbox()->findChild<QLabel*>(QStringLiteral("weatherText"));
    ASSERT_NE(text, nullptr);
    // Empty before the press, so any text found later must come from the answer.
    EXPECT_TRUE(text->text().isEmpty());

    toolbox()->button(QStringLiteral("天气"), QStringLiteral("get"))->click();
    // Waits for the end of the whole chain, from locating through the request to the stored
    // answer, so the request can be counted right after it.
    waitFor(5000, [&] { return common->lastWeather().value().has_value(); });
    ASSERT_TRUE(common->lastWeather().value().has_value());
    const auto asked = server.http().requestsTo("/api/weather");
    ASSERT_EQ(asked.size(), 1u);
    // The query carries the latitude in full, as 39.915, while the location in the answer has two
    // decimals: 39.91,116.40.
    EXPECT_EQ(asked.front().queryValue("latitude"), "39.915");
    EXPECT_EQ(common->lastWeather().value()->location(), QStringLiteral("39.91,116.40"));
    // The live part follows: the line and the record's text form, at most 20 lines.
    text = toolbox()->findChild<QLabel*>(QStringLiteral("weatherText"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("39.91,116.40")));
    // Twenty lines are separated by 19 line breaks, hence 19 as the limit.
    EXPECT_LE(text->text().count(QLatin1Char('\n')), 19);
    auto* line = toolbox()->findChild<WeatherWidget*>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->data().isEmpty());
}

// A refused weather is told by the row that asked, once; no weather is kept.
TEST_F(LocationDemoTest, ARefusedWeatherIsToldByTheRow) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    EnvScope env{QStringLiteral("develop"), QString::fromStdString(server.rootUrl())};
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    auto source = std::make_shared<FakeLocationSource>();
    source->fix = fixIn(QStringLiteral("北京市"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ScopedService<LocationSource> registered{source};
    // Set up before the press so that the very first request is refused. The path here has no
    // "/api", though the request is recorded with it.
    server.failWithEnvelope("/weather", 50000, "busy");
    ScopedRecordingToast toasts;
    backToToolbox();
    toolbox()->button(QStringLiteral("天气"), QStringLiteral("get"))->click();
    // Waits for the toast and not for the weather, because a refused request leaves no weather to
    // wait for.
    waitFor(5000, [&] { return !toasts->shown.empty(); });
    ASSERT_EQ(server.http().requestsTo("/api/weather").size(), 1u);
    // More than one toast here would mean that another layer had reported the same refusal besides
    // the row.
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_TRUE(toasts->shown.front().text.contains(QStringLiteral("busy"))) << toasts->shown.front().text.toStdString();
    EXPECT_EQ(common->lastWeather().value(), std::nullopt);
}

TEST_F(LocationDemoTest, Looks) {
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("baidu_map_home"), [&](Look& look) {
        // The root is rebuilt before the page is opened, so each picture shows a page built under
        // the look of that pass.
        root->rebuild();
        backToToolbox();
        toolbox()->button(QStringLiteral("百度地图"), QStringLiteral("打开"))->click();
        waitFor(200);
        look.grab(&window);
        // The expected texts are read inside the lambda, so they follow the language in force for
        // each pass.
        look.showsTexts({S::current()->devBaiduMapTitle(), S::current()->devSeriesLocation()});
        look.nothingClipped();
    });
    // The weather row with a weather of the server's form.
    ScopedService<CommonController> common{keep(std::make_shared<CommonController>())};
    backToToolbox();
    // The weather is put straight into the controller, with no source, server or press involved.
    // The numbers are strings here too, such as "24" for the temperature.
    common->lastWeather().set(CommonResponseWeather::fromMap(nlohmann::ordered_json{
        {"updateTime", "2026-03-01T10:00+08:00"}, {"country", "中国"}, {"location", "39.91,116.40"}, {"text", "多云"},
        {"icon", "101"}, {"temperature", "24"}, {"windDirection", "北风"}, {"windScale", "2"}, {"windSpeed", "9"},
        {"humidity", "50"}, {"dew", "18"}, {"pressure", "1012"}}));
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("local_test_page_weather"), [&](Look& look) {
        // The texts for the current language are provided before the rebuild, so that the widgets
        // made by it already find them.
        S::provide(root, S::load(QLocale(LocaleMessages::currentCode())));
        root->rebuild();
        backToToolbox();
        waitFor(200);
        // The page's own scroll area (the weather line scrolls too).
        auto* area = qobject_cast<QScrollArea*>(toolbox()->body());
        // The body may be the scroll area itself or hold it as a direct child. The search stays at
        // direct children because the weather line's own scroll area lies deeper and could be
        // picked instead.
        if (area == nullptr) {
            area = toolbox()->body()->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
        }
        if (area != nullptr) {
            // The row may lie below the visible part of the toolbox, so it is scrolled into view
            // before the window is grabbed.
            area->ensureWidgetVisible(toolbox()->findChild<QWidget*>(QStringLiteral("weatherView")));
        }
        waitFor(100);
        look.grab(&window);
        look.showsTexts({QStringLiteral("多云"), QStringLiteral("北风")});
        look.nothingClipped();
    });
    // Feeds the fix in by the static callback while no series page is open. The location state
    // keeps it, so every page opened in the loop below shows its rows without a start. TearDown
    // clears it again.
    BaiduLocationUtil::onLocatingCallback(fixIn(QStringLiteral("北京市"), QStringLiteral("2026-03-01 10:00:00")));
    LookGrabs::everyLook(QStringLiteral("developer"), QStringLiteral("series_location_page"), [&](Look& look) {
        root->rebuild();
        backToToolbox();
        // The result is not needed, since the helper reports a failed step itself and the text
        // checks below fail if the page is not there.
        openSeriesPage();
        waitFor(200);
        look.grab(&window);
        look.showsTexts({S::current()->devSeriesLocation(), S::current()->devLocationStart(),
                         S::current()->devLocationStop(), QStringLiteral("北京市")});
        look.nothingClipped();
    });
}
