/*
 * Exercises two response records, weather and media, from JSON text to typed fields and back. The
 * weather tests build records with a lambda that fills a builder, or with fromJson, and hand them
 * to static extension helpers that judge emptiness, format the temperature and write the server's
 * map. The media test reads a map and JSON text directly. Both records are strict about JSON
 * types, and the tests share no state.
 */
#include "app/core/network_api/common/common_response_media_vo_item.h"
#include "app/core/network_api/common/common_response_weather.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

TEST(CommonResponseWeather, EmptinessAndTemperatureText) {
    // The lambda sets just the temperature and leaves the other fields absent. That one value is
    // enough to make the record count as not empty.
    const CommonResponseWeather onlyTemperature([](auto& b) { b.temperature() = "23.6"; });
    EXPECT_TRUE(CommonResponseWeatherExtension::isNotEmpty(onlyTemperature));
    // Empty strings count like missing ones here, and a country alone does not make the weather
    // worth showing.
    EXPECT_TRUE(CommonResponseWeatherExtension::isEmpty(CommonResponseWeather([](auto& b) {
        b.icon() = "";
        b.text() = "";
        b.country() = "CN";
    })));
    EXPECT_FALSE(CommonResponseWeatherExtension::isEmpty(CommonResponseWeather([](auto& b) { b.icon() = "100"; })));

    // The text is rounded to the nearest whole degree: 23.6 gives 24, and -3.2 gives -3, where
    // rounding down would give -4.
    EXPECT_EQ(CommonResponseWeatherExtension::temperatureText(onlyTemperature), QStringLiteral("24°C"));
    EXPECT_EQ(CommonResponseWeatherExtension::temperatureText(CommonResponseWeather([](auto& b) { b.temperature() = "-3.2"; })),
              QStringLiteral("-3°C"));
    EXPECT_EQ(CommonResponseWeatherExtension::temperatureText(CommonResponseWeather()), std::nullopt);
    // Text that is no number gives no value, the same answer as a missing temperature.
    EXPECT_EQ(CommonResponseWeatherExtension::temperatureText(CommonResponseWeather([](auto& b) { b.temperature() = "warm"; })),
              std::nullopt);
}

TEST(CommonResponseWeather, ServerMapHasTheTenKeysWithNulls) {
    // Comparing the dumped text also fixes the order of the keys. A missing value must still
    // appear as null.
    EXPECT_EQ(CommonResponseWeatherExtension::toServerMap(CommonResponseWeather()).dump(),
              R"({"icon":null,"text":null,"temperature":null,"windDirection":null,"windScale":null,)"
              R"("windSpeed":null,"rainH1MM":null,"humidity":null,"pressure":null,"dew":null})");
    // Sixteen keys go in and ten come out: updateTime, country, location, windDegree, windGust and
    // cloud are not part of the server map.
    const auto full = CommonResponseWeather::fromJson(
        R"({"updateTime":"2024-05-01T08:30+08:00","country":"CN","location":"杭州","text":"晴","icon":"100",)"
        R"("temperature":"23","windDegree":"90","windDirection":"东风","windScale":"2","windSpeed":"8",)"
        R"("windGust":"12","rainH1MM":"0.0","pressure":"1012","humidity":"60","dew":"15","cloud":"10"})");
    EXPECT_EQ(CommonResponseWeatherExtension::toServerMap(full).dump(),
              R"({"icon":"100","text":"晴","temperature":"23","windDirection":"东风","windScale":"2",)"
              R"("windSpeed":"8","rainH1MM":"0.0","humidity":"60","pressure":"1012","dew":"15"})");
    // toJson, unlike the server map, must keep what was read, or the record read back would
    // differ.
    EXPECT_EQ(CommonResponseWeather::fromJson(full.toJson()), full);
}

TEST(CommonResponseWeather, NumericTemperatureFailsTheRead) {
    try {
        CommonResponseWeather::fromJson(R"({"text":"晴","temperature":23.6})");
        // Without this line a read that accepts the number would pass the test unnoticed.
        FAIL() << "read a number into a text field";
    } catch (const DeserializationError& e) {
        EXPECT_STREQ(e.what(),
                     R"(Deserializing to 'CommonResponseWeather' failed due to: "temperature" expects a string, got 23.6)");
    }
}

TEST(CommonResponseMediaVOItem, OnlyTheMediaUrl) {
    // The unknown key "extra" is ignored on reading and is gone from toJson below, which also
    // leaves out absent fields instead of writing null.
    const auto item = CommonResponseMediaVOItem::fromMap(Json::parse(R"({"mediaUrl":"https://x/1.jpg","extra":1})"));
    EXPECT_EQ(item.mediaUrl(), QStringLiteral("https://x/1.jpg"));
    EXPECT_FALSE(item.image960Url().has_value());
    EXPECT_FALSE(item.image480Url().has_value());
    EXPECT_FALSE(item.image240Url().has_value());
    EXPECT_EQ(item.toJson(), QStringLiteral(R"({"mediaUrl":"https://x/1.jpg"})"));
    EXPECT_EQ(CommonResponseMediaVOItem::fromJson(R"({"mediaType":2})").mediaType(), 2);
    // 2.0 is a floating point number in JSON, so the integer field refuses it although its value
    // is whole.
    EXPECT_THROW(CommonResponseMediaVOItem::fromJson(R"({"mediaType":2.0})"), DeserializationError);
}

}  // namespace
