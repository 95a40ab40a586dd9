/*
 * Tests the weather line: how a record of text fields becomes a list of cells, which tone a
 * temperature gets, which icon names are accepted, and how a wheel scrolls the line. Records are
 * built by weatherOf through fromMap. The rules are checked on the static functions lineData,
 * temperatureTone and iconAsset without a widget; the scrolling and look tests build real widgets.
 * The expected texts are Chinese, so the fixture loads that catalogue before each test.
 */
#include "app/page/widgets/weather_widget.h"
#include "tests/support/look_grabs.h"

#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace {

// The values are given as text, so readable and unreadable numbers take the same way in. A field
// not listed is absent from the map, which is a different input from an empty string.
CommonResponseWeather weatherOf(std::initializer_list<std::pair<const char*, const char*>> fields) {
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    for (const auto& [key, value] : fields) {
        map[key] = value;
    }
    return CommonResponseWeather::fromMap(map);
}

class WeatherWidgetTest : public ::testing::Test {
protected:
    // The assets member is initialised before this body runs, so the bundle is registered by the
    // time the catalogue is loaded.
    WeatherWidgetTest() { S::load(CatalogueLocale{QStringLiteral("zh"), std::nullopt, std::nullopt}); }
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(WeatherWidgetTest, CellsOfARecord) {
    using Cells = QList<WeatherCell>;
    struct Case {
        const char* name;
        CommonResponseWeather weather;
        bool developer;
        Cells cells;
    };
    // Numbers are rounded to whole ones: 25.4 shows as 25 and 56.6 as 57. A dew point of 0 is
    // shown but a humidity of 0 is not, and a pressure of 1013 is shown as 1.000. A wind cell
    // needs a direction; a scale without one adds nothing. The order of the cells is part of the
    // comparison.
    const Case cases[] = {
        {"only a temperature", weatherOf({{"temperature", "25.4"}}), false, Cells{{"", "25°C", WeatherTone::orange}}},
        {"text without temperature counts 0", weatherOf({{"text", "晴"}}), false, Cells{{"晴", "0°C", WeatherTone::blue}}},
        {"unreadable temperature counts 0", weatherOf({{"temperature", "warm"}}), false,
         Cells{{"", "0°C", WeatherTone::blue}}},
        {"wind with scale and speed",
         weatherOf({{"temperature", "12"}, {"windDirection", "东北风"}, {"windScale", "3"}, {"windSpeed", "15"}}), false,
         Cells{{"", "12°C", WeatherTone::primary}, {"东北风", "3级 15km/h"}}},
        {"wind direction alone", weatherOf({{"temperature", "12"}, {"windDirection", "北风"}}), false,
         Cells{{"", "12°C", WeatherTone::primary}, {"北风", ""}}},
        {"scale without direction", weatherOf({{"temperature", "12"}, {"windScale", "3"}}), false,
         Cells{{"", "12°C", WeatherTone::primary}}},
        {"humidity, dew and pressure",
         weatherOf({{"temperature", "31"}, {"humidity", "56.6"}, {"dew", "0"}, {"pressure", "1013"}}), false,
         Cells{{"", "31°C", WeatherTone::red}, {"湿度", "57%"}, {"露点", "0°C"}, {"大气压", "1.000"}}},
        {"no humidity at 0 or unreadable, no dew or pressure unreadable",
         weatherOf({{"temperature", "5"}, {"humidity", "0"}, {"dew", "x"}, {"pressure", ""}}), false,
         Cells{{"", "5°C", WeatherTone::blue}}},
        {"unreadable humidity", weatherOf({{"temperature", "5"}, {"humidity", "abc"}}), false,
         Cells{{"", "5°C", WeatherTone::blue}}},
        {"update time hidden from users", weatherOf({{"temperature", "5"}, {"updateTime", "2026-03-01T10:00+08:00"}}),
         false, Cells{{"", "5°C", WeatherTone::blue}}},
        {"update time for developers", weatherOf({{"temperature", "5"}, {"updateTime", "2026-03-01T10:00+08:00"}}),
         true, Cells{{"", "5°C", WeatherTone::blue}, {"更新", "2026-03-01T10:00+08:00"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WeatherWidget::lineData(c.weather, c.developer).cells, c.cells);
    }

    // Nothing for no record and for an empty one (fields that are not shown do not count).
    EXPECT_TRUE(WeatherWidget::lineData(std::nullopt, true).isEmpty());
    // A wind direction and an empty icon do not make a record worth showing, while a text alone
    // does, as the second case above shows with its 0°C.
    EXPECT_TRUE(WeatherWidget::lineData(weatherOf({{"windDirection", "北风"}, {"icon", ""}}), true).isEmpty());
    WeatherWidget empty(std::nullopt, false);
    // Without a record the widget collapses to no height and takes no room in a layout.
    EXPECT_EQ(empty.height(), 0);
}

TEST_F(WeatherWidgetTest, TemperatureTones) {
    // Each tone includes its lower bound: 30 is red and 29.9 orange, 10 is primary and 9.9 blue.
    // -100 still counts as a temperature, but -120 gets the plain tone.
    const std::pair<double, WeatherTone> cases[] = {
        {30, WeatherTone::red},     {29.9, WeatherTone::orange}, {20, WeatherTone::orange}, {10, WeatherTone::primary},
        {9.9, WeatherTone::blue},   {-100, WeatherTone::blue},   {-120, WeatherTone::plain}};
    for (const auto& [celsius, tone] : cases) {
        EXPECT_EQ(WeatherWidget::temperatureTone(celsius), tone) << celsius;
    }
}

TEST_F(WeatherWidgetTest, OnlyPlainIconNamesOfTheBundleAreLookedUp) {
    EXPECT_EQ(WeatherWidget::iconAsset(QStringLiteral("100")), QStringLiteral("assets/weather/100.svg"));
    EXPECT_EQ(WeatherWidget::iconAsset(QStringLiteral("999")), QStringLiteral("assets/weather/999.svg"));
    // The name becomes part of an asset path, so separators, dots, blanks, percent signs, an empty
    // name and one of 33 digits are refused. "12345" is all digits like "100" and is refused too,
    // so the right look is not enough.
    for (const char* refused : {"../images/logo", "/etc/passwd", "100.svg", "a b", "", "x%2F..",
                                "123456789012345678901234567890123", "12345"}) {
        EXPECT_TRUE(WeatherWidget::iconAsset(QString::fromLatin1(refused)).isEmpty()) << refused;
    }
    // A refused icon costs only the icon: the record still gives its temperature cell.
    const WeatherWidgetData data = WeatherWidget::lineData(weatherOf({{"icon", "../../x"}, {"temperature", "20"}}), false);
    EXPECT_TRUE(data.iconAsset.isEmpty());
    EXPECT_EQ(data.cells.size(), 1);
}

TEST_F(WeatherWidgetTest, AWheelMovesTheLineSideways) {
    WeatherWidget line(weatherOf({{"text", "多云"}, {"temperature", "20"}, {"windDirection", "东南风"}, {"windScale", "3"},
                                {"humidity", "72"}, {"dew", "9"}, {"pressure", "1008"}}),
                     false);
    // At 80 wide the cells do not fit, so the scroll bar has a range to move in; on a line that
    // fits, the value would stay 0.
    line.resize(80, line.height());
    line.show();
    // One notch down: the angle is -120 on the vertical axis and 0 on the horizontal one, so any
    // sideways movement comes from the widget turning it.
    QWheelEvent down(QPointF(10, 10), line.mapToGlobal(QPointF(10, 10)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    // A scroll area takes its wheel events through the viewport. sendEvent returns after the event
    // is handled, so the bar can be read on the next line.
    QCoreApplication::sendEvent(line.viewport(), &down);
    EXPECT_GT(line.horizontalScrollBar()->value(), 0);
}

// A sample line for a person to look at.
TEST(WeatherLineLook, Grabs) {
    LookGrabs::setUp();
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    LookGrabs::everyLook(QStringLiteral("weather_line"), QStringLiteral("weather_line"), [](Look& look) {
        // Loaded before the rows are made, because their texts come from the catalogue and have to
        // match the look's language.
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        // The sheet is filled with the theme's white, the same colour hasBackground looks for
        // afterwards.
        palette.setColor(QPalette::Window, getAppThemeExt().white);
        sheet.setPalette(palette);
        auto* column = new QVBoxLayout(&sheet);
        // One temperature for each of four tones: 33 red, 24.6 orange, 15 primary and -3 blue.
        const char* temperatures[] = {"33", "24.6", "15", "-3"};
        for (const char* t : temperatures) {
            // Adding a row to the layout makes it a child of the sheet, which deletes it. The
            // developer flag is on, so the row includes the update time as well.
            column->addWidget(new WeatherWidget(
                weatherOf({{"icon", "101"}, {"text", "多云"}, {"temperature", t}, {"windDirection", "东南风"},
                           {"windScale", "3"}, {"windSpeed", "14"}, {"humidity", "72"}, {"dew", "9"},
                           {"pressure", "1008"}, {"updateTime", "2026-03-01T10:00+08:00"}}),
                true));
        }
        sheet.resize(375, sheet.sizeHint().height());
        look.grab(&sheet);
        look.hasBackground(&sheet, getAppThemeExt().white);
        look.shows<WeatherWidget>();

        look.nothingClipped();
    });
    LookGrabs::tearDown();
}

}  // namespace
